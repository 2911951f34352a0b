#pragma once
// The window system: windows in a tree with classes, procedures and subclassing; the message
// queue with send, post, get and dispatch; focus, activation and capture; invalidation and
// painting; timers on the backend's clock. One per program, passed to whoever needs it.
//
// Safety rules that the handheld leaves to luck are kept here: a window or timer destroyed
// inside its own handler stays allocated until the outermost dispatch into it returns, and a
// call on a destroyed window or timer fails instead of touching freed memory.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/task_stack.h"
#include "platform/ui/backend.h"
#include "platform/ui/dib.h"
#include "platform/ui/gdi.h"
#include "platform/ui/geometry.h"
#include "platform/ui/handles.h"
#include "platform/ui/messages.h"

namespace scryva::ui {

class WindowSystem;
struct QueuedMessage;

// The shell's side of the window system (menus, soft keys, dialogs): it sees key input before
// any loop gets it, so that the soft keys and Back reach the active window's menu bar first,
// and hears when the active window or a top-level title changes, for the title strip.
class ShellLink {
 public:
  virtual ~ShellLink() = default;
  // True when the shell took the input message (it is then not handed out).
  virtual bool FilterInput(const QueuedMessage& message) = 0;
  virtual void TopLevelChanged() = 0;
  // The script's way to switch the input panel (no-op without a panel model).
  virtual void ToggleInputPanel() = 0;
};

// A window procedure. Objects of the shell find themselves through the window's user data.
using WindowProc = intptr_t (*)(WindowSystem& system, Hwnd window, const Msg& msg);
// A timer procedure: called instead of the window procedure for timers that name one.
using TimerProc = void (*)(WindowSystem& system, Hwnd window, uintptr_t timer_id, uint64_t time_ms);

struct WindowClass {
  std::u16string name;
  WindowProc proc = nullptr;
  uint32_t style = 0;
  // The brush that WM_ERASEBKGND paints with; none leaves the background alone.
  Hgdi background;
  Cursor cursor = Cursor::kArrow;
  // Typed text reaches its windows as WM_CHAR: a desktop keyboard's text input is on while
  // one of them has the focus (FocusTakesText).
  bool takes_text = false;
};

// A message as the queue holds it: the window, the message, when it was posted and where the
// pen was then.
struct QueuedMessage {
  Hwnd hwnd;
  Msg msg;
  uint64_t time_ms = 0;
  Point pt;
};

struct PaintStruct {
  Hdc hdc;
  bool erase = false;  // the background still needs erasing (WM_ERASEBKGND answered 0)
  Rect paint;          // client coordinates
};

struct ScrollInfo {
  int32_t min = 0;
  int32_t max = 0;
  uint32_t page = 0;
  int32_t pos = 0;
  int32_t track_pos = 0;
};
// A bar shows only while there is something to scroll: a range wider than its page.
inline bool ScrollBarShown(const ScrollInfo& info) {
  return info.max > info.min && int64_t{info.page} <= int64_t{info.max} - info.min;
}
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;

// What a control keeps with its window (the platform's window extra bytes). Owned by the
// window record, so it outlives a destruction inside the control's own handler.
struct ControlState {
  virtual ~ControlState() = default;
};

// What a headless test sees of a window when it inspects the tree.
struct WindowInfo {
  Hwnd hwnd;
  std::u16string class_name;
  std::u16string text;
  Rect screen_rect;
  bool visible = false;
  int depth = 0;  // 0 for top-level windows
};

class WindowSystem {
 public:
  // `system_number` tells this system's windows from another's (1 unless two systems share a
  // test); `fonts` serves text drawing and may be none (text then draws nothing).
  WindowSystem(Backend& backend, platform::FontService* fonts, uint32_t system_number = 1);
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;
  ~WindowSystem();

