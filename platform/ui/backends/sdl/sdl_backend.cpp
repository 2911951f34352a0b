#include "platform/ui/backends/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/file.h"
#include "platform/ui/backends/desktop/desktop_window_size.h"
#include "platform/ui/dib.h"
#include "platform/ui/registry.h"
#include "platform/ui/system_language.h"
#include "platform/ui/utf8_decode.h"
#include "platform/ui/window_system.h"

namespace scryva::ui {
namespace {

// While a hand-over can come, a wait looks for it this often.
inline constexpr uint64_t kHandOverPollMs = 100;
// The window shows at most this many frames a second; changes in between wait for the next.
inline constexpr uint64_t kFrameMs = 1000 / 60;
inline constexpr uint32_t kVkShift = 0x10;
inline constexpr uint32_t kVkControl = 0x11;

// The device's key for a desktop key; 0 for keys the device does not have.
uint32_t VirtualKey(SDL_Keycode key) {
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>('0' + (key - SDLK_0));
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>('A' + (key - SDLK_a));
  switch (key) {
    case SDLK_ESCAPE: return VK_ESCAPE;  // Back
    case SDLK_F1: return VK_F1;
    case SDLK_F2: return VK_F2;
    case SDLK_F3: return VK_F3;
    case SDLK_F11: return VK_F11;  // the program's Full Screen
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return kVkShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return kVkControl;
    default: return 0;
  }
}

uintptr_t HeldKeys() {
  const SDL_Keymod mods = SDL_GetModState();
  uintptr_t keys = 0;
  if ((mods & KMOD_CTRL) != 0) keys |= MK_CONTROL;
  if ((mods & KMOD_SHIFT) != 0) keys |= MK_SHIFT;
  return keys;
}

// The display's dots per inch, 96 when it does not say or says something unlikely.
int32_t DisplayDpi(SDL_Window* window) {
  float dpi = 0;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0) return 96;
  if (!(dpi >= 48 && dpi <= 960)) return 96;
  return static_cast<int32_t>(std::lround(dpi));
}

// The size DesktopWindowSize gives the first display's usable area (the desktop's size when
// SDL cannot tell what panels take); the options' size when neither is known. False, with the
// reason in `error`, for a display too small for a window.
bool FitToDisplay(SdlOptions& options, std::string& error) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return true;
    usable.w = mode.w;
    usable.h = mode.h;
  }
  const std::optional<WindowSize> size = DesktopWindowSize(usable.w, usable.h);
  if (!size) {
    error = "the display's usable area, " + std::to_string(usable.w) + "x" +
            std::to_string(usable.h) + ", is too small for a window";
    return false;
  }
  options.width = size->width;
  options.height = size->height;
  return true;
}

// Whether a window manager frames the window: its frame then has a size. Without one, or
// under one that draws no frame, every edge is 0 (or SDL cannot tell).
bool FramedByWindowManager(SDL_Window* window) {
  int top = 0, left = 0, bottom = 0, right = 0;
  return SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
         (top > 0 || left > 0 || bottom > 0 || right > 0);
}

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != 0;
}

