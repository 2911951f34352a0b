// A trackbar: a thumb on a channel between a minimum and a maximum, moved by keys and pen.
// The thumb moves first, then the parent hears WM_HSCROLL (WM_VSCROLL when vertical) with the
// code of the move and, lParam, the trackbar.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/ui/controls/control_support.h"
#include "platform/ui/controls/controls.h"

namespace scryva::ui {

namespace {

struct TrackbarState final : ControlState {
  int32_t min = 0;
  int32_t max = 100;
  int32_t pos = 0;
  int32_t tick_frequency = 1;
  int32_t line = 1;
  int32_t page = 20;
  bool page_set = false;  // a page size that was asked for no longer follows the range
  Hwnd left_buddy;
  Hwnd right_buddy;
  bool dragging = false;
  bool paging = false;
  bool placing = false;     // moving the buddies: their moves must not move them again
  int32_t grab_offset = 0;  // pen to thumb centre when the drag began
};

TrackbarState& TrackbarStateOf(WindowSystem& system, Hwnd hwnd) {
  if (auto* state = dynamic_cast<TrackbarState*>(system.GetControlState(hwnd))) return *state;
  auto fresh = std::make_unique<TrackbarState>();
  TrackbarState& ref = *fresh;
  system.SetControlState(hwnd, std::move(fresh));
  return ref;
}

bool IsVertical(WindowSystem& system, Hwnd hwnd) { return (system.GetStyle(hwnd) & TBS_VERT) != 0; }

// A range whose maximum lies below its minimum holds the one position at the minimum, so a
// position read back always lies in the range. Until a page size is asked for, a page is a
// fifth of the range: a tap beside the thumb then moves it a step, not to an end.
void SetRange(TrackbarState& state, int32_t min, int32_t max) {
  state.min = min;
  state.max = std::max(min, max);
  state.pos = std::clamp(state.pos, state.min, state.max);
  if (!state.page_set) {
    state.page = static_cast<int32_t>(
        std::clamp<int64_t>((int64_t{state.max} - state.min) / 5, 1, INT32_MAX));
  }
}

// Along the channel: where the thumb's centre may go.
struct Channel {
  int32_t start = 0;
  int32_t length = 0;
  int32_t across = 0;  // the channel's centre line across it
  int32_t half_thumb = 0;
};

Channel ChannelOf(WindowSystem& system, Hwnd hwnd) {
  Rect client;
  system.GetClientRect(hwnd, client);
  const bool vertical = IsVertical(system, hwnd);
  const int32_t along = vertical ? client.Height() : client.Width();
  const int32_t across = vertical ? client.Width() : client.Height();
  Channel c;
  c.half_thumb = Scaled(system, 6);
  c.start = c.half_thumb + Scaled(system, 2);
  c.length = std::max(1, along - 2 * c.start);
  c.across = across / 2;
  return c;
}

int32_t CentreOf(const TrackbarState& state, const Channel& c) {
  const int64_t span = int64_t{state.max} - state.min;
  if (span <= 0) return c.start;
  return c.start + static_cast<int32_t>((int64_t{state.pos} - state.min) * c.length / span);
}

int32_t PositionAt(const TrackbarState& state, const Channel& c, int32_t centre) {
  const int64_t span = int64_t{state.max} - state.min;
  if (span <= 0) return state.min;
  const int64_t offset = std::clamp<int64_t>(centre - c.start, 0, c.length);
  return static_cast<int32_t>(state.min + (offset * span + c.length / 2) / c.length);
}

void NotifyTrackbarParent(WindowSystem& system, Hwnd hwnd, uint32_t code, int32_t pos) {
  const Hwnd parent = system.GetParent(hwnd);
  if (!parent) return;
  const bool carries_pos = code == TB_THUMBPOSITION || code == TB_THUMBTRACK;
  system.SendMessage(parent, IsVertical(system, hwnd) ? WM_VSCROLL : WM_HSCROLL,
                     MakeWParam(code, carries_pos ? static_cast<uint32_t>(pos) : 0),
                     HwndParam(hwnd));
}

void MoveTo(WindowSystem& system, Hwnd hwnd, TrackbarState& state, int64_t pos) {
  const int32_t clamped = static_cast<int32_t>(std::clamp<int64_t>(pos, state.min, state.max));
  if (clamped == state.pos) return;
  state.pos = clamped;
  system.InvalidateRect(hwnd, nullptr, false);
}

// Buddies sit at the trackbar's ends, centred across it.
// Two trackbars that are each other's buddies would move each other for ever: a trackbar
// moving its buddies ignores the moves that come back to it.
void PlaceBuddies(WindowSystem& system, Hwnd hwnd, TrackbarState& state) {
  Rect mine;
  if (state.placing || !system.GetWindowRect(hwnd, mine)) return;
  state.placing = true;
  struct Done {
    TrackbarState& state;
    ~Done() { state.placing = false; }
  } done{state};
  const Hwnd parent = system.GetParent(hwnd);
  const Point at =
      parent ? system.ScreenToClient(parent, {mine.left, mine.top}) : Point{mine.left, mine.top};
  const Rect local{at.x, at.y, at.x + mine.Width(), at.y + mine.Height()};
  for (const Hwnd buddy : {state.left_buddy, state.right_buddy}) {
    Rect theirs;
    if (!buddy || !system.GetWindowRect(buddy, theirs)) continue;
    const int32_t w = theirs.Width();
    const int32_t h = theirs.Height();
    const bool left = buddy == state.left_buddy;
    if (IsVertical(system, hwnd)) {
      const int32_t x = local.left + (local.Width() - w) / 2;
      const int32_t y = left ? local.top - h : local.bottom;
      system.MoveWindow(buddy, {x, y, x + w, y + h});
    } else {
      const int32_t x = left ? local.left - w : local.right;
      const int32_t y = local.top + (local.Height() - h) / 2;
      system.MoveWindow(buddy, {x, y, x + w, y + h});
    }
  }
}

void PaintTrackbar(WindowSystem& system, Hwnd hwnd, const TrackbarState& state) {
  Gdi& gdi = system.Graphics();
  PaintStruct ps;
  const Hdc dc = system.BeginPaint(hwnd, ps);
  Rect client;
  system.GetClientRect(hwnd, client);
  const bool vertical = IsVertical(system, hwnd);
  const bool enabled = IsEnabled(system, hwnd);
  const bool focused = system.GetFocus() == hwnd;
  const Channel c = ChannelOf(system, hwnd);
  const int32_t one = Scaled(system, 1);
  const auto box = [&](int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    return vertical ? Rect{b0, a0, b1, a1} : Rect{a0, b0, a1, b1};
  };
  FillColor(gdi, dc, client, kWindowColor);
  FillColor(gdi, dc, box(c.start, c.start + c.length, c.across - 2 * one, c.across + 2 * one),
            enabled ? kFrameColor : kDisabledColor);
  if (!(system.GetStyle(hwnd) & TBS_NOTICKS) && state.tick_frequency > 0) {
    const int64_t span = int64_t{state.max} - state.min;
    // Ticks closer than two pixels would only grey the channel's side.
    const int64_t step = std::max<int64_t>(state.tick_frequency, span * 2 / std::max(1, c.length));
    for (int64_t v = 0; v <= span; v += step) {
      const int32_t at = span ? c.start + static_cast<int32_t>(v * c.length / span) : c.start;
      FillColor(gdi, dc, box(at, at + one, c.across + 8 * one, c.across + 11 * one), kFrameColor);
    }
  }
  const int32_t centre = CentreOf(state, c);
  const Rect thumb = box(centre - c.half_thumb, centre + c.half_thumb + one, c.across - 7 * one,
                         c.across + 7 * one);
  FillColor(gdi, dc, thumb, !enabled ? kFaceColor : state.dragging ? kPressedColor : kFaceColor);
  FrameColor(gdi, dc, thumb, !enabled ? kDisabledColor : focused ? kFocusColor : kFrameColor);
  if (focused) {
    FrameColor(gdi, dc, {thumb.left + one, thumb.top + one, thumb.right - one, thumb.bottom - one},
               kFocusColor);
  }
  system.EndPaint(hwnd, ps);
}

int32_t AlongOf(WindowSystem& system, Hwnd hwnd, intptr_t lParam) {
  const Point p = PointFromParam(lParam);
  return IsVertical(system, hwnd) ? p.y : p.x;
}

}  // namespace

intptr_t TrackbarProc(WindowSystem& system, Hwnd hwnd, const Msg& msg) {
  TrackbarState& state = TrackbarStateOf(system, hwnd);
  switch (msg.id) {
    case WM_PAINT:
      PaintTrackbar(system, hwnd, state);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      system.InvalidateRect(hwnd, nullptr, false);
      return 0;
    case TBM_GETPOS:
      return state.pos;
    case TBM_GETRANGEMIN:
      return state.min;
    case TBM_GETRANGEMAX:
      return state.max;
    case TBM_SETPOS:
      MoveTo(system, hwnd, state, static_cast<int32_t>(msg.lParam));
      return 0;
    case TBM_SETRANGE:
      // Two signed 16-bit halves, as the handheld packs them.
      SetRange(state, static_cast<int16_t>(msg.lParam & 0xFFFF),
               static_cast<int16_t>((msg.lParam >> 16) & 0xFFFF));
      system.InvalidateRect(hwnd, nullptr, false);
      return 0;
    case TBM_SETRANGEMIN:
      SetRange(state, static_cast<int32_t>(msg.lParam),
               std::max(state.max, static_cast<int32_t>(msg.lParam)));
      system.InvalidateRect(hwnd, nullptr, false);
      return 0;
    case TBM_SETRANGEMAX:
      SetRange(state, state.min, static_cast<int32_t>(msg.lParam));
      system.InvalidateRect(hwnd, nullptr, false);
      return 0;
    case TBM_SETTICFREQ:
      state.tick_frequency = std::max<int32_t>(1, static_cast<int32_t>(msg.wParam));
      system.InvalidateRect(hwnd, nullptr, false);
      return 0;
    case TBM_SETLINESIZE: {
      const int32_t old = state.line;
      state.line = std::max<int32_t>(1, static_cast<int32_t>(msg.lParam));
      return old;
    }
    case TBM_GETLINESIZE:
      return state.line;
    case TBM_SETPAGESIZE: {
      const int32_t old = state.page;
      state.page = std::max<int32_t>(1, static_cast<int32_t>(msg.lParam));
      state.page_set = true;
      return old;
    }
    case TBM_GETPAGESIZE:
      return state.page;
    case TBM_SETBUDDY: {
      Hwnd& slot = msg.wParam ? state.left_buddy : state.right_buddy;
      const Hwnd old = slot;
      const Hwnd buddy = HwndFromParam(msg.lParam);
      slot = buddy != hwnd && system.IsWindow(buddy) ? buddy : Hwnd{};
      PlaceBuddies(system, hwnd, state);
      return HwndParam(old);
    }
    case TBM_GETBUDDY:
      return HwndParam(msg.wParam ? state.left_buddy : state.right_buddy);
    case WM_SIZE:
    case WM_MOVE:
      PlaceBuddies(system, hwnd, state);
      return system.DefWindowProc(hwnd, msg);
    case WM_KEYDOWN: {
      if (!IsEnabled(system, hwnd)) return 0;
      int64_t target = state.pos;
      uint32_t code = 0;
      switch (msg.wParam) {
        case VK_LEFT:
        case VK_UP:
          target -= state.line, code = TB_LINEUP;
          break;
        case VK_RIGHT:
        case VK_DOWN:
          target += state.line, code = TB_LINEDOWN;
          break;
        case VK_PRIOR:
          target -= state.page, code = TB_PAGEUP;
          break;
        case VK_NEXT:
          target += state.page, code = TB_PAGEDOWN;
          break;
        case VK_HOME:
          target = state.min, code = TB_TOP;
          break;
        case VK_END:
          target = state.max, code = TB_BOTTOM;
          break;
        default:
          return system.DefWindowProc(hwnd, msg);
      }
      MoveTo(system, hwnd, state, target);
      NotifyTrackbarParent(system, hwnd, code, state.pos);
      return 0;
    }
    case WM_KEYUP:
      switch (msg.wParam) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
          if (IsEnabled(system, hwnd)) NotifyTrackbarParent(system, hwnd, TB_ENDTRACK, state.pos);
          return 0;
        default:
          return system.DefWindowProc(hwnd, msg);
      }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsEnabled(system, hwnd)) return 0;
      system.SetFocus(hwnd);
      if (!system.IsWindow(hwnd)) return 0;
      system.SetCapture(hwnd);
      const Channel c = ChannelOf(system, hwnd);
      const int32_t at = AlongOf(system, hwnd, msg.lParam);
      const int32_t centre = CentreOf(state, c);
      if (at >= centre - c.half_thumb && at <= centre + c.half_thumb) {
        state.dragging = true;
        state.grab_offset = at - centre;
        system.InvalidateRect(hwnd, nullptr, false);
        return 0;
      }
      // A tap beside the thumb pages toward the pen.
      state.paging = true;
      const bool up = at < centre;
      MoveTo(system, hwnd, state, int64_t{state.pos} + (up ? -state.page : state.page));
      NotifyTrackbarParent(system, hwnd, up ? TB_PAGEUP : TB_PAGEDOWN, state.pos);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!state.dragging) return 0;
      const Channel c = ChannelOf(system, hwnd);
      const int32_t pos =
          PositionAt(state, c, AlongOf(system, hwnd, msg.lParam) - state.grab_offset);
      if (pos == state.pos) return 0;
      MoveTo(system, hwnd, state, pos);
      NotifyTrackbarParent(system, hwnd, TB_THUMBTRACK, state.pos);
      return 0;
    }
    case WM_LBUTTONUP: {
      const bool dragged = state.dragging;
      if (!dragged && !state.paging) return 0;
      state.dragging = state.paging = false;
      system.InvalidateRect(hwnd, nullptr, false);
      if (system.GetCapture() == hwnd) system.ReleaseCapture();
      if (dragged) {
        NotifyTrackbarParent(system, hwnd, TB_THUMBPOSITION, state.pos);
        if (!system.IsWindow(hwnd)) return 0;
      }
      NotifyTrackbarParent(system, hwnd, TB_ENDTRACK, state.pos);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (state.dragging || state.paging) {
        state.dragging = state.paging = false;
        system.InvalidateRect(hwnd, nullptr, false);
      }
      return 0;
    default:
      return system.DefWindowProc(hwnd, msg);
  }
}

}  // namespace scryva::ui
