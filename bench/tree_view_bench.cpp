// The tree view with 50,000 items: inserting them, expanding every branch, and scrolling page
// by page with each screen painted, beside the same lines drawn straight through the text
// service (one fill and one ExtTextOut per line) as the reference, in one run.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "platform/fonts/font_service.h"
#include "platform/ui/backends/headless_backend.h"
#include "platform/ui/controls/controls.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/window_system.h"

namespace {

using namespace scryva;
using namespace scryva::ui;

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr int kBranches = 1000;
constexpr int kLeaves = 49;  // 1,000 branches of 49 leaves: 50,000 items

intptr_t Insert(WindowSystem& ws, Hwnd tree, intptr_t parent, std::u16string text) {
  TvInsertStruct in;
  in.hParent = parent;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT | TVIF_PARAM;
  in.item.pszText = text.data();
  return ws.SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<intptr_t>(&in));
}

}  // namespace

int main() {
  platform::FontService fonts;
  if (!fonts.HasFaces()) {
    std::printf("the font packages are not installed\n");
    return 0;
  }
  HeadlessWorld world;
  HeadlessBackend backend(
      world, HeadlessOptions{ScreenInfo{240, 320, 96, 16}, {}, [](std::string_view) {}});
  WindowSystem ws(backend, &fonts);
  InitCommonControls(ws);
  const Hwnd tree =
      ws.CreateWindow(kTreeViewClass, nullptr,
                      WS_VISIBLE | WS_VSCROLL | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                      {0, 0, 240, 320}, {});
  std::vector<std::u16string> labels;
  std::vector<intptr_t> branches;
  const auto insert_start = Clock::now();
  for (int b = 0; b < kBranches; ++b) {
    const std::u16string name =
        u"Chapter " + std::u16string(std::to_string(b).begin(), std::to_string(b).end());
    labels.push_back(name);
    const intptr_t branch = Insert(ws, tree, TVI_ROOT, name);
    branches.push_back(branch);
    for (int l = 0; l < kLeaves; ++l) {
      const std::string number = std::to_string(b) + "." + std::to_string(l);
      const std::u16string leaf = u"Section " + std::u16string(number.begin(), number.end());
      labels.push_back(leaf);
      Insert(ws, tree, branch, leaf);
    }
  }
  const double insert_seconds = SecondsSince(insert_start);
  const auto expand_start = Clock::now();
  for (const intptr_t branch : branches) ws.SendMessage(tree, TVM_EXPAND, TVE_EXPAND, branch);
  ws.UpdateWindow(tree);
  const double expand_seconds = SecondsSince(expand_start);

  ScrollInfo info;
  ws.GetScrollInfo(tree, SB_VERT, info);
  const int pages = static_cast<int>((info.max + 1) / std::max<uint32_t>(1, info.page));
  const auto scroll_start = Clock::now();
  for (int p = 0; p < pages; ++p) {
    ws.SendMessage(tree, WM_VSCROLL, 3, 0);  // a page down
    ws.UpdateWindow(tree);
  }
  const double scroll_seconds = SecondsSince(scroll_start);

  // The reference: the same lines of each screen, filled and drawn with the text service.
  Gdi& gdi = ws.Graphics();
  const Hdc dc = ws.GetDC({});
  platform::LogFont logical{-11, 400, false, 0x20, u"Tahoma"};
  const Hgdi font = gdi.CreateFontIndirect(logical);
  gdi.SelectObject(dc, font);
  gdi.SetBkMode(dc, TRANSPARENT);
  const Hgdi white = gdi.GetSysColorBrush(COLOR_WINDOW);
  const int rows = static_cast<int>(info.page);
  const int32_t row_height = 320 / std::max(1, rows);
  const auto reference_start = Clock::now();
  for (int p = 0; p < pages; ++p) {
    gdi.FillRect(dc, {0, 0, 240, 320}, white);
    for (int r = 0; r < rows; ++r) {
      const size_t line = (static_cast<size_t>(p) * rows + r) % labels.size();
      gdi.ExtTextOut(dc, 40, r * row_height, 0, nullptr, labels[line]);
    }
  }
  const double reference_seconds = SecondsSince(reference_start);
  ws.ReleaseDC({}, dc);

  std::printf("tree view: %d items, %d screens of %d rows\n", kBranches * (kLeaves + 1), pages,
              rows);
  bench::PrintRate("items inserted", kBranches * (kLeaves + 1.0), insert_seconds);
  std::printf("%-44s %14.3f s\n", "every branch expanded and painted", expand_seconds);
  bench::PrintRate("screens scrolled and painted", pages, scroll_seconds);
  bench::PrintRate("screens of lines drawn directly (reference)", pages, reference_seconds);
  bench::PrintRatio("tree screen time / reference screen time", scroll_seconds, reference_seconds);
  return 0;
}