  Backend& GetBackend() { return backend_; }
  Gdi& Graphics() { return *gdi_; }
  Dib& Screen() { return *screen_; }
  uint32_t SystemNumber() const { return system_number_; }
  uint32_t LastError() const { return last_error_; }
  void SetLastError(uint32_t code) { last_error_ = code; }
  uint64_t TickCount() { return backend_.NowMs(); }
  void Sleep(uint32_t ms) { backend_.Sleep(ms); }
  int GetSystemMetrics(int index) const;
  // The platform's type name into a buffer of `capacity` units (cut to fit, terminated);
  // false when the platform cannot tell.
  bool GetPlatformType(char16_t* buffer, size_t capacity) const;
  uint16_t GetUserDefaultUILanguage() const { return backend_.UiLanguage(); }

  // Classes.
  bool RegisterClass(const WindowClass& window_class);
  bool GetClassName(Hwnd hwnd, std::u16string& out) const;

  // Windows. `rect` is in the parent's client coordinates (screen coordinates without parent).
  // WM_CREATE answering -1 makes creation fail. `create_param` reaches WM_CREATE as lParam.
  Hwnd CreateWindow(std::u16string_view class_name, const std::u16string* title, uint32_t style,
                    Rect rect, Hwnd parent, uintptr_t id = 0, intptr_t create_param = 0);
  bool DestroyWindow(Hwnd hwnd);
  bool IsWindow(Hwnd hwnd) const;
  Hwnd GetParent(Hwnd hwnd) const;
  // Owned top-level windows (dialogs) are destroyed with their owner.
  bool SetOwner(Hwnd hwnd, Hwnd owner);
  // Top-level windows of this system first, then another program's (its handle then carries
  // the other system's number; only WM_COPYDATA and SetForegroundWindow reach it).
  Hwnd FindWindow(const std::u16string* class_name, const std::u16string* title);
  // A mutex named for all programs of the user: LastError() says ERROR_ALREADY_EXISTS when
  // another one made it first. A token for CloseMutex, 0 on failure.
  uint64_t CreateNamedMutex(std::u16string_view name);
  void CloseMutex(uint64_t token);
  // The pen's cursor (the wait cursor while busy); the previous one.
  Cursor SetCursor(Cursor cursor);
  // Starts another program (the help viewer); false when it could not start.
  bool Launch(std::string_view program, std::u16string_view arguments);
  std::vector<Hwnd> Children(Hwnd hwnd) const;

  // Procedure, user data and styles.
  WindowProc GetWindowProc(Hwnd hwnd) const;
  // Replaces the procedure (subclassing) and returns the old one; none for a bad window.
  WindowProc SetWindowProc(Hwnd hwnd, WindowProc proc);
  intptr_t CallWindowProc(WindowProc proc, Hwnd hwnd, const Msg& msg);
  intptr_t DefWindowProc(Hwnd hwnd, const Msg& msg);
  void* GetUserData(Hwnd hwnd) const;
  void* SetUserData(Hwnd hwnd, void* data);
  // The control's own state; none for a window that is not live or has none.
  ControlState* GetControlState(Hwnd hwnd) const;
  bool SetControlState(Hwnd hwnd, std::unique_ptr<ControlState> state);
  uint32_t GetStyle(Hwnd hwnd) const;
  void SetStyle(Hwnd hwnd, uint32_t style);
  uintptr_t GetId(Hwnd hwnd) const;
  // Extended styles (WS_EX_NOACTIVATE: a tap or a show never activates the window).
  uint32_t GetExStyle(Hwnd hwnd) const;
  void SetExStyle(Hwnd hwnd, uint32_t ex_style);
  Hwnd GetOwner(Hwnd hwnd) const;

  // The shell attached to this system, none before one is.
  void SetShell(ShellLink* shell) { shell_ = shell; }
  ShellLink* GetShell() const { return shell_; }
  // The program's own state, which its window procedures reach through the system they are
  // given (two programs of one test each have theirs); none until the program sets it.
  void SetProgramData(void* data) { program_data_ = data; }
  void* ProgramData() const { return program_data_; }

  // Text: GetWindowText copies at most capacity - 1 units and the terminator and returns the
  // units copied.
  bool SetWindowText(Hwnd hwnd, std::u16string_view text);
  int GetWindowText(Hwnd hwnd, char16_t* buffer, int capacity);
  int GetWindowTextLength(Hwnd hwnd);

