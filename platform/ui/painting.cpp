// WindowSystem: visible regions, invalidation, painting, window device contexts and the parts
// of the screen that the system draws itself (desktop, borders, scroll bars).
#include <algorithm>

#include "platform/ui/window_records.h"

namespace scryva::ui {

Region WindowSystem::VisibleRegion(const Window& w, bool client_only) const {
  if (!IsShown(w)) return {};
  Region region(client_only ? ScreenClientRect(w) : ScreenWindowRect(w));
  if ((w.style & WS_CLIPCHILDREN) != 0) {
    for (const Hwnd h : w.children) {
      const Window* c = Find(h);
      if (c && IsShown(*c)) region.Subtract(ScreenWindowRect(*c));
    }
  }
  const Window* at = &w;
  for (;;) {
    const Window* parent = at->parent ? Find(at->parent) : nullptr;
    const std::vector<Hwnd>& siblings = parent ? parent->children : top_level_;
    // Top-level windows are always clipped by the ones in front; children when they ask.
    if (!parent || (at->style & WS_CLIPSIBLINGS) != 0) {
      for (const Hwnd h : siblings) {
        if (h == at->hwnd) break;
        const Window* s = Find(h);
        if (s && IsShown(*s)) region.Subtract(ScreenWindowRect(*s));
      }
    }
    if (!parent) break;
    region.IntersectWith(ScreenClientRect(*parent));
    at = parent;
  }
  region.IntersectWith(screen_->Bounds());
  return region;
}

void WindowSystem::PaintDesktop(const Region& area) {
  if (area.IsEmpty()) return;
  const Hdc hdc = gdi_->CreateScreenDC(area, {0, 0});
  gdi_->FillRect(hdc, screen_->Bounds(), gdi_->GetSysColorBrush(COLOR_BACKGROUND));
  gdi_->DeleteDC(hdc);
}

void WindowSystem::ExposeScreenArea(const Rect& area) {
  Region desktop(area);
  for (const Hwnd h : top_level_) {
    const Window* w = Find(h);
    if (w && IsShown(*w)) desktop.Subtract(ScreenWindowRect(*w));
  }
  PaintDesktop(desktop);
  for (const auto& record : windows_) {
    Window* w = record.get();
    if (!w || w->destroyed || w->destroying || !IsShown(*w)) continue;
    const Rect window = ScreenWindowRect(*w);
    if (Intersect(window, area).IsEmpty()) continue;
    PaintNonClient(*w);
    const Rect client = ScreenClientRect(*w);
    const Rect part = Intersect(client, area).Offset(-client.left, -client.top);
    if (!part.IsEmpty()) InvalidateRect(w->hwnd, &part, true);
  }
  backend_.Present(*screen_, area);
}

void WindowSystem::PaintNonClient(Window& w) {
  if (!IsShown(w)) return;
  const bool border = (w.style & WS_BORDER) != 0;
  const bool vbar = (w.style & WS_VSCROLL) != 0 && ScrollBarShown(w.scroll[SB_VERT]);
  const bool hbar = (w.style & WS_HSCROLL) != 0 && ScrollBarShown(w.scroll[SB_HORZ]);
  if (!border && !vbar && !hbar) return;
  Region region = VisibleRegion(w, false);
  region.Subtract(ScreenClientRect(w));
  if (region.IsEmpty()) return;
  const Rect window = ScreenWindowRect(w);
  const Hdc hdc = gdi_->CreateScreenDC(region, {window.left, window.top});
  const Rect client = ClientInWindow(w);
  const Rect whole{0, 0, window.Width(), window.Height()};
  if (border) gdi_->FillRect(hdc, whole, gdi_->GetSysColorBrush(COLOR_WINDOWFRAME));
  const Hgdi track = gdi_->GetSysColorBrush(COLOR_SCROLLBAR);
  const Hgdi thumb = gdi_->GetSysColorBrush(COLOR_GRAYTEXT);
  // A bar: an arrow box at each end, the range as the track between them and the page at the
  // position as the thumb (the same geometry the pen uses).
  const Hgdi arrow_brush = gdi_->GetSysColorBrush(COLOR_BTNFACE);
  const auto draw_bar = [&](const Rect& bar, const ScrollInfo& s, bool vertical) {
    gdi_->FillRect(hdc, bar, track);
    const int64_t length = vertical ? bar.Height() : bar.Width();
    const int64_t arrow = std::min<int64_t>(vertical ? bar.Width() : bar.Height(), length / 2);
    const Rect first = vertical ? RectFromSize(bar.left, bar.top, bar.Width(), arrow)
                                : RectFromSize(bar.left, bar.top, arrow, bar.Height());
    const Rect last = vertical ? RectFromSize(bar.left, bar.bottom - arrow, bar.Width(), arrow)
                               : RectFromSize(bar.right - arrow, bar.top, arrow, bar.Height());
    gdi_->FillRect(hdc, first, arrow_brush);
    gdi_->FillRect(hdc, last, arrow_brush);
    const int64_t range = int64_t{s.max} - s.min + 1;
    if (range <= 1) return;
    const int64_t track_length = std::max<int64_t>(0, length - 2 * arrow);
    const int64_t size = std::min<int64_t>(
        track_length, std::max<int64_t>(6, s.page ? track_length * s.page / range : 6));
    const int64_t span = std::max<int64_t>(1, range - std::max<int64_t>(1, s.page));
    const int64_t start = arrow + (track_length - size) * (int64_t{s.pos} - s.min) / span;
    const Rect knob = vertical
                          ? RectFromSize(bar.left + 2, bar.top + start, bar.Width() - 4, size)
                          : RectFromSize(bar.left + start, bar.top + 2, size, bar.Height() - 4);
    gdi_->FillRect(hdc, knob, thumb);
  };
  if (vbar)
    draw_bar(
        {client.right, client.top, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom},
        w.scroll[SB_VERT], true);
  if (hbar)
    draw_bar(
        {client.left, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL)},
        w.scroll[SB_HORZ], false);
  if (vbar && hbar) {
    gdi_->FillRect(hdc,
                   {client.right, client.bottom, client.right + GetSystemMetrics(SM_CXVSCROLL),
                    client.bottom + GetSystemMetrics(SM_CYHSCROLL)},
                   gdi_->GetSysColorBrush(COLOR_BTNFACE));
  }
  gdi_->DeleteDC(hdc);
  backend_.Present(*screen_, window);
}

