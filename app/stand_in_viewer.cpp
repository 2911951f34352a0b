#include "app/stand_in_viewer.h"

#include <algorithm>
#include <cstdio>

#include "viewer/host/drawing_target.h"
#include "viewer/host/viewer_host.h"
#include "viewer/menu_tree.h"
#include "viewer/time_slice_timer.h"
#include "viewer/viewer_context.h"
#include "viewer/viewer_session.h"
#include "viewer/window_operations.h"

namespace scryva::app {
namespace {

inline constexpr uint32_t kFullScreenCommand = 120;
inline constexpr uint32_t kNextPageCommand = 123;
inline constexpr uint32_t kPreviousPageCommand = 124;
inline constexpr uint32_t kStandInExit = 102;
inline constexpr uint32_t kStandInBookmarks = 129;
inline constexpr uint32_t kStandInCancel = 131;

std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(*text < 128 ? static_cast<char>(*text) : '?');
  return out;
}

std::string Format(const char* format, long a, long b = 0, long c = 0) {
  char line[96];
  std::snprintf(line, sizeof line, format, a, b, c);
  return line;
}

const char* KeyName(ViewerKey key) {
  switch (key) {
    case ViewerKey::kPageUp: return "pageup";
    case ViewerKey::kPageDown: return "pagedown";
    case ViewerKey::kHome: return "home";
    case ViewerKey::kEnd: return "end";
    case ViewerKey::kLeft: return "left";
    case ViewerKey::kRight: return "right";
    case ViewerKey::kUp: return "up";
    case ViewerKey::kDown: return "down";
  }
  return "?";
}

const char* ScrollName(ViewerScroll step) {
  switch (step) {
    case ViewerScroll::kLineUp: return "lineup";
    case ViewerScroll::kLineDown: return "linedown";
    case ViewerScroll::kLineLeft: return "lineleft";
    case ViewerScroll::kLineRight: return "lineright";
    case ViewerScroll::kPageUp: return "pageup";
    case ViewerScroll::kPageDown: return "pagedown";
    case ViewerScroll::kPageLeft: return "pageleft";
    case ViewerScroll::kPageRight: return "pageright";
  }
  return "?";
}

const char* PenName(ViewerPen action) {
  switch (action) {
    case ViewerPen::kDown: return "down";
    case ViewerPen::kDoubleTap: return "doubletap";
    case ViewerPen::kMove: return "move";
    case ViewerPen::kUp: return "up";
  }
  return "?";
}

IntRect Sized(int32_t width, int32_t height) { return {0, 0, width, height}; }

}  // namespace

std::vector<std::string> StandInViewer::CallsStartingWith(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& call : calls_) {
    if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
  }
  return out;
}

void StandInViewer::OpenPath(ViewerContext& context, const char16_t* path) {
  Record("open " + Narrow(path));
  path_ = path != nullptr ? path : u"";
  ViewerSession& session = context.Session();
  ViewerHost& host = session.Host();
  HostWindow* main = host.CreateViewerWindow(nullptr, false);
  if (main == nullptr) {
    started_ = true;
    return;
  }
  session.windows[kMainWindow] = main;
  if (session.mode.toolbar) {
    session.windows[kToolbarStrip] = host.CreateViewerWindow(main, false);
    if (session.windows[kToolbarStrip] != nullptr)
      session.windows[kPageNumberEdit] = host.CreateEditWindow(session.windows[kToolbarStrip]);
  }
  session.windows[kDocumentWindow] = host.CreateViewerWindow(main, true);
  session.windows[kFocusWindow] = session.windows[kDocumentWindow];
  // As if the document had bookmarks, so that the pane can be shown.
  session.has_bookmarks = true;
  BuildMenuTree(session);
  host.SetMenuBar(session.menu_root, kMainMenuBar);
  host.SetTitle(session.product_name);
  host.ApplyTitle();
  main->SetRect(host.GetUsableScreenRect());
  LayOut(context);
  if (session.windows[kPageNumberEdit] != nullptr)
    session.windows[kPageNumberEdit]->SetText(u"1");
  if (session.windows[kFocusWindow] != nullptr) session.windows[kFocusWindow]->Focus();
  started_ = true;
}

