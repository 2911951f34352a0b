#pragma once
// The shell's window objects for the viewer: one per window, attached to it as its user
// data. The plain kind serves the main window, the viewer's child windows and the owner-drawn
// buttons; the tree and edit kinds (tree_window.h, edit_window.h) add their controls' needs.
// Full screen and the popups that the menu-bar builder recorded live here too.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/host_string.h"
#include "app/shell_state.h"
#include "platform/ui/controls/control_messages.h"
#include "platform/ui/shell/shell.h"
#include "viewer/host/host_window.h"

namespace scryva::app {

inline constexpr char16_t kMainClassName[] = u"Orvex Scryva";
inline constexpr char16_t kTimerClassName[] = u"Orvex Scryva Timer";
// The soft-key bar every top-level window starts with.
inline constexpr uint32_t kStartMenuBar = 106;

// Full-screen states of a top-level window.
inline constexpr int kFullScreenOff = 0;
inline constexpr int kFullScreenSuspended = 1;
inline constexpr int kFullScreenOn = 2;

class AppHostWindow : public HostWindow {
 public:
  explicit AppHostWindow(ShellState& state) : state_(state) {}
  // Destroys the window with the object.
  ~AppHostWindow() override;

  // Makes the window (title "Orvex Scryva" for a top-level one, which also gets its soft-key
  // bar and shows its title on the desktop) and attaches this object; false, with no window
  // left, when that fails.
  bool Create(std::u16string_view class_name, uint32_t style, AppHostWindow* parent);

  ui::Hwnd Handle() const { return hwnd_; }
  ShellState& State() const { return state_; }

  void SetRect(const IntRect& rect) override;
  IntRect GetRect() override;
  void Show(bool visible) override;
  DrawingTarget* AcquireDrawingTarget(int32_t kind) override;
  void ReleaseDrawingTarget(DrawingTarget* target) override;
  void SetText(const char16_t* text) override;
  const char16_t* GetText() override;
  void SelectAllText() override;
  void SetScrollBars(const ScrollBarSettings& settings) override;
  int32_t HorizontalScrollBarHeight() override;
  int32_t VerticalScrollBarWidth() override;
  void Focus() override;
  TreeViewHelper* TreeHelper() override { return nullptr; }
  void SetFullScreen(bool on) override;

  // Popups of the window's soft keys with the menu nodes behind them; the newest entry of a
  // menu counts. 0 for a menu not recorded.
  void AddPopup(ui::Hmenu menu, uint32_t node);
  uint32_t FindPopup(ui::Hmenu menu) const;
  void ClearPopups() { popups_.clear(); }

  void SetActive(bool active);
  void SuspendFullScreen();
  void ResumeFullScreen();
  void MenuBarReplaced(ui::Hwnd bar);
  void ApplyFullScreenLayout();
  int FullScreenState() const { return full_screen_; }
  bool Active() const { return active_; }

  // The owner-drawn button's drawing while WM_DRAWITEM is handled, else none.
  const ui::DrawItemStruct* pending_draw_item = nullptr;

 protected:
  // Called once the window exists and the object is attached (the kinds subclass here).
  virtual bool Attach() { return true; }
  ShellState& state_;
  ui::Hwnd hwnd_;

 private:
  // Moves a window only when it is not there already.
  void MoveIfMoved(ui::Hwnd window, const ui::Rect& target);

  HostString text_;
  int full_screen_ = kFullScreenOff;
  bool active_ = false;
  // The top of the input panel that the window's bottom follows, none while the panel is
  // down. It changes only while the window is active: the panel that a dialog in front
  // raises and lowers leaves the window (and the page drawn in it) alone.
  std::optional<int32_t> panel_top_;
  // The program's main window: its title is the one the desktop's window manager shows.
  bool top_level_ = false;
  std::vector<std::pair<uint64_t, uint32_t>> popups_;
};

// The object attached to a window, none for windows the shell did not make.
AppHostWindow* HostWindowOf(ui::WindowSystem& system, ui::Hwnd window);

// The main window's object, none before the viewer made it.
AppHostWindow* MainWindowObject(ShellState& state);

}  // namespace scryva::app