bool WindowSystem::InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) {
  Window* w = Lookup(hwnd);
  if (!w) return false;
  const Rect client = ClientInWindow(*w);
  const Rect bounds{0, 0, client.Width(), client.Height()};
  const Rect area = rect ? Intersect(*rect, bounds) : bounds;
  if (area.IsEmpty()) return true;
  w->invalid = Union(w->invalid, area);
  w->erase = w->erase || erase;
  // A parent that paints over its children makes them paint again after it.
  if ((w->style & WS_CLIPCHILDREN) == 0) {
    for (const Hwnd h : w->children) {
      Window* c = Find(h);
      if (!c || !IsShown(*c)) continue;
      const Rect child_client = ScreenClientRect(*c);
      const Rect parent_client = ScreenClientRect(*w);
      const Rect part = Intersect(area.Offset(parent_client.left, parent_client.top), child_client)
                            .Offset(-child_client.left, -child_client.top);
      if (!part.IsEmpty()) InvalidateRect(h, &part, erase);
    }
  }
  return true;
}

bool WindowSystem::ValidateRect(Hwnd hwnd, const Rect* rect) {
  Window* w = Lookup(hwnd);
  if (!w) return false;
  if (!rect) {
    w->invalid = {};
    w->erase = false;
    return true;
  }
  // The invalid area is kept as one rectangle: what remains of it outside `rect`.
  Region left(w->invalid);
  left.Subtract(*rect);
  w->invalid = left.Bounds();
  if (w->invalid.IsEmpty()) w->erase = false;
  return true;
}