void StandInViewer::ReopenDocument(ViewerContext& context, const char16_t* path) {
  Record("reopen " + Narrow(path));
  path_ = path != nullptr ? path : u"";
  page_ = 0;
  Repaint(context, context.Session().Window(kDocumentWindow));
}

void StandInViewer::Resize(ViewerContext& context, HostWindow* window, int32_t width,
                           int32_t height) {
  Record(Format("resize %ld %ld", width, height));
  if (window != nullptr && window == context.Session().Window(kMainWindow)) LayOut(context);
}

void StandInViewer::LayOut(ViewerContext& context) {
  ViewerSession& session = context.Session();
  HostWindow* main = session.Window(kMainWindow);
  if (main == nullptr) return;
  const IntRect outer = main->GetRect();
  const int32_t width = outer.x1 - outer.x0, height = outer.y1 - outer.y0;
  int32_t bottom = height;
  if (HostWindow* strip = session.Window(kToolbarStrip)) {
    const int32_t strip_height = session.toolbar_height;
    bottom = std::max(0, height - strip_height);
    strip->SetRect({0, bottom, width, height});
    if (HostWindow* edit = session.Window(kPageNumberEdit))
      edit->SetRect({std::max(0, width - 3 * strip_height), 2, width - 2, strip_height - 2});
  }
  int32_t top = 0;
  if (HostWindow* tree = session.Window(kBookmarkTree)) {
    top = bottom * 2 / 5;
    tree->SetRect({0, 0, width, top});
  }
  if (HostWindow* document = session.Window(kDocumentWindow))
    document->SetRect({0, top, width, bottom});
}

void StandInViewer::Paint(ViewerContext& context, HostWindow* window) { Draw(context, window, 1); }

void StandInViewer::Repaint(ViewerContext& context, HostWindow* window) {
  if (window != nullptr) Draw(context, window, 0);
}

void StandInViewer::Draw(ViewerContext& context, HostWindow* window, int32_t kind) {
  if (window == nullptr) return;
  ViewerSession& session = context.Session();
  DrawingTarget* target = window->AcquireDrawingTarget(kind);
  if (target == nullptr) return;
  const IntRect outer = window->GetRect();
  const int32_t width = outer.x1 - outer.x0, height = outer.y1 - outer.y0;
  if (window == session.Window(kDocumentWindow)) {
    // An empty page on the desk, with one mark per page number so that a turn shows.
    target->FillRect(Sized(width, height), {200, 200, 204});
    const int32_t margin = 8;
    target->FillRect({margin, margin, width - margin, height - margin}, {255, 255, 255});
    for (int32_t i = 0; i <= std::min(page_, 20); ++i) {
      const int32_t x = 2 * margin + i * 10;
      target->FillRect({x, 2 * margin, x + 6, 2 * margin + 6}, {40, 60, 120});
    }
    for (int32_t y = 4 * margin; y + 4 < height - 2 * margin; y += 12)
      target->FillRect({2 * margin, y, width - 2 * margin, y + 4}, {225, 225, 228});
  } else if (window == session.Window(kToolbarStrip)) {
    target->FillRect(Sized(width, height), {236, 236, 240});
    target->FillRect(Sized(width, 1), {160, 160, 168});
  } else {
    target->FillRect(Sized(width, height), {255, 255, 255});
  }
  window->ReleaseDrawingTarget(target);
}

void StandInViewer::TurnPage(ViewerContext& context, int32_t delta) {
  page_ = std::max(0, page_ + delta);
  ViewerSession& session = context.Session();
  if (HostWindow* edit = session.Window(kPageNumberEdit)) {
    const std::string number = std::to_string(page_ + 1);
    std::u16string text(number.begin(), number.end());
    edit->SetText(text.c_str());
  }
  Repaint(context, session.Window(kDocumentWindow));
}

