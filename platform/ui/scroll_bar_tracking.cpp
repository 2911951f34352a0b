// The pen on a window's own scroll bars. The bar never moves itself: it tells the window with
// WM_VSCROLL or WM_HSCROLL and the window sets the new position. Arrows (0, 1) and the track
// beside the thumb (2, 3) repeat while held; a thumb drag sends 5 with the track position and
// 4 when let go; every release ends with 8.
#include <algorithm>

#include "platform/ui/window_records.h"

namespace scryva::ui {

namespace {

constexpr uintptr_t kRepeatTimer = 0x7FFEFFF0;
constexpr uint32_t kRepeatMs = 100;
constexpr uint32_t kThumb = 5;

struct BarGeometry {
  Rect bar;            // client coordinates
  int32_t length = 0;  // along the bar
  int32_t arrow = 0;
  int32_t thumb_start = 0;  // from the bar's start
  int32_t thumb_size = 0;
};

int32_t Along(const Point& p, int bar) { return bar == SB_VERT ? p.y : p.x; }

}  // namespace

bool WindowSystem::TrackScrollBar(Window& w, const Msg& msg) {
  const Rect client = ClientInWindow(w);
  const int32_t size = GetSystemMetrics(SM_CXVSCROLL);
  const auto geometry = [&](int bar) {
    BarGeometry g;
    const int32_t width = client.Width(), height = client.Height();
    g.bar = bar == SB_VERT ? Rect{width, 0, width + size, height}
                           : Rect{0, height, width, height + size};
    g.length = bar == SB_VERT ? height : width;
    g.arrow = std::min(size, g.length / 2);
    const ScrollInfo& s = w.scroll[bar];
    const int64_t range = int64_t{s.max} - s.min + 1;
    const int64_t track = std::max<int64_t>(0, g.length - 2 * g.arrow);
    g.thumb_size = static_cast<int32_t>(
        std::min<int64_t>(track, std::max<int64_t>(6, s.page ? track * s.page / range : 6)));
    const int64_t span = std::max<int64_t>(1, range - std::max<int64_t>(1, s.page));
    g.thumb_start =
        g.arrow + static_cast<int32_t>((track - g.thumb_size) * (int64_t{s.pos} - s.min) / span);
    return g;
  };
  const uint32_t scroll_message = [&] {
    return w.tracked_bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
  }();
  const Hwnd hwnd = w.hwnd;
  switch (msg.id) {
    case WM_LBUTTONDOWN: {
      const Point p = PointFromParam(msg.lParam);
      for (const int bar : {SB_VERT, SB_HORZ}) {
        const uint32_t style_bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
        if (!(w.style & style_bit) || !ScrollBarShown(w.scroll[bar])) continue;
        const BarGeometry g = geometry(bar);
        if (!g.bar.Contains(p)) continue;
        const int32_t at = Along(p, bar);
        uint32_t part = at < g.arrow                         ? 0u
                        : at >= g.length - g.arrow           ? 1u
                        : at < g.thumb_start                 ? 2u
                        : at >= g.thumb_start + g.thumb_size ? 3u
                                                             : kThumb;
        w.tracked_bar = bar;
        w.tracked_part = part;
        w.thumb_grab = at - g.thumb_start;
        w.scroll[bar].track_pos = w.scroll[bar].pos;
        SetCapture(hwnd);
        if (part != kThumb) {
          SetTimer(hwnd, kRepeatTimer, kRepeatMs, RepeatScroll);
          SendMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, part, 0);
        }
        return true;
      }
      return false;
    }
    case WM_MOUSEMOVE: {
      if (w.tracked_bar < 0 || w.tracked_part != kThumb) return w.tracked_bar >= 0;
      const BarGeometry g = geometry(w.tracked_bar);
      ScrollInfo& s = w.scroll[w.tracked_bar];
      const int64_t track = std::max<int64_t>(1, g.length - 2 * g.arrow - g.thumb_size);
      const int64_t offset = std::clamp<int64_t>(
          Along(PointFromParam(msg.lParam), w.tracked_bar) - w.thumb_grab - g.arrow, 0, track);
      const int64_t page_rest = s.page > 0 ? int64_t{s.page} - 1 : 0;
      const int64_t largest = std::max<int64_t>(s.min, int64_t{s.max} - page_rest);
      const auto pos =
          static_cast<int32_t>(s.min + (offset * (largest - s.min) + track / 2) / track);
      if (pos == s.track_pos) return true;
      s.track_pos = pos;
      SendMessage(hwnd, scroll_message, MakeWParam(kThumb, static_cast<uint32_t>(pos)), 0);
      return true;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      if (w.tracked_bar < 0) return false;
      const uint32_t part = w.tracked_part;
      const int32_t track_pos = w.scroll[w.tracked_bar].track_pos;
      w.tracked_bar = -1;
      KillTimer(hwnd, kRepeatTimer);
      if (msg.id == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
      if (part == kThumb)
        SendMessage(hwnd, scroll_message, MakeWParam(4, static_cast<uint32_t>(track_pos)), 0);
      if (IsWindow(hwnd)) SendMessage(hwnd, scroll_message, 8, 0);
      return true;
    }
    default:
      return false;
  }
}

bool WindowSystem::ScrollBarHeld(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w && w->tracked_bar >= 0;
}

void WindowSystem::RepeatScroll(WindowSystem& system, Hwnd hwnd, uintptr_t, uint64_t) {
  Window* w = system.Find(hwnd);
  if (!w || w->tracked_bar < 0 || w->tracked_part == kThumb || !system.pen_down_) {
    system.KillTimer(hwnd, kRepeatTimer);
    return;
  }
  system.SendMessage(hwnd, w->tracked_bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, w->tracked_part, 0);
}

}  // namespace scryva::ui
