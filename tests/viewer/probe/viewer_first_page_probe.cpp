// Shows one file's first page as the program does, on the scripted host with its timers fired
// on the real clock: the document window 1,024 x 768 (or --window WxH) at fit page, the
// shell's memory budget for that screen. Prints the moments on the steady clock (seconds, as
// CLOCK_MONOTONIC counts them, so that a caller can set them beside the process's start):
//   opened: 1|0
//   first-partial: T     (page 1's first pixels copied into the window while it still renders;
//                         "-" when the page showed only at its end)
//   complete: T          (page 1 drawn whole and nothing left to render; "-" when not within a
//                         minute)
//   peak-memory: B       (the engine's accounted peak, in bytes)
//   memory-limit: B
//   blank: 0|1           (page 1 shows nothing of its content: no surface, or no copy made)
// Usage: viewer_first_page_probe FILE [--password P] [--window WxH]. Exit 0 when it opened.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/engine_context.h"
#include "runtime/memory_accountant.h"
#include "tests/viewer/support/probe_viewer.h"
#include "tests/viewer/support/real_time_viewer.h"
#include "viewer/pages/page_view.h"
#include "viewer/pages/view_state.h"
#include "viewer/paint/content_page_slot_renderer.h"
#include "viewer/session/viewer_context.h"
#include "viewer/view/rendered_document_view.h"

namespace {

using namespace scryva;

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void PrintMoment(const char* name, double seconds) {
  if (seconds > 0) {
    std::printf("%s: %.6f\n", name, seconds);
  } else {
    std::printf("%s: -\n", name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string password;
  if (!testing::ReadProbeArguments(argc, argv, "viewer_first_page_probe", password)) return 2;
  int32_t width = 1024;
  int32_t height = 768;
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--window") == 0 &&
        std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2)
      return 2;
  }
  testing::RealTimeViewer viewer(testing::ShellMemoryBudget(width, height));
  viewer.host.usable_screen = {0, 0, width, height + 32};
  for (int i = 0; i < 3; ++i) {
    testing::DialogScript answer;
    answer.text = testing::WidenPath(password);
    viewer.host.script.push_back(answer);
  }
  for (int i = 0; i < 8; ++i) viewer.host.script.push_back(testing::DialogScript{});
  ContentPageSlotRenderer renderer(viewer.host);
  if (!viewer.Start(renderer)) return 3;
  double first_partial = 0;
  // A copy into the window while page 1 still renders is a partial one.
  viewer.host.on_enter = [&](const std::string& line) {
    if (first_partial > 0 || line.rfind("AcquireDrawingTarget", 0) != 0 || line.back() != '0')
      return;
    RenderedDocumentView* view = viewer.View();
    const PageViewHandle page = view != nullptr ? view->State().grid.Lookup(0) : PageViewHandle();
    if (page && IsRenderingState(page->State())) first_partial = Seconds();
  };
  const bool opened = viewer.Open(argv[1], width, height);
  std::printf("opened: %d\n", opened ? 1 : 0);
  RenderedDocumentView* view = viewer.View();
  double complete = 0;
  bool blank = true;
  if (opened && view != nullptr) {
    if (viewer.TickUntil([&] { return testing::ViewSettled(*view); }, 60'000)) complete = Seconds();
    const PageViewHandle page = view->State().grid.Lookup(0);
    blank = !page || !page->HasSurface() ||
            (page->last_blit_count == 0 && page->last_complete_count == PageView::kNeverCompleted);
  }
  viewer.host.on_enter = nullptr;
  PrintMoment("first-partial", first_partial);
  PrintMoment("complete", complete);
  const MemoryAccountant& memory = viewer.Context().Engine().Accountant();
  std::printf("peak-memory: %llu\n", static_cast<unsigned long long>(memory.Peak()));
  std::printf("memory-limit: %llu\n", static_cast<unsigned long long>(memory.Limits().hard_limit));
  std::printf("blank: %d\n", opened && blank ? 1 : 0);
  return opened ? 0 : 1;
}
