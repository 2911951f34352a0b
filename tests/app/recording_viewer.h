#pragma once
// A test double of the viewer's application entries for the shell's own tests:
// it writes down every call the shell makes ("open /a.pdf", "command 120", "key
// pagedown", "scrollto v 10 5 100", "pen down 3 4", "background 1", ...) and
// does the least that lets the shell run without the engine: the main window
// with its soft keys, the toolbar strip, the document window, the bookmark
// pane, full screen and an empty page that turns. The entries the shell reaches
// through the viewer's own code (popup states, focus, button drawing,
// background and cache trimming) go to the viewer. The program itself runs on
// DocumentViewerEntries.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/viewer_entries.h"
#include "viewer/host/drawing_target.h"
#include "viewer/host/viewer_host.h"
#include "viewer/menus/menu_tree.h"
#include "viewer/session/time_slice_timer.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/window/window_operations.h"

namespace scryva::app::testing {
namespace recording_detail {

constexpr uint32_t kFullScreenCommand = 120;
constexpr uint32_t kNextPageCommand = 123;
constexpr uint32_t kPreviousPageCommand = 124;
constexpr uint32_t kRecordedExit = 102;
constexpr uint32_t kRecordedBookmarks = 129;
constexpr uint32_t kRecordedCancel = 131;

inline std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text)
    out.push_back(*text < 128 ? static_cast<char>(*text) : '?');
  return out;
}

inline std::string Format(const char* format, long a, long b = 0, long c = 0) {
  char line[96];
  std::snprintf(line, sizeof line, format, a, b, c);
  return line;
}

inline const char* KeyName(ViewerKey key) {
  switch (key) {
    case ViewerKey::kPageUp:
      return "pageup";
    case ViewerKey::kPageDown:
      return "pagedown";
    case ViewerKey::kHome:
      return "home";
    case ViewerKey::kEnd:
      return "end";
    case ViewerKey::kLeft:
      return "left";
    case ViewerKey::kRight:
      return "right";
    case ViewerKey::kUp:
      return "up";
    case ViewerKey::kDown:
      return "down";
  }
  return "?";
}

inline const char* ScrollName(ViewerScroll step) {
  switch (step) {
    case ViewerScroll::kLineUp:
      return "lineup";
    case ViewerScroll::kLineDown:
      return "linedown";
    case ViewerScroll::kLineLeft:
      return "lineleft";
    case ViewerScroll::kLineRight:
      return "lineright";
    case ViewerScroll::kPageUp:
      return "pageup";
    case ViewerScroll::kPageDown:
      return "pagedown";
    case ViewerScroll::kPageLeft:
      return "pageleft";
    case ViewerScroll::kPageRight:
      return "pageright";
  }
  return "?";
}

inline const char* PenName(ViewerPen action) {
  switch (action) {
    case ViewerPen::kDown:
      return "down";
    case ViewerPen::kDoubleTap:
      return "doubletap";
    case ViewerPen::kMove:
      return "move";
    case ViewerPen::kUp:
      return "up";
  }
  return "?";
}

inline IntRect Sized(int32_t width, int32_t height) { return {0, 0, width, height}; }

}  // namespace recording_detail

class RecordingViewer : public ViewerEntries {
 public:
  void OpenPath(ViewerContext& context, const char16_t* path) override;
  void ReopenDocument(ViewerContext& context, const char16_t* path) override;
  bool StartOpened(ViewerContext&) override { return started_; }
  bool StartSettled(ViewerContext&) override { return started_; }

  void Resize(ViewerContext& context, HostWindow* window, int32_t width, int32_t height) override;
  void Paint(ViewerContext& context, HostWindow* window) override;
  void Command(ViewerContext& context, uint32_t command) override;
  void ControlCommand(ViewerContext& context, HostWindow* control) override;
  void CharKey(ViewerContext& context, uint32_t key) override;
  void Key(ViewerContext& context, HostWindow* window, ViewerKey key) override;
  void Scroll(ViewerContext& context, HostWindow* window, ViewerScroll step) override;
  void ScrollTo(ViewerContext& context, HostWindow* window, bool vertical, int32_t position,
                int32_t page, int32_t range) override;
  void Pen(ViewerContext& context, ViewerPen action, int32_t x, int32_t y,
           HostWindow* window) override;
  void CaptureLost(ViewerContext& context) override;
  MenuNode* GetPopupItems(ViewerContext& context, uint32_t popup) override;
  void RestoreFocus(ViewerContext& context) override;
  void OnControlFocus(ViewerContext& context, HostWindow* control) override;
  int32_t DrawButton(ViewerContext& context, HostWindow* button, int32_t pressed) override;
  void SetBackground(ViewerContext& context, bool background) override;
  void TrimCaches(ViewerContext& context) override;
  void BookmarkSelected(ViewerContext& context) override;
  void PageNumberEnter(ViewerContext& context, HostWindow* edit) override;

