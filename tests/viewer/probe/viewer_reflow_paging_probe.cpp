// Opens one file in the document view on the scripted host, with the program's renderer and
// reflow, in a document window of the given size, chooses Reflow and pages through the file as
// a reader does: Next Page up to --turns times and Previous Page as many times back, then Page
// Down up to --steps times and Page Up as many times back. After each command it prints the
// screen as the reader sees it:
//   result: 1|0                      (whether the file opened)
//   pages: N
//   reflowed: 1|0                    (whether the first screen shows a reflowed page)
//   next|previous|down|up TOP OFFSET FIELD FULLEST
// TOP is the page at the window's top (the first page showing more than its margin), OFFSET
// the window's top below that page's top in pixels, FIELD the page the page field names and
// FULLEST the page that fills most of the window (the first of equals); pages count from 0.
// Usage: viewer_reflow_paging_probe FILE [--password P] [--window WxH] [--turns N]
// [--steps N]. Exit 0 when the walk ended with the busy level back at 0 (or the file did not
// open), 1 otherwise; a crash, a hang or a sanitizer report is what a sweep looks for besides.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/fixed_rect.h"
#include "tests/viewer/support/probe_viewer.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/layout/page_layout.h"
#include "viewer/paint/content_page_slot_renderer.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/rendered_document_view.h"

namespace {

using namespace scryva;

struct Options {
  int32_t width = 240;
  int32_t height = 240;
  int turns = 10;
  int steps = 20;
};

Options ReadOptions(int argc, char** argv) {
  Options options;
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--window") == 0) {
      std::sscanf(argv[i + 1], "%dx%d", &options.width, &options.height);
    } else if (std::strcmp(argv[i], "--turns") == 0) {
      options.turns = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--steps") == 0) {
      options.steps = std::atoi(argv[i + 1]);
    }
  }
  return options;
}

// The page at the window's top: the first page of which more than its margins (six rows)
// shows; the last page shown when none has more.
int32_t TopPage(const PageLayout& layout) {
  for (int32_t page = std::max(layout.first_visible_page, 0); page < layout.last_visible_page;
       ++page) {
    if (!layout.IsPageVisible(page)) continue;
    const WideRect shown = IntersectRect64(layout.PageRect(page), layout.view_rect);
    if (shown.y1 - shown.y0 > 6) return page;
  }
  return layout.last_visible_page;
}

// The page that fills most of the window: the largest part of the view, the first of equals.
int32_t FullestPage(const PageLayout& layout) {
  int32_t fullest = -1;
  int64_t most = -1;
  for (int32_t page = std::max(layout.first_visible_page, 0); page <= layout.last_visible_page;
       ++page) {
    if (!layout.IsPageVisible(page)) continue;
    const WideRect shown = IntersectRect64(layout.PageRect(page), layout.view_rect);
    if (IsEmptyRect64(shown)) continue;
    const int64_t area = (shown.x1 - shown.x0) * (shown.y1 - shown.y0);
    if (area > most) {
      most = area;
      fullest = page;
    }
  }
  return fullest;
}

void PrintScreen(const char* step, RenderedDocumentView& view, const ViewerSession& session) {
  const PageLayout& layout = view.State().Layout();
  const int32_t top = TopPage(layout);
  const int64_t offset =
      layout.IsPageVisible(top) ? layout.view_rect.y0 - layout.PageRect(top).y0 : 0;
  std::printf("%s %d %lld %d %d\n", step, top, static_cast<long long>(offset),
              session.shown_page, FullestPage(layout));
}

}  // namespace

int main(int argc, char** argv) {
  std::string password;
  if (!testing::ReadProbeArguments(argc, argv, "viewer_reflow_paging_probe", password)) return 2;
  const Options options = ReadOptions(argc, argv);
  testing::ProbeViewer viewer(password);
  if (!viewer.Create()) return 3;
  testing::ScriptedHost& host = viewer.host;
  ViewerSession& session = viewer.Session();
  ContentPageSlotRenderer renderer(host);
  session.reflow_from_document = true;
  session.make_document_view = &MakeRenderedDocumentView;
  session.page_slot_renderer = &renderer;
  if (!viewer.Start()) return 3;
  const bool opened = viewer.OpenInWindow(argv[1], options.width, options.height);
  std::printf("result: %d\npages: %d\n", opened ? 1 : 0, session.page_count);
  RenderedDocumentView* view = viewer.View();
  if (opened && view != nullptr) {
    // Each command as the menu or the key gives it: posted, taken and shown before the next.
    const auto settle = [&] {
      host.FireTimersUntil([&] { return testing::ViewSettled(*view); });
    };
    settle();
    ViewerCommand(viewer.Context(), kCommandReflow);
    settle();
    const PageLayout& first = view->State().Layout();
    const int32_t top = TopPage(first);
    std::printf("reflowed: %d\n", first.IsReflowMode() && first.IsReflowedSlot(top) ? 1 : 0);
    PrintScreen("start", *view, session);
    const auto walk = [&](const char* name, int count, auto command) {
      for (int i = 0; i < count; ++i) {
        command();
        settle();
        PrintScreen(name, *view, session);
      }
    };
    ViewerContext& context = viewer.Context();
    walk("next", options.turns, [&] { ViewerCommand(context, kCommandNextPage); });
    walk("previous", options.turns, [&] { ViewerCommand(context, kCommandPreviousPage); });
    walk("down", options.steps, [&] { ViewerScrollStep(context, ScrollStep::kPageDown); });
    walk("up", options.steps, [&] { ViewerScrollStep(context, ScrollStep::kPageUp); });
    std::printf("swallowed: %d\n", view->swallowed_errors);
  }
  // The view goes with the session; its busy level must be over before.
  const int32_t busy = session.busy_count;
  std::printf("busy: %d\n", busy);
  return busy == 0 ? 0 : 1;
}
