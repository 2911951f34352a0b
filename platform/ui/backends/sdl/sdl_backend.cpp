#include "platform/ui/backends/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>

#include "platform/ui/dib.h"
#include "platform/ui/registry.h"
#include "platform/ui/system_language.h"
#include "platform/ui/window_system.h"

namespace scryva::ui {
namespace {

// While a hand-over can come, a wait looks for it this often.
inline constexpr uint64_t kHandOverPollMs = 100;

// The device's key for a desktop key; 0 for keys the device does not have.
uint32_t VirtualKey(SDL_Keycode key) {
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>('0' + (key - SDLK_0));
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>('A' + (key - SDLK_a));
  switch (key) {
    case SDLK_ESCAPE: return VK_ESCAPE;  // Back
    case SDLK_F1: return VK_F1;
    case SDLK_F2: return VK_F2;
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
    default: return 0;
  }
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Create(SdlOptions options, std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    error = SDL_GetError();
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
  backend->arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  backend->wait_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  return backend;
}

SdlBackend::~SdlBackend() {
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
  info.dpi = options_.dpi;
  info.bits_per_pixel = 32;
  return info;
}

bool SdlBackend::PlatformName(std::u16string& out) const {
  out = options_.platform_name;
  return !out.empty();
}

uint16_t SdlBackend::UiLanguage() const { return SystemUiLanguage(); }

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
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (const uint32_t key = VirtualKey(event.key.keysym.sym))
        system.InjectKey(key, event.type == SDL_KEYDOWN, event.key.repeat != 0);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          options_.width = std::max(1, event.window.data1);
          options_.height = std::max(1, event.window.data2);
          system.ResizeScreen(options_.width, options_.height);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          if (screen_ != nullptr) dirty_ = screen_->Bounds();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST: system.InjectLeave(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: system.InjectReturn(); break;
        default: break;
      }
      break;
    case SDL_QUIT:
      // Closing the desktop window is the program's Exit.
      if (main_window_ && system.IsWindow(main_window_))
        system.PostMessage(main_window_, WM_CLOSE);
      else
        system.PostQuitMessage(0);
      break;
    default:
      break;
  }
}

void SdlBackend::PumpDueInput(WindowSystem& system) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Handle(system, event);
  process_.Poll(system);
}

bool SdlBackend::WaitForWork(WindowSystem& system, std::optional<uint64_t> next_timer_ms,
                             std::string_view) {
  Flush();
  if (idle_hook_ && idle_hook_(system)) return true;
  int timeout = -1;
  if (next_timer_ms) {
    const uint64_t now = NowMs();
    timeout = static_cast<int>(std::min<uint64_t>(*next_timer_ms > now ? *next_timer_ms - now : 0,
                                                  INT32_MAX));
  }
  if (process_.Listening() && (timeout < 0 || static_cast<uint64_t>(timeout) > kHandOverPollMs))
    timeout = static_cast<int>(kHandOverPollMs);
  SDL_WaitEventTimeout(nullptr, timeout);
  return true;
}

void SdlBackend::Present(const Dib& screen, const Rect& area) {
  screen_ = &screen;
  dirty_ = Union(dirty_, Intersect(area, screen.Bounds()));
}

void SdlBackend::Flush() {
  if (screen_ == nullptr || dirty_.IsEmpty() || screen_->BitsPerPixel() != 32) return;
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (target == nullptr) return;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(screen_->Row(0)), screen_->Width(), screen_->Height(), 32,
      static_cast<int>(screen_->Stride()), SDL_PIXELFORMAT_XRGB8888);
  if (source == nullptr) return;
  SDL_Rect rect{dirty_.left, dirty_.top, dirty_.Width(), dirty_.Height()};
  SDL_Rect to = rect;
  SDL_BlitSurface(source, &rect, target, &to);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  dirty_ = {};
}

void SdlBackend::SetCursor(Cursor cursor) {
  SDL_Cursor* shape = cursor == Cursor::kWait ? wait_ : arrow_;
  if (shape != nullptr) SDL_SetCursor(shape);
}

void SdlBackend::ListenForHandOver(Hwnd main_window) {
  main_window_ = main_window;
  process_.Listen(main_window);
}

std::optional<std::string> SdlBackend::LoadSettings() {
  if (options_.settings_path.empty()) return std::nullopt;
  return ReadWholeFile(options_.settings_path);
}

bool SdlBackend::SaveSettings(std::string_view text) {
  if (options_.settings_path.empty()) return true;
  return WriteFileAtomically(options_.settings_path, text);
}

}  // namespace scryva::ui