  // One line per call: "open /a.pdf", "command 120", "key pagedown", "scrollto
  // v 10 5 100", "pen down 3 4", "background 1", ...
  const std::vector<std::string>& Calls() const { return calls_; }
  // Calls that start with the prefix.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
  const std::u16string& Path() const { return path_; }
  int32_t PageIndex() const { return page_; }

 private:
  void Record(std::string line) { calls_.push_back(std::move(line)); }
  void TurnPage(ViewerContext& context, int32_t delta);
  void ShowPane(ViewerContext& context, bool show);
  void LayOut(ViewerContext& context);
  void Repaint(ViewerContext& context, HostWindow* window);
  void Draw(ViewerContext& context, HostWindow* window, int32_t kind);

  std::vector<std::string> calls_;
  std::u16string path_;
  int32_t page_ = 0;
  bool started_ = false;
};

inline std::vector<std::string> RecordingViewer::CallsStartingWith(
    const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& call : calls_) {
    if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
  }
  return out;
}

inline void RecordingViewer::OpenPath(ViewerContext& context, const char16_t* path) {
  Record("open " + recording_detail::Narrow(path));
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
  if (session.windows[kPageNumberEdit] != nullptr) session.windows[kPageNumberEdit]->SetText(u"1");
  if (session.windows[kFocusWindow] != nullptr) session.windows[kFocusWindow]->Focus();
  started_ = true;
}

inline void RecordingViewer::ReopenDocument(ViewerContext& context, const char16_t* path) {
  Record("reopen " + recording_detail::Narrow(path));
  path_ = path != nullptr ? path : u"";
  page_ = 0;
  Repaint(context, context.Session().Window(kDocumentWindow));
}

inline void RecordingViewer::Resize(ViewerContext& context, HostWindow* window, int32_t width,
                                    int32_t height) {
  Record(recording_detail::Format("resize %ld %ld", width, height));
  if (window != nullptr && window == context.Session().Window(kMainWindow)) LayOut(context);
}

