// A pen drag over a heavy page: the document view of the program's page renderer, a 1,024 x
// 768 window at 200 %, the pen put down at the window's centre and moved 60 times, 8 pixels
// left and 4 up each, 16 ms apart. Per move, the time until the window shows the moved view
// (the view's task has taken the move, laid out and repainted; rendering of what the move
// uncovered goes on in the 16 ms before the next move); beside it, in the same run, one full
// render of that page at 200 % by `scryva-tool render` (the best of three, the process's
// start included). Prints the median and longest move and their ratios to the render.
// Usage: viewer_pan_bench [FILE] [PAGE] [SCRYVA_TOOL]   (defaults: a heavy corpus file, page 1,
// the build tree's tool)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scryva_build_paths.h"
#include "tests/viewer/support/probe_viewer.h"
#include "viewer/input/pen_input.h"
#include "viewer/paint/content_page_slot_renderer.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/command_functors.h"
#include "viewer/view/rendered_document_view.h"

namespace {

using namespace scryva;
using Clock = std::chrono::steady_clock;

constexpr int kMoves = 60;
constexpr uint64_t kMoveGapNanoseconds = 16'000'000;

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double TimeToolRender(const std::string& tool, const std::string& file, int page) {
  const std::string command = "'" + tool + "' render '" + file + "' " + std::to_string(page) +
                              " --dpi 144 -o /dev/null >/dev/null 2>&1";
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    const Clock::time_point start = Clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    best = std::min(best, Milliseconds(start));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string file = argc > 1 ? argv[1] : "/work/shared/corpus/pdfjs/issue6961.pdf";
  const int page = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  const std::string tool =
      argc > 3 ? argv[3] : std::string(SCRYVA_SOURCE_DIR) + "/build/release/tools/scryva-tool";

  testing::ProbeViewer viewer("");
  viewer.host.usable_screen = {0, 0, 1024, 800};
  if (!viewer.Create()) return 1;
  ViewerSession& session = viewer.Session();
  ContentPageSlotRenderer renderer(viewer.host);
  session.make_document_view = &MakeRenderedDocumentView;
  session.page_slot_renderer = &renderer;
  if (!viewer.Start() || !viewer.OpenInWindow(file, 1024, 768)) {
    std::fprintf(stderr, "viewer_pan_bench: %s did not open\n", file.c_str());
    return 1;
  }
  RenderedDocumentView* view = viewer.View();
  if (view == nullptr) return 1;
  PostGoToPage(*view, page - 1);
  PostSetZoomMode(*view, kZoomExplicit, 2 << 16);
  viewer.host.FireTimersUntil([&] { return testing::ViewSettled(*view); }, 1'000'000);

  HostWindow* window = session.Window(kDocumentWindow);
  int32_t x = 512, y = 384;
  ViewerPenDown(viewer.Context(), x, y, window);
  viewer.host.FireTimersUntil([&] { return view->Queue().IsIdle(); }, 1'000'000);
  std::vector<double> moves;
  for (int move = 0; move < kMoves; ++move) {
    x -= 8;
    y -= 4;
    const WideRect before = view->State().Layout().view_rect;
    const Clock::time_point start = Clock::now();
    ViewerPenMove(viewer.Context(), x, y, window);
    viewer.host.FireTimersUntil(
        [&] { return view->Queue().IsIdle() && !(view->State().Layout().view_rect == before); },
        1'000'000);
    moves.push_back(Milliseconds(start));
    // The renders go on until the next move.
    const uint64_t next = viewer.clock.Now() + kMoveGapNanoseconds;
    while (viewer.clock.Now() < next && !testing::ViewSettled(*view) &&
           viewer.host.LiveTimers() > 0) {
      viewer.host.FireNextTimer();
    }
    if (viewer.clock.Now() < next) viewer.clock.Advance(next - viewer.clock.Now());
  }
  ViewerPenUp(viewer.Context(), x, y, window);
  viewer.host.FireTimersUntil([&] { return testing::ViewSettled(*view); }, 1'000'000);

  std::vector<double> sorted = moves;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  const double longest = sorted.back();
  const double render = TimeToolRender(tool, file, page);
  std::printf("file %s page %d, 1024 x 768 at 200 %%, %d moves 16 ms apart\n", file.c_str(),
              page, kMoves);
  std::printf("median move until shown (ms)          %10.2f\n", median);
  std::printf("longest move until shown (ms)         %10.2f\n", longest);
  std::printf("scryva-tool render of the page (ms)   %10.2f\n", render);
  std::printf("ratio median / render                 %10.3f\n", render > 0 ? median / render : 0);
  std::printf("ratio longest / render                %10.3f\n", render > 0 ? longest / render : 0);
  return 0;
}