  // Position and visibility.
  bool GetWindowRect(Hwnd hwnd, Rect& out) const;  // screen coordinates
  bool GetClientRect(Hwnd hwnd, Rect& out) const;  // {0, 0, width, height}
  Point ClientToScreen(Hwnd hwnd, Point p) const;
  Point ScreenToClient(Hwnd hwnd, Point p) const;
  bool MoveWindow(Hwnd hwnd, Rect rect, bool repaint = true);
  // `insert_after`: a sibling, or kHwndTop / kHwndBottom.
  bool SetWindowPos(Hwnd hwnd, Hwnd insert_after, Rect rect, uint32_t flags);
  bool ShowWindow(Hwnd hwnd, int command);  // the previous visibility
  bool IsWindowVisible(Hwnd hwnd) const;
  bool EnableWindow(Hwnd hwnd, bool enable);

  // Scroll bars of WS_HSCROLL and WS_VSCROLL windows.
  bool SetScrollInfo(Hwnd hwnd, int bar, const ScrollInfo& info, bool redraw);
  bool GetScrollInfo(Hwnd hwnd, int bar, ScrollInfo& out) const;
  // The pen holds one of the window's scroll bars.
  bool ScrollBarHeld(Hwnd hwnd) const;

  // Focus, activation and capture.
  Hwnd SetFocus(Hwnd hwnd);
  Hwnd GetFocus() const { return focus_; }
  Hwnd SetActiveWindow(Hwnd hwnd);
  Hwnd GetActiveWindow() const { return active_; }
  // A window of another program (the lowest bit may be set, as the handheld wants) is brought
  // forward through the process services.
  bool SetForegroundWindow(Hwnd hwnd);
  Hwnd SetCapture(Hwnd hwnd);
  bool ReleaseCapture();
  Hwnd GetCapture() const { return capture_; }

  // Messages.
  intptr_t SendMessage(Hwnd hwnd, uint32_t id, uintptr_t wParam = 0, intptr_t lParam = 0);
  bool PostMessage(Hwnd hwnd, uint32_t id, uintptr_t wParam = 0, intptr_t lParam = 0);
  void PostQuitMessage(int exit_code);
  // False for WM_QUIT, and when the loop would wait for input that can never come (the
  // backend said so): StuckLoop() then names the loop.
  bool GetMessage(QueuedMessage& out, Hwnd filter = {});
  bool PeekMessage(QueuedMessage& out, Hwnd filter = {}, bool remove = true);
  // Adds WM_CHAR after a key press of a character key; only for Enter, Backspace, Esc and Tab
  // when the backend makes the printable characters itself (Backend::MakesCharacters).
  bool TranslateMessage(const QueuedMessage& message);
  intptr_t DispatchMessage(const QueuedMessage& message);
  // The pen position when the last message got was posted (screen coordinates).
  Point GetMessagePos() const { return last_message_pos_; }
  // The high word: kinds of messages now queued; the low word: kinds added since last asked.
  uint32_t GetQueueStatus(uint32_t flags);
  // A shown window has a part still to paint: the screen is between two states.
  bool PaintPending() const;
  // The key's state now: bit 0x8000 while it is down.
  uint16_t GetKeyState(uint32_t virtual_key) const;
  std::string_view StuckLoop() const { return stuck_loop_; }

  // Names the innermost running loop for the report of a loop that would wait for ever.
  class LoopName {
   public:
    LoopName(WindowSystem& system, std::string name);
    ~LoopName();
    LoopName(const LoopName&) = delete;
    LoopName& operator=(const LoopName&) = delete;

   private:
    WindowSystem& system_;
  };

  // Timers. Without a window the id is made up and returned. 0 on failure.
  uintptr_t SetTimer(Hwnd hwnd, uintptr_t id, uint32_t period_ms, TimerProc proc = nullptr);
  bool KillTimer(Hwnd hwnd, uintptr_t id);