bool WindowSystem::GetUpdateRect(Hwnd hwnd, Rect& out) const {
  const Window* w = Find(hwnd);
  if (!w) return false;
  out = w->invalid;
  return !out.IsEmpty();
}

Hwnd WindowSystem::FirstToPaint(const std::vector<Hwnd>& list, Hwnd filter) const {
  // Parents before children, front windows first; hidden windows and all below them wait.
  for (const Hwnd h : list) {
    const Window* w = Find(h);
    if (!w || (w->style & WS_VISIBLE) == 0) continue;
    if (!w->invalid.IsEmpty() && (!filter || h == filter)) return h;
    if (const Hwnd child = FirstToPaint(w->children, filter)) return child;
  }
  return {};
}

bool WindowSystem::TakePaint(QueuedMessage& out, Hwnd filter) {
  const Hwnd h = FirstToPaint(top_level_, filter);
  if (!h) return false;
  out = {h, {WM_PAINT, 0, 0}, backend_.NowMs(), pen_};
  return true;
}

bool WindowSystem::UpdateWindow(Hwnd hwnd) {
  Window* w = Lookup(hwnd);
  if (!w) return false;
  if (!w->invalid.IsEmpty() && IsShown(*w)) {
    QueuedMessage paint{hwnd, {WM_PAINT, 0, 0}, backend_.NowMs(), pen_};
    DispatchMessage(paint);
  }
  return true;
}

Hdc WindowSystem::BeginPaint(Hwnd hwnd, PaintStruct& ps) {
  AssertOnThreadStack();
  ps = {};
  Window* w = Lookup(hwnd);
  if (!w) return {};
  ps.paint = w->invalid;
  const Rect client = ScreenClientRect(*w);
  Region region = VisibleRegion(*w, true);
  region.IntersectWith(w->invalid.Offset(client.left, client.top));
  const bool erase = w->erase;
  w->invalid = {};
  w->erase = false;
  w->painted = true;
  ps.hdc = gdi_->CreateScreenDC(region, {client.left, client.top});
  if (erase && ps.hdc)
    ps.erase = SendMessage(hwnd, WM_ERASEBKGND, static_cast<uintptr_t>(ps.hdc.value)) == 0;
  return ps.hdc;
}

bool WindowSystem::EndPaint(Hwnd hwnd, const PaintStruct& ps) {
  (void)hwnd;
  const bool done = gdi_->DeleteDC(ps.hdc);
  if (done) backend_.Present(*screen_, screen_->Bounds());
  return done;
}

Hdc WindowSystem::GetDC(Hwnd hwnd) {
  AssertOnThreadStack();
  if (!hwnd) return gdi_->CreateScreenDC(Region(screen_->Bounds()), {0, 0});
  Window* w = Lookup(hwnd);
  if (!w) return {};
  const Rect client = ScreenClientRect(*w);
  return gdi_->CreateScreenDC(VisibleRegion(*w, true), {client.left, client.top});
}

bool WindowSystem::ReleaseDC(Hwnd hwnd, Hdc hdc) {
  (void)hwnd;
  const bool done = gdi_->DeleteDC(hdc);
  if (done) backend_.Present(*screen_, screen_->Bounds());
  return done;
}

bool WindowSystem::ScrollWindow(Hwnd hwnd, int32_t dx, int32_t dy, const Rect* scroll) {
  Rect client;
  if (!GetClientRect(hwnd, client)) return false;
  const Hdc hdc = GetDC(hwnd);
  Rect update;
  gdi_->ScrollDC(hdc, dx, dy, scroll ? scroll : &client, &client, &update);
  ReleaseDC(hwnd, hdc);
  if (!update.IsEmpty()) InvalidateRect(hwnd, &update, true);
  return true;
}

bool WindowSystem::ResizeScreen(int32_t width, int32_t height) {
  std::unique_ptr<Dib> next = Dib::Create(screen_->BitsPerPixel(), width, height, true);
  if (!next) return false;
  screen_ = std::move(next);
  gdi_->SetScreen(*screen_);
  ExposeScreenArea(screen_->Bounds());
  return true;
}

}  // namespace scryva::ui
