#pragma once
// The desktop backend: a resizable SDL2 window that shows the screen framebuffer (32 bits, so
// that a screenshot equals a headless one of the same size) through SDL's software surface,
// at most 60 times a second, also while the engine's tasks keep the loop from waiting; the
// mouse as the pen and its wheel, the keyboard as the device's keys (Esc is Back, F1 and F2
// the soft keys) with Ctrl and Shift held as keys, typed text from SDL's text input while an
// edit has the focus, F11 a key of the program's (its Full Screen), Shift+F1 help; the window
// filling the display while the program is in full screen; waits that sleep until the
// next timer; the settings file, written once a loop turn; and the single-instance socket of
// the desktop.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/backend.h"
#include "platform/ui/backends/headless_backend.h"
#include "platform/ui/backends/desktop/desktop_process.h"

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;
struct SDL_KeyboardEvent;

namespace scryva::ui {

struct SdlOptions {
  int32_t width = 240;
  int32_t height = 320;
  // Replaces width and height by the size DesktopWindowSize gives the display's usable area
  // (the handheld's screen where the display cannot be measured); a display too small for
  // any window fails Create.
  bool fit_display = false;
  // None: the display's (96 when it does not say).
  std::optional<int32_t> dpi;
  // The window fills the display from the start, for the program's full screen that the start
  // turns on; it has its own size, the one above, for when it leaves full screen.
  bool fullscreen = false;
  std::u16string platform_name = u"PocketPC";
  // Where the settings live; none keeps them in memory only.
  std::string settings_path;
  // The window's icon: `icon_size` rows of as many RGBA pixels, top row first; none without.
  const uint8_t* icon_rgba = nullptr;
  int32_t icon_size = 0;
};

class SdlBackend final : public Backend {
 public:
  // None, with the reason in `error`, when SDL's video cannot start.
  static std::unique_ptr<SdlBackend> Create(SdlOptions options, std::string& error);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Scripted input for checks under SDL's dummy driver: the headless script's input steps and
  // "resize", which resizes the desktop window (the screen follows as after a user's resize).
  // False (nothing added) for a line that is not one of them.
  bool AddScript(std::string_view text);
  size_t PendingSteps() const { return script_.size(); }
  // Run when the loop has nothing to do; returns whether it did something.
  void SetIdleHook(std::function<bool(WindowSystem&)> hook) { idle_hook_ = std::move(hook); }

  uint64_t NowMs() override;
  void Sleep(uint32_t ms) override;
  ScreenInfo Screen() const override;
  bool PlatformName(std::u16string& out) const override;
  uint16_t UiLanguage() const override;
  void PumpDueInput(WindowSystem& system) override;
  bool WaitForWork(WindowSystem& system, std::optional<uint64_t> next_timer_ms,
                   std::string_view loop) override;
  void Present(const Dib& screen, const Rect& area) override;
  void SetCursor(Cursor cursor) override;
  bool MakesCharacters() const override { return true; }
  ProcessServices& Process() override { return process_; }
  void ListenForHandOver(Hwnd main_window) override;
  void FillDisplay(bool fill) override;
  void ShowTitle(std::u16string_view title) override;
  std::optional<std::string> LoadSettings() override;
  bool SaveSettings(std::string_view text) override;

 private:
  explicit SdlBackend(SdlOptions options) : options_(std::move(options)) {}
  void Handle(WindowSystem& system, const SDL_Event& event);
  void HandleKey(WindowSystem& system, const SDL_KeyboardEvent& key);
  void HandleWindowEvent(WindowSystem& system, const SDL_Event& event);
  // Shows what changed since the last flush, unless one was shown less than a frame ago;
  // then how long until the next may be shown (0 when nothing waits).
  uint64_t Flush(const Dib& screen);
  void WriteSettings();

  SdlOptions options_;
  int32_t dpi_ = 96;
  SDL_Window* window_ = nullptr;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* wait_ = nullptr;
  Rect dirty_;
  uint64_t last_flush_ms_ = 0;
  uint64_t last_pump_ms_ = UINT64_MAX;
  bool pen_down_ = false;
  bool text_input_ = false;
  // A close of the window comes again as SDL_QUIT, which must not close a second window.
  bool close_seen_ = false;
  std::optional<std::string> unsaved_settings_;
  bool settings_warned_ = false;
  DesktopProcess process_;
  std::function<bool(WindowSystem&)> idle_hook_;
  std::deque<ScriptStep> script_;
  uint64_t last_step_ms_ = 0;
  // Whether the window fills the display: only the program's full screen asks for it (F11 is
  // the program's key), so that the window and the program are in full screen together.
  bool fills_display_ = false;
  // How the window fills the display: as the window manager's full screen, or as a window
  // without a frame that covers it (with no window manager to ask).
  enum class FillMode { kWindowManager, kBorderless };
  FillMode fill_mode_ = FillMode::kBorderless;
  // The window's place and size before it filled the display without a frame.
  int32_t windowed_x_ = 0;
  int32_t windowed_y_ = 0;
  int32_t windowed_width_ = 0;
  int32_t windowed_height_ = 0;
};

}  // namespace scryva::ui