  // Invalidation and painting (client coordinates; none for the whole client area).
  bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase);
  bool ValidateRect(Hwnd hwnd, const Rect* rect);
  bool GetUpdateRect(Hwnd hwnd, Rect& out) const;
  bool UpdateWindow(Hwnd hwnd);
  Hdc BeginPaint(Hwnd hwnd, PaintStruct& ps);
  bool EndPaint(Hwnd hwnd, const PaintStruct& ps);
  // The client area's context (the screen's for none); release with ReleaseDC.
  Hdc GetDC(Hwnd hwnd);
  bool ReleaseDC(Hwnd hwnd, Hdc hdc);
  // Moves the client pixels of `scroll` (all when none) by (dx, dy) and invalidates what
  // was uncovered.
  bool ScrollWindow(Hwnd hwnd, int32_t dx, int32_t dy, const Rect* scroll);

  // Input from the backend, in screen coordinates. Each takes effect on the key state and pen
  // position at once and is queued for the window that gets it when it is taken.
  enum class PenAction { kDown, kMove, kUp };
  void InjectPen(PenAction action, Point screen_point);
  void InjectKey(uint32_t virtual_key, bool down, bool repeat);
  void InjectChar(char16_t unit);
  // A turn of the wheel (WHEEL_DELTA a notch, away from the user positive) for the window
  // under `screen_point`; `keys` the MK_ flags held.
  void InjectWheel(Point screen_point, int32_t delta, uintptr_t keys);
  // The desktop window's close button: WM_CLOSE to the active top-level window (a dialog
  // when one runs, never the window beneath it), or to the one that was active before the
  // user left. False when there is none.
  bool InjectClose();
  // Whether the focus is in a window whose class takes typed text (an edit).
  bool FocusTakesText() const;
  // The user went to another program (the active window is told, lParam 0) or came back.
  void InjectLeave();
  void InjectReturn();
  // Screen rotation or resolution change: every top-level window gets WM_SETTINGCHANGE.
  void InjectSettingChange(uintptr_t wParam, intptr_t lParam);
  void InjectHelp();
  // The backend's screen changed size: the framebuffer follows and everything is repainted.
  bool ResizeScreen(int32_t width, int32_t height);

  // Inspection for tests and idle hooks: every window, top-level windows front first, each
  // followed by its children front first.
  std::vector<WindowInfo> WindowTree() const;
  size_t LiveWindowCount() const;
  size_t AllocatedWindowCount() const;
  size_t AllocatedTimerCount() const;

  static constexpr Hwnd kHwndTop{0};
  static constexpr Hwnd kHwndBottom{1};

 private:
  struct Window;
  struct Timer;

