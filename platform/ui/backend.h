#pragma once
// What a window system needs of the machine around it: time, input, the screen, the cursor,
// and the services shared with other programs. The window system draws everything itself into
// its screen framebuffer; a backend presents that framebuffer and feeds input.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/handles.h"
#include "platform/ui/messages.h"
#include "platform/ui/registry.h"

namespace scryva::ui {

class Dib;
class WindowSystem;

// The device screen as the backend has it.
struct ScreenInfo {
  int32_t width = 240;
  int32_t height = 320;
  int32_t dpi = 96;
  int bits_per_pixel = 16;  // 16 (RGB565), 24 or 32
};

// Cursors the shell shows.
enum class Cursor { kArrow, kWait };

// Services that another program of the same user shares: named mutexes and finding and
// messaging the windows of another window system. Windows of another system are addressed by
// their handles, whose system number differs from ours.
class ProcessServices {
 public:
  virtual ~ProcessServices() = default;
  // Creates or opens the named mutex; `already_existed` tells which. A token for ReleaseMutex,
  // 0 on failure.
  virtual uint64_t CreateNamedMutex(std::u16string_view name, bool& already_existed) = 0;
  virtual void ReleaseMutex(uint64_t token) = 0;
  // A top-level window of another program by class and title (either may be absent).
  virtual Hwnd FindRemoteWindow(const std::u16string* class_name, const std::u16string* title,
                                const WindowSystem& asking) = 0;
  // Sends WM_COPYDATA (the only message that crosses programs) to a remote window and puts its
  // result in `result`; false when no program took it (the window's program has ended, or
  // ended before it answered).
  virtual bool SendRemoteCopyData(Hwnd target, Hwnd sender, const CopyDataStruct& data,
                                  intptr_t& result) = 0;
  virtual bool SetRemoteForeground(Hwnd target) = 0;
  // Starts another program (help viewer); false when it could not start.
  virtual bool Launch(std::string_view program, std::u16string_view arguments) = 0;
};

class Backend : public SettingsSink {
 public:
  virtual ~Backend() = default;

  // Milliseconds of the user interface's clock (the backend's; virtual when headless).
  virtual uint64_t NowMs() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  virtual ScreenInfo Screen() const = 0;
  // The platform's type name ("PocketPC" or "Smartphone"; from --platform on the desktop);
  // false when it cannot be told.
  virtual bool PlatformName(std::u16string& out) const = 0;
  // The system's user-interface language identifier (from the locale on the desktop).
  virtual uint16_t UiLanguage() const = 0;
  // Whether the input panel is modelled (it is always off where it is not).
  virtual bool ModelsInputPanel() const { return false; }
  // Whether printable characters come from the backend's own text input (InjectChar), through
  // any keyboard layout or input method, rather than from TranslateMessage.
  virtual bool MakesCharacters() const { return false; }

  // Hands input that is due now to the window system (InjectPen, InjectKey, ...) without
  // waiting.
  virtual void PumpDueInput(WindowSystem& system) = 0;
  // Called when the loop named `loop` has nothing to do: deliver input, run an idle hook or
  // move time (up to `next_timer_ms` when a timer waits). False when nothing can ever come:
  // the loop then ends instead of blocking.
  virtual bool WaitForWork(WindowSystem& system, std::optional<uint64_t> next_timer_ms,
                           std::string_view loop) = 0;

  // The framebuffer changed within `area`.
  virtual void Present(const Dib& screen, const Rect& area) = 0;
  virtual void SetCursor(Cursor cursor) = 0;

  virtual ProcessServices& Process() = 0;
  // The program's main window exists: from now on another start's hand-over reaches it (as
  // WM_COPYDATA). Backends whose programs meet through the window systems need nothing.
  virtual void ListenForHandOver(Hwnd main_window) { (void)main_window; }
  // The program's full screen: a desktop window fills the display while `fill` is true and
  // has its own place back after. A device's screen is its display already.
  virtual void FillDisplay(bool fill) { (void)fill; }
  // The title of the program's main window: a desktop window shows it to the window manager
  // (its frame, the task bar). A device's screen has no frame to show it in.
  virtual void ShowTitle(std::u16string_view title) { (void)title; }
  // The persisted settings text; nothing when there is none. SaveSettings (of SettingsSink)
  // persists it.
  virtual std::optional<std::string> LoadSettings() = 0;
};

}  // namespace scryva::ui
