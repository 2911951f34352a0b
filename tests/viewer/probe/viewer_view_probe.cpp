// Opens one file in the document view on the scripted host, with the renderer double that
// fills each page's surface with a colour, and walks it: every visible page rendered in single
// page mode and in continuous mode, a scroll to the last page and back to the first. With
// --content the program's own renderer draws the pages from their content, and the walk is a
// user's first look: page 1 shown, a scroll inside it, zooms to 1,000 % and to 8 % each
// overtaken while it renders, then 100 %. Prints
//   result: 1|0                       (whether the file opened)
//   pages: N
//   renders: R                        (renders that drew a surface)
//   unrendered: U                     (visible pages left without their surface; must be 0)
//   busy: B                           (the viewer's busy level at the end; must be 0)
//   swallowed: S                      (errors the view's task swallowed)
// With --next-pages it walks the file with the Next Page command instead, from page 1 in
// single-page mode, once more than it has pages, and prints
//   shown: P0 P1 ...                  (the page shown after each command, 0-based)
// Usage: viewer_view_probe FILE [--password P] [--content] [--screen PNG] [--next-pages]. Exit 0 when the walk ended with every visible
// page drawn and the busy level back at 0 (or the file did not open), 1 otherwise; a crash, a
// hang or a sanitizer report is what a sweep looks for besides.

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "runtime/task_semaphore.h"
#include "tests/viewer/support/flat_page_renderer.h"
#include "tests/viewer/support/probe_viewer.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/document/viewer_document.h"
#include "viewer/open/open_command.h"
#include "viewer/paint/content_page_slot_renderer.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/start/viewer_start.h"
#include "viewer/view/rendered_document_view.h"

namespace {

using namespace scryva;

// Visible pages whose page view has no surface drawn for the current layout.
int Unrendered(RenderedDocumentView& view) {
  int missing = 0;
  ViewState& state = view.State();
  state.grid.ForEachPageView([&](PageView& page_view) {
    const int32_t page = page_view.PageIndex();
    const IntRect visible = state.Layout().VisibleSlotPart(page, nullptr);
    if (RectIsEmpty(visible) || !state.IsPageAvailable(page)) return;
    if (!page_view.HasSurface() || page_view.State() != kPageViewDone) ++missing;
  });
  return missing;
}

}  // namespace

int main(int argc, char** argv) {
  std::string password;
  if (!testing::ReadProbeArguments(argc, argv, "viewer_view_probe", password)) return 2;
  bool content = false;
  // --screen PATH: the window as page 1 first shows, as a PNG.
  std::string screen;
  for (int i = 2; i < argc; ++i) {
    content = content || std::strcmp(argv[i], "--content") == 0;
    if (std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc) screen = argv[i + 1];
  }
  bool next_pages = false;
  for (int i = 2; i < argc; ++i) next_pages = next_pages || std::strcmp(argv[i], "--next-pages") == 0;
  testing::ProbeViewer viewer(password);
  if (!viewer.Create()) return 3;
  testing::ScriptedHost& host = viewer.host;
  ViewerSession& session = viewer.Session();
  testing::FlatPageRenderer renderer(host);
  ContentPageSlotRenderer content_renderer(host);
  PageSlotRenderer& drawing =
      content ? static_cast<PageSlotRenderer&>(content_renderer) : renderer;
  bool opened = false;
  if (!viewer.StartAndOpen(drawing, argv[1], opened)) return 3;
  std::printf("result: %d\npages: %d\n", opened ? 1 : 0, session.page_count);
  int unrendered = 0;
  int walked = 0;
  RenderedDocumentView* view = viewer.View();
  if (opened && view != nullptr) {
    auto settle = [&] {
      host.FireTimersUntil([&] { return testing::ViewSettled(*view); });
      unrendered += Unrendered(*view);
      ++walked;
    };
    auto apply = [&](const std::function<void(ViewParams&)>& what) {
      {
        SemaphoreLock lock(view->ViewLock());
        what(view->State().view.params);
        view->State().view.layout_dirty = true;
        view->State().view.params_changed = true;
      }
      view->Wake();
    };
    auto change = [&](const std::function<void(ViewParams&)>& what) {
      apply(what);
      settle();
    };
    const int32_t last = session.page_count - 1;
    auto go_to = [&](int32_t page) {
      return [page](ViewParams& params) {
        params.position = ViewPosition{};
        params.position.page = page;
        params.position.window_x = 6;
        params.position.window_y = 6;
      };
    };
    settle();
    if (!screen.empty()) host.WritePng(session.Window(kDocumentWindow), screen);
    if (next_pages) {
      // The command as the menu gives it: posted, taken and shown before it returns.
      std::printf("shown:");
      for (int32_t turn = 0; turn <= last + 1; ++turn) {
        ViewerCommand(viewer.Context(), kCommandNextPage);
        settle();
        std::printf(" %d", view->State().Layout().first_page);
      }
      std::printf("\n");
      std::printf("renders: %zu\nunrendered: %d\nswallowed: %d\n", renderer.calls.size(),
                  unrendered, view->swallowed_errors);
      std::printf("busy: %d\n", session.busy_count);
      return unrendered == 0 && session.busy_count == 0 ? 0 : 1;
    }
    if (content) {
      // A change the view takes up while the page renders: a few ticks only.
      auto overtake = [&](const std::function<void(ViewParams&)>& what) {
        apply(what);
        int ticks = 0;
        host.FireTimersUntil([&] { return ++ticks > 3 || testing::ViewSettled(*view); });
      };
      auto zoom = [](Fixed scale) {
        return [scale](ViewParams& params) {
          params.zoom_mode = kZoomExplicit;
          params.explicit_scale = scale;
        };
      };
      change([](ViewParams& params) {
        params.position.kind = ViewPosition::kCellOffset;
        params.position.x = 30 << 16;
        params.position.y = 90 << 16;
      });
      overtake(zoom(10 * kFixedOne));
      overtake(zoom(kFixedOne * 8 / 100));
      change(zoom(kFixedOne));
    } else {
      change(go_to(last));
      change(go_to(0));
      change([](ViewParams& params) { params.layout_mode = kLayoutContinuous; });
      change(go_to(last));
      change(go_to(0));
    }
    std::printf("renders: %zu\nunrendered: %d\nswallowed: %d\n", renderer.calls.size(),
                unrendered, view->swallowed_errors);
  }
  // The view goes with the session; its busy level must be over before.
  const int32_t busy = session.busy_count;
  std::printf("busy: %d\n", busy);
  return unrendered == 0 && busy == 0 ? 0 : 1;
}