// The video drivers that show a window to someone: X11 where DISPLAY names a server, Wayland
// where WAYLAND_DISPLAY names a compositor, and the console's own display. Left to itself SDL
// falls back to drawing off screen, where the program would run on unseen and take every
// later start's file.
std::string DisplayDrivers() {
  std::string drivers;
  if (Named("DISPLAY")) drivers += "x11,";
  if (Named("WAYLAND_DISPLAY")) drivers += "wayland,";
  return drivers + "KMSDRM";
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Create(SdlOptions options, std::string& error) {
  // The window's own surface: pixels are copied by the processor, no GPU is asked for.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A driver named in SDL_VIDEODRIVER is the user's choice (the checks' dummy one among them).
  if (!Named("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, DisplayDrivers().c_str());
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    error = Named("SDL_VIDEODRIVER") || Named("DISPLAY") || Named("WAYLAND_DISPLAY")
                ? SDL_GetError()
                : "neither DISPLAY nor WAYLAND_DISPLAY names a display";
    return nullptr;
  }
  // A window that starts filling the display still gets its own size, for when it leaves
  // full screen; a display too small for one is then no reason to fail.
  if (options.fit_display && !FitToDisplay(options, error) && !options.fullscreen) {
    SDL_Quit();
    return nullptr;
  }
  std::unique_ptr<SdlBackend> backend(new SdlBackend(std::move(options)));
  backend->window_ = SDL_CreateWindow("Orvex Scryva", SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, backend->options_.width,
                                      backend->options_.height, SDL_WINDOW_RESIZABLE);
  if (backend->window_ == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  const SdlOptions& o = backend->options_;
  if (o.icon_rgba != nullptr && o.icon_size > 0) {
    // SDL copies the pixels: the surface only lends them for the call.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(o.icon_rgba), o.icon_size, o.icon_size, 32, o.icon_size * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
      SDL_SetWindowIcon(backend->window_, icon);
      SDL_FreeSurface(icon);
    }
  }
  if (o.fullscreen) backend->FillDisplay(true);
  // A full-screen window has the display's size from the start.
  SDL_GetWindowSize(backend->window_, &backend->options_.width, &backend->options_.height);
  backend->dpi_ = backend->options_.dpi ? *backend->options_.dpi : DisplayDpi(backend->window_);
  backend->arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  backend->wait_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  // Typed text is taken only while an edit has the focus (PumpDueInput).
  SDL_StopTextInput();
  return backend;
}

SdlBackend::~SdlBackend() {
  WriteSettings();
  if (arrow_ != nullptr) SDL_FreeCursor(arrow_);
  if (wait_ != nullptr) SDL_FreeCursor(wait_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

uint64_t SdlBackend::NowMs() { return SDL_GetTicks64(); }

void SdlBackend::Sleep(uint32_t ms) { SDL_Delay(ms); }

ScreenInfo SdlBackend::Screen() const {
  ScreenInfo info;
  info.width = options_.width;
  info.height = options_.height;
  info.dpi = dpi_;
  info.bits_per_pixel = 32;
  return info;
}

bool SdlBackend::PlatformName(std::u16string& out) const {
  out = options_.platform_name;
  return !out.empty();
}

uint16_t SdlBackend::UiLanguage() const { return SystemUiLanguage(); }

void SdlBackend::HandleKey(WindowSystem& system, const SDL_KeyboardEvent& key) {
  const bool down = key.type == SDL_KEYDOWN;
  // Shift+F1 is help; F1 alone stays the left soft key, which the shell takes first.
  if (key.keysym.sym == SDLK_F1 && (key.keysym.mod & KMOD_SHIFT) != 0) {
    if (down && key.repeat == 0) system.InjectHelp();
    return;
  }
  if (const uint32_t vk = VirtualKey(key.keysym.sym)) system.InjectKey(vk, down, key.repeat != 0);
}

void SdlBackend::HandleWindowEvent(WindowSystem& system, const SDL_Event& event) {
  switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      options_.width = std::max(1, event.window.data1);
      options_.height = std::max(1, event.window.data2);
      if (system.ResizeScreen(options_.width, options_.height))
        system.InjectSettingChange(SETTINGCHANGE_RESET, 0);
      dirty_ = system.Screen().Bounds();
      break;
    case SDL_WINDOWEVENT_EXPOSED: dirty_ = system.Screen().Bounds(); break;
    // Minimising only deactivates: a minimised size would cancel a running dialog.
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_FOCUS_LOST: system.InjectLeave(); break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED: system.InjectReturn(); break;
    case SDL_WINDOWEVENT_CLOSE:
      close_seen_ = true;
      if (!system.InjectClose()) system.PostQuitMessage(0);
      break;
    default: break;
  }
}

void SdlBackend::Handle(WindowSystem& system, const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT) break;
      pen_down_ = true;
      system.InjectPen(WindowSystem::PenAction::kDown, {event.button.x, event.button.y});
      break;
    case SDL_MOUSEMOTION:
      // The pen only moves while it touches the screen.
      if (pen_down_)
        system.InjectPen(WindowSystem::PenAction::kMove, {event.motion.x, event.motion.y});
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT || !pen_down_) break;
      pen_down_ = false;
      system.InjectPen(WindowSystem::PenAction::kUp, {event.button.x, event.button.y});
      break;
    case SDL_MOUSEWHEEL: {
      int32_t x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      const int32_t flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
      uintptr_t keys = HeldKeys();
      int32_t notches = event.wheel.y * flip;
      if (notches == 0 && event.wheel.x != 0) {
        // A sideways wheel is the Shift wheel: turned right scrolls right.
        notches = -event.wheel.x * flip;
        keys |= MK_SHIFT;
      }
      if (notches != 0) system.InjectWheel({x, y}, notches * WHEEL_DELTA, keys);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(system, event.key); break;
    case SDL_TEXTINPUT: {
      std::u16string units;
      const std::string_view text(event.text.text);
      for (size_t i = 0; i < text.size();) {
        const auto taken = AppendUtf8Sequence(text, i, units);
        i += taken ? *taken : 1;
      }
      for (const char16_t unit : units) system.InjectChar(unit);
      break;
    }
    case SDL_WINDOWEVENT: HandleWindowEvent(system, event); break;
    case SDL_QUIT:
      // After the close button SDL says quit as well; alone it is a signal to end.
      if (!close_seen_) system.PostQuitMessage(0);
      close_seen_ = false;
      break;
    default: break;
  }
}

void SdlBackend::PumpDueInput(WindowSystem& system) {
  // While the engine's tasks run the loop never waits: what changed is shown from here (the
  // tasks ask for input between their turns), or it would wait for them to finish. A window
  // still to paint would show half drawn: its paint comes first.
  if (!system.PaintPending()) Flush(system.Screen());
  // Asking whether input waits is cheap when it is asked often.
  const uint64_t now = NowMs();
  if (now == last_pump_ms_) return;
  last_pump_ms_ = now;
  const bool wants_text = system.FocusTakesText();
  if (wants_text != text_input_) {
    text_input_ = wants_text;
    if (wants_text)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Handle(system, event);
  process_.Poll(system);
}

bool SdlBackend::WaitForWork(WindowSystem& system, std::optional<uint64_t> next_timer_ms,
                             std::string_view) {
  WriteSettings();
  const uint64_t frame_wait = Flush(system.Screen());
  if (!script_.empty()) {
    const uint64_t now = NowMs();
    const ScriptStep& step = script_.front();
    if (now - last_step_ms_ >= step.delay_ms) {
      if (step.kind == ScriptStep::Kind::kResize)
        SDL_SetWindowSize(window_, step.to.x, step.to.y);
      else
        DeliverInputStep(system, step);
      script_.pop_front();
      last_step_ms_ = now;
      last_pump_ms_ = UINT64_MAX;
      return true;
    }
    next_timer_ms = std::min(next_timer_ms.value_or(UINT64_MAX), last_step_ms_ + step.delay_ms);
  } else if (idle_hook_ && idle_hook_(system)) {
    return true;
  }
  uint64_t timeout = UINT64_MAX;
  if (next_timer_ms) {
    const uint64_t now = NowMs();
    timeout = *next_timer_ms > now ? *next_timer_ms - now : 0;
  }
  if (frame_wait > 0) timeout = std::min(timeout, frame_wait);
  if (process_.Listening()) timeout = std::min(timeout, kHandOverPollMs);
  SDL_WaitEventTimeout(nullptr, timeout == UINT64_MAX ? -1 : static_cast<int>(timeout));
  last_pump_ms_ = UINT64_MAX;  // whatever woke the wait is taken at once
  return true;
}

bool SdlBackend::AddScript(std::string_view text) {
  std::optional<std::vector<ScriptStep>> steps = ParseScript(text);
  if (!steps) return false;
  for (const ScriptStep& step : *steps) {
    const ScriptStep::Kind kind = step.kind;
    if (kind == ScriptStep::Kind::kShot || kind == ScriptStep::Kind::kCall ||
        kind == ScriptStep::Kind::kPanel)
      return false;
  }
  script_.insert(script_.end(), steps->begin(), steps->end());
  return true;
}

void SdlBackend::Present(const Dib& screen, const Rect& area) {
  dirty_ = Union(dirty_, Intersect(area, screen.Bounds()));
}

uint64_t SdlBackend::Flush(const Dib& screen) {
  dirty_ = Intersect(dirty_, screen.Bounds());
  if (dirty_.IsEmpty() || screen.BitsPerPixel() != 32) return 0;
  const uint64_t now = NowMs();
  if (last_flush_ms_ != 0 && now - last_flush_ms_ < kFrameMs)
    return kFrameMs - (now - last_flush_ms_);
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (target == nullptr) return 0;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(screen.Row(0)), screen.Width(), screen.Height(), 32,
      static_cast<int>(screen.Stride()), SDL_PIXELFORMAT_XRGB8888);
  if (source == nullptr) return 0;
  SDL_Rect rect{dirty_.left, dirty_.top, dirty_.Width(), dirty_.Height()};
  SDL_Rect to = rect;
  SDL_BlitSurface(source, &rect, target, &to);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  dirty_ = {};
  last_flush_ms_ = now;
  return 0;
}

void SdlBackend::SetCursor(Cursor cursor) {
  SDL_Cursor* shape = cursor == Cursor::kWait ? wait_ : arrow_;
  if (shape != nullptr) SDL_SetCursor(shape);
}

void SdlBackend::ListenForHandOver(Hwnd main_window) { process_.Listen(main_window); }

void SdlBackend::ShowTitle(std::u16string_view title) {
  char utf8[256];
  // A title that cannot be written keeps the one shown.
  if (platform::Utf16PathToUtf8(title, utf8, sizeof utf8)) SDL_SetWindowTitle(window_, utf8);
}

void SdlBackend::FillDisplay(bool fill) {
  if (fill == fills_display_ || window_ == nullptr) return;
  if (fill) {
    if (FramedByWindowManager(window_)) {
      // A window manager's own full screen: it covers the display from (0, 0) and gives the
      // frame its exact place back after. Moved by hand, the window would be placed by its
      // frame's corner, the frame's height off the top, lower by as much at every return.
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
      fill_mode_ = FillMode::kWindowManager;
    } else {
      SDL_Rect display{};
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0)
        return;
      SDL_GetWindowPosition(window_, &windowed_x_, &windowed_y_);
      SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
      // Nobody frames or places the window (no window manager, or none yet at the start): a
      // window without a frame over the whole display. The size goes first: placed at the
      // corner before it grows, the window would be kept where it was.
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowSize(window_, display.w, display.h);
      SDL_SetWindowPosition(window_, display.x, display.y);
      fill_mode_ = FillMode::kBorderless;
    }
  } else if (fill_mode_ == FillMode::kWindowManager) {
    SDL_SetWindowFullscreen(window_, 0);
  } else {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
    SDL_SetWindowPosition(window_, windowed_x_, windowed_y_);
  }
  fills_display_ = fill;
}

std::optional<std::string> SdlBackend::LoadSettings() {
  if (options_.settings_path.empty()) return std::nullopt;
  return ReadWholeFile(options_.settings_path);
}

bool SdlBackend::SaveSettings(std::string_view text) {
  // Kept until the loop has nothing to do, so that a turn of many changes writes once.
  unsaved_settings_ = std::string(text);
  return true;
}

void SdlBackend::WriteSettings() {
  if (!unsaved_settings_) return;
  std::string text = std::move(*unsaved_settings_);
  unsaved_settings_.reset();
  if (options_.settings_path.empty() || WriteFileAtomically(options_.settings_path, text)) return;
  // An unwritable folder costs the settings of this run, never the run itself.
  if (!settings_warned_)
    std::fprintf(stderr, "orvex-scryva: the settings cannot be written to %s; they last until "
                 "the program ends\n", options_.settings_path.c_str());
  settings_warned_ = true;
}

}  // namespace scryva::ui