  // Pen on a window's own scroll bars (scroll_bar_tracking.cpp): true when the message was
  // the bar's.
  bool TrackScrollBar(Window& w, const Msg& msg);
  intptr_t ScrollByWheel(Window& w, const Msg& msg);
  static void RepeatScroll(WindowSystem& system, Hwnd hwnd, uintptr_t timer_id, uint64_t time_ms);
  Window* Find(Hwnd hwnd) const;  // live windows only; sets no error
  Window* Lookup(Hwnd hwnd);      // live windows; sets ERROR_INVALID_WINDOW_HANDLE otherwise
  intptr_t CallProc(Window& w, WindowProc proc, const Msg& msg);
  void ReleaseWindowIfDone(Window& w);
  void DestroyTree(Window& w);
  void Unlink(Window& w);
  std::vector<Hwnd>& SiblingList(const Window& w);
  Rect ScreenWindowRect(const Window& w) const;
  Rect ScreenClientRect(const Window& w) const;
  Rect ClientInWindow(const Window& w) const;  // the client rectangle in window coordinates
  bool IsShown(const Window& w) const;         // visible with all its ancestors
  Region VisibleRegion(const Window& w, bool client_only) const;
  void ExposeScreenArea(const Rect& screen_area);
  void PaintDesktop(const Region& area);
  void PaintNonClient(Window& w);
  void PaintShownTree(Window& w);
  Window* HitTest(Point screen_point) const;
  Window* HitTestChildren(Window& parent, Point screen_point) const;
  void SendActivate(Hwnd hwnd, uintptr_t state, Hwnd other);
  // The window that takes the activation when `leaving` goes (destroyed or hidden): its owner
  // when that can take it, else the frontmost top-level window that can; none without one.
  Hwnd ActivationSuccessor(const Window& leaving) const;
  bool CanTakeActivation(const Window& w) const;
  // A disabled top-level window is held by a modal window in front of it (a dialog or a
  // message box it owns, directly or through another owned window): the frontmost that can
  // take the activation. Null for an enabled window or one that owns none.
  Window* ModalInFront(const Window& top) const;
  // The window that was active (or was to be reactivated on the user's return) went: the
  // activation passes to `successor`, as the handheld's window manager passes it on.
  void PassActivationOn(Hwnd successor, bool was_active, bool was_left_active);
  bool TakeInput(QueuedMessage& out, Hwnd filter, bool remove);
  // Where the rest of a gesture goes (a key's repeats and release, the pen's moves and lifting
  // while it touches): the window that took its start, which may be gone or disabled since
  // (then none takes it). `target` is where the event would go by focus or position alone.
  Hwnd GestureTarget(const QueuedMessage& event, Hwnd target) const;
  void NoteGesture(const QueuedMessage& event, Hwnd target);
  Hwnd TopLevelOf(Hwnd hwnd) const;
  // A window that exists, and neither it nor any window it lies in is disabled.
  bool TakesInput(Hwnd hwnd) const;
  bool TakePaint(QueuedMessage& out, Hwnd filter);
  Hwnd FirstToPaint(const std::vector<Hwnd>& list, Hwnd filter) const;
  bool TakeTimer(QueuedMessage& out, Hwnd filter, bool remove);
  // The next timer that a loop taking only `filter`'s messages (all without one) could get.
  std::optional<uint64_t> NextTimerDue(Hwnd filter) const;
  Timer* FindTimer(Hwnd hwnd, uintptr_t id) const;
  void ReleaseTimerIfDone(Timer& t);
  void AssertOnThreadStack() const;
  // Windows owned by `top` (and theirs) go just in front of it, keeping their order.
  void RaiseOwned(Hwnd top);
  void NotifyShellTopLevel();
  void CollectTree(const std::vector<Hwnd>& list, int depth, std::vector<WindowInfo>& out) const;

  Backend& backend_;
  uint32_t system_number_;
  platform::StackBounds thread_stack_;
  std::unique_ptr<Dib> screen_;
  std::unique_ptr<Gdi> gdi_;
  std::vector<WindowClass> classes_;
  std::vector<std::unique_ptr<Window>> windows_;
  std::vector<uint32_t> window_generations_;
  std::vector<uint32_t> free_window_slots_;
  std::vector<Hwnd> top_level_;  // front first
  std::vector<std::unique_ptr<Timer>> timers_;
  uint64_t next_timer_token_ = 1;
  uintptr_t next_free_timer_id_ = 0x7FFF0000;
  std::deque<QueuedMessage> posted_;
  std::deque<QueuedMessage> input_;
  bool quit_pending_ = false;
  int quit_code_ = 0;
  Hwnd focus_;
  Hwnd active_;
  Hwnd capture_;
  Hwnd left_active_;  // the window to reactivate when the user comes back
  Point pen_;
  bool pen_down_ = false;
  Point last_message_pos_;
  uint64_t last_down_time_ = 0;
  Point last_down_point_;
  Hwnd last_down_window_;
  bool have_last_down_ = false;
  uint8_t key_down_[256] = {};
  // The window each key's press went to, until the key comes up; the window the pen's touch
  // went to, until it lifts.
  Hwnd key_owner_[256] = {};
  Hwnd pen_owner_;
  uint32_t queue_changes_ = 0;
  uint32_t last_error_ = 0;
  std::vector<std::string> loop_names_;
  std::string stuck_loop_;
  bool shutting_down_ = false;
  Cursor cursor_ = Cursor::kArrow;
  ShellLink* shell_ = nullptr;
  void* program_data_ = nullptr;
};

}  // namespace scryva::ui