void StandInViewer::ShowPane(ViewerContext& context, bool show) {
  ViewerSession& session = context.Session();
  ViewerHost& host = session.Host();
  HostWindow* main = session.Window(kMainWindow);
  if (main == nullptr || show == (session.Window(kBookmarkTree) != nullptr)) return;
  if (show) {
    session.windows[kBookmarkTree] = host.CreateTreeWindow(main);
    if (session.windows[kBookmarkTree] == nullptr) return;
    session.pane_shown = true;
    session.windows[kFocusWindow] = session.windows[kBookmarkTree];
    host.SetMenuBar(session.pane_menu, kPaneMenuBar);
  } else {
    host.DestroyTreeWindow(session.windows[kBookmarkTree]);
    session.windows[kBookmarkTree] = nullptr;
    session.pane_shown = false;
    session.windows[kFocusWindow] = session.windows[kDocumentWindow];
    host.SetMenuBar(session.menu_root, kMainMenuBar);
  }
  LayOut(context);
  if (session.windows[kFocusWindow] != nullptr) session.windows[kFocusWindow]->Focus();
}

void StandInViewer::Command(ViewerContext& context, uint32_t command) {
  Record(Format("command %ld", command));
  ViewerSession& session = context.Session();
  switch (command) {
    case kStandInExit: session.Host().Quit(); break;
    case kFullScreenCommand: SetFullScreenState(session, !session.full_screen); break;
    case kNextPageCommand: TurnPage(context, 1); break;
    case kPreviousPageCommand: TurnPage(context, -1); break;
    case kStandInBookmarks: ShowPane(context, true); break;
    case kStandInCancel: ShowPane(context, false); break;
    default: break;
  }
}

void StandInViewer::ControlCommand(ViewerContext&, HostWindow*) { Record("control"); }

void StandInViewer::CharKey(ViewerContext& context, uint32_t key) {
  Record(Format("char %ld", key));
  if (key == '6') TurnPage(context, 1);
  if (key == '4') TurnPage(context, -1);
}

void StandInViewer::Key(ViewerContext& context, HostWindow*, ViewerKey key) {
  Record(std::string("key ") + KeyName(key));
  if (key == ViewerKey::kPageDown) TurnPage(context, 1);
  if (key == ViewerKey::kPageUp) TurnPage(context, -1);
}

void StandInViewer::Scroll(ViewerContext&, HostWindow*, ViewerScroll step) {
  Record(std::string("scroll ") + ScrollName(step));
}

void StandInViewer::ScrollTo(ViewerContext&, HostWindow*, bool vertical, int32_t position,
                             int32_t page, int32_t range) {
  Record((vertical ? "scrollto v " : "scrollto h ") + Format("%ld %ld %ld", position, page, range));
}

void StandInViewer::Pen(ViewerContext&, ViewerPen action, int32_t x, int32_t y, HostWindow*) {
  Record(std::string("pen ") + PenName(action) + Format(" %ld %ld", x, y));
}

void StandInViewer::CaptureLost(ViewerContext&) { Record("capturelost"); }

MenuNode* StandInViewer::GetPopupItems(ViewerContext& context, uint32_t popup) {
  Record(Format("popup %ld", popup));
  return ViewerGetPopupItems(context, popup);
}

void StandInViewer::RestoreFocus(ViewerContext& context) {
  Record("restorefocus");
  ViewerRestoreFocus(context);
}

void StandInViewer::OnControlFocus(ViewerContext& context, HostWindow* control) {
  Record("controlfocus");
  ViewerOnControlFocus(context, control);
}

int32_t StandInViewer::DrawButton(ViewerContext& context, HostWindow* button, int32_t pressed) {
  Record(Format("drawbutton %ld", pressed));
  return ViewerDrawButton(context, button, pressed);
}

void StandInViewer::SetBackground(ViewerContext& context, bool background) {
  Record(Format("background %ld", background ? 1 : 0));
  ViewerSetBackground(context, background);
}

void StandInViewer::TrimCaches(ViewerContext& context) {
  Record("trim");
  ViewerTrimCaches(context);
}

void StandInViewer::BookmarkSelected(ViewerContext&) { Record("bookmark"); }

void StandInViewer::PageNumberEnter(ViewerContext&, HostWindow*) { Record("pagenumber"); }

}  // namespace scryva::app
