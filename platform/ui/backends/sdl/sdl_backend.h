#pragma once
// The desktop backend: an SDL2 window that shows the screen framebuffer (32 bits, so that a
// screenshot equals a headless one of the same size), the mouse as the pen, the keyboard as
// the device's keys (Esc is Back, F1 and F2 the soft keys), waits that sleep until the next
// timer, the settings file, and the single-instance socket of the desktop.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/backend.h"
#include "platform/ui/backends/sdl/desktop_process.h"

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace scryva::ui {

struct SdlOptions {
  int32_t width = 240;
  int32_t height = 320;
  int32_t dpi = 96;
  std::u16string platform_name = u"PocketPC";
  // Where the settings live; none keeps them in memory only.
  std::string settings_path;
};

class SdlBackend final : public Backend {
 public:
  // None, with the reason in `error`, when SDL's video cannot start.
  static std::unique_ptr<SdlBackend> Create(SdlOptions options, std::string& error);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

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
  ProcessServices& Process() override { return process_; }
  void ListenForHandOver(Hwnd main_window) override;
  std::optional<std::string> LoadSettings() override;
  bool SaveSettings(std::string_view text) override;

 private:
  explicit SdlBackend(SdlOptions options) : options_(std::move(options)) {}
  void Handle(WindowSystem& system, const SDL_Event& event);
  // Shows what changed since the last flush.
  void Flush();

  SdlOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* wait_ = nullptr;
  const Dib* screen_ = nullptr;
  Rect dirty_;
  bool pen_down_ = false;
  Hwnd main_window_;
  DesktopProcess process_;
  std::function<bool(WindowSystem&)> idle_hook_;
};

}  // namespace scryva::ui