inline void RecordingViewer::LayOut(ViewerContext& context) {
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

inline void RecordingViewer::Paint(ViewerContext& context, HostWindow* window) {
  Draw(context, window, 1);
}

inline void RecordingViewer::Repaint(ViewerContext& context, HostWindow* window) {
  if (window != nullptr) Draw(context, window, 0);
}

inline void RecordingViewer::Draw(ViewerContext& context, HostWindow* window, int32_t kind) {
  if (window == nullptr) return;
  ViewerSession& session = context.Session();
  DrawingTarget* target = window->AcquireDrawingTarget(kind);
  if (target == nullptr) return;
  const IntRect outer = window->GetRect();
  const int32_t width = outer.x1 - outer.x0, height = outer.y1 - outer.y0;
  if (window == session.Window(kDocumentWindow)) {
    // An empty page on the desk, with one mark per page number so that a turn
    // shows.
    target->FillRect(recording_detail::Sized(width, height), {200, 200, 204});
    const int32_t margin = 8;
    target->FillRect({margin, margin, width - margin, height - margin}, {255, 255, 255});
    for (int32_t i = 0; i <= std::min(page_, 20); ++i) {
      const int32_t x = 2 * margin + i * 10;
      target->FillRect({x, 2 * margin, x + 6, 2 * margin + 6}, {40, 60, 120});
    }
    for (int32_t y = 4 * margin; y + 4 < height - 2 * margin; y += 12)
      target->FillRect({2 * margin, y, width - 2 * margin, y + 4}, {225, 225, 228});
  } else if (window == session.Window(kToolbarStrip)) {
    target->FillRect(recording_detail::Sized(width, height), {236, 236, 240});
    target->FillRect(recording_detail::Sized(width, 1), {160, 160, 168});
  } else {
    target->FillRect(recording_detail::Sized(width, height), {255, 255, 255});
  }
  window->ReleaseDrawingTarget(target);
}

inline void RecordingViewer::TurnPage(ViewerContext& context, int32_t delta) {
  page_ = std::max(0, page_ + delta);
  ViewerSession& session = context.Session();
  if (HostWindow* edit = session.Window(kPageNumberEdit)) {
    const std::string number = std::to_string(page_ + 1);
    std::u16string text(number.begin(), number.end());
    edit->SetText(text.c_str());
  }
  Repaint(context, session.Window(kDocumentWindow));
}

inline void RecordingViewer::ShowPane(ViewerContext& context, bool show) {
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

inline void RecordingViewer::Command(ViewerContext& context, uint32_t command) {
  Record(recording_detail::Format("command %ld", command));
  ViewerSession& session = context.Session();
  switch (command) {
    case recording_detail::kRecordedExit:
      session.Host().Quit();
      break;
    case recording_detail::kFullScreenCommand:
      SetFullScreenState(session, !session.full_screen);
      break;
    case recording_detail::kNextPageCommand:
      TurnPage(context, 1);
      break;
    case recording_detail::kPreviousPageCommand:
      TurnPage(context, -1);
      break;
    case recording_detail::kRecordedBookmarks:
      ShowPane(context, true);
      break;
    case recording_detail::kRecordedCancel:
      ShowPane(context, false);
      break;
    default:
      break;
  }
}

inline void RecordingViewer::ControlCommand(ViewerContext&, HostWindow*) { Record("control"); }

inline void RecordingViewer::CharKey(ViewerContext& context, uint32_t key) {
  Record(recording_detail::Format("char %ld", key));
  if (key == '6') TurnPage(context, 1);
  if (key == '4') TurnPage(context, -1);
}

inline void RecordingViewer::Key(ViewerContext& context, HostWindow*, ViewerKey key) {
  Record(std::string("key ") + recording_detail::KeyName(key));
  if (key == ViewerKey::kPageDown) TurnPage(context, 1);
  if (key == ViewerKey::kPageUp) TurnPage(context, -1);
}

inline void RecordingViewer::Scroll(ViewerContext&, HostWindow*, ViewerScroll step) {
  Record(std::string("scroll ") + recording_detail::ScrollName(step));
}

inline void RecordingViewer::ScrollTo(ViewerContext&, HostWindow*, bool vertical, int32_t position,
                                      int32_t page, int32_t range) {
  Record((vertical ? "scrollto v " : "scrollto h ") +
         recording_detail::Format("%ld %ld %ld", position, page, range));
}

inline void RecordingViewer::Pen(ViewerContext&, ViewerPen action, int32_t x, int32_t y,
                                 HostWindow*) {
  Record(std::string("pen ") + recording_detail::PenName(action) +
         recording_detail::Format(" %ld %ld", x, y));
}

inline void RecordingViewer::CaptureLost(ViewerContext&) { Record("capturelost"); }

inline MenuNode* RecordingViewer::GetPopupItems(ViewerContext& context, uint32_t popup) {
  Record(recording_detail::Format("popup %ld", popup));
  return ViewerGetPopupItems(context, popup);
}

inline void RecordingViewer::RestoreFocus(ViewerContext& context) {
  Record("restorefocus");
  ViewerRestoreFocus(context);
}

inline void RecordingViewer::OnControlFocus(ViewerContext& context, HostWindow* control) {
  Record("controlfocus");
  ViewerOnControlFocus(context, control);
}

inline int32_t RecordingViewer::DrawButton(ViewerContext& context, HostWindow* button,
                                           int32_t pressed) {
  Record(recording_detail::Format("drawbutton %ld", pressed));
  return ViewerDrawButton(context, button, pressed);
}

inline void RecordingViewer::SetBackground(ViewerContext& context, bool background) {
  Record(recording_detail::Format("background %ld", background ? 1 : 0));
  ViewerSetBackground(context, background);
}

inline void RecordingViewer::TrimCaches(ViewerContext& context) {
  Record("trim");
  ViewerTrimCaches(context);
}

inline void RecordingViewer::BookmarkSelected(ViewerContext&) { Record("bookmark"); }

inline void RecordingViewer::PageNumberEnter(ViewerContext&, HostWindow*) { Record("pagenumber"); }

}  // namespace scryva::app::testing
