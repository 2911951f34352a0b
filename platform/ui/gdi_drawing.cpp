// Gdi: fills, block and stretched copies, scrolling, DIB bits, lines and single pixels.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/gdi_records.h"

namespace scryva::ui {
namespace {

size_t BytesPerPixel(const Dib& dib) {
  return static_cast<size_t>(dib.BitsPerPixel() / 8);
}

// The pixel's bytes in the bitmap's own format for a colour.
void EncodePixel(const Dib& dib, ColorRef c, uint8_t out[4]) {
  switch (dib.BitsPerPixel()) {
    case 16: {
      const uint16_t v = PackRgb565(c);
      std::memcpy(out, &v, 2);
      break;
    }
    default:
      out[0] = BlueOf(c);
      out[1] = GreenOf(c);
      out[2] = RedOf(c);
      out[3] = 0;
      break;
  }
}

void FillSpan(Dib& dib, int32_t y, int32_t left, int32_t right, ColorRef color) {
  uint8_t encoded[4];
  EncodePixel(dib, color, encoded);
  const size_t bpp = BytesPerPixel(dib);
  if (right <= left) return;
  uint8_t* p = dib.Row(y) + bpp * static_cast<size_t>(left);
  const size_t total = bpp * static_cast<size_t>(right - left);
  // One pixel, then the filled part copied onto what follows, doubling each time.
  std::memcpy(p, encoded, bpp);
  for (size_t done = bpp; done < total;) {
    const size_t n = std::min(done, total - done);
    std::memcpy(p + done, p, n);
    done += n;
  }
}

void InvertSpan(Dib& dib, int32_t y, int32_t left, int32_t right) {
  const size_t bpp = BytesPerPixel(dib);
  uint8_t* p = dib.Row(y) + bpp * static_cast<size_t>(left);
  const size_t bytes = bpp * static_cast<size_t>(right - left);
  for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(~p[i]);
  if (dib.BitsPerPixel() == 32) {
    for (size_t i = 3; i < bytes; i += 4) p[i] = 0;
  }
}

// Copies `dest` (inside dest's bounds) from `source` at (sx, sy) (inside its bounds), with
// SRCCOPY or SRCINVERT. Bitmaps of one format copy their bytes; others go through colours.
void CopyArea(Dib& dest, const Rect& area, const Dib& source, int32_t sx, int32_t sy,
              uint32_t rop) {
  const int32_t width = area.Width();
  if (dest.BitsPerPixel() == source.BitsPerPixel()) {
    const size_t bpp = BytesPerPixel(dest);
    const size_t bytes = bpp * static_cast<size_t>(width);
    for (int32_t row = 0; row < area.Height(); ++row) {
      uint8_t* d = dest.Row(area.top + row) + bpp * static_cast<size_t>(area.left);
      const uint8_t* s = source.Row(sy + row) + bpp * static_cast<size_t>(sx);
      if (rop == SRCCOPY) {
        std::memmove(d, s, bytes);
      } else {
        for (size_t i = 0; i < bytes; ++i) d[i] = static_cast<uint8_t>(d[i] ^ s[i]);
      }
    }
    return;
  }
  uint8_t encoded[4];
  const size_t bpp = BytesPerPixel(dest);
  for (int32_t row = 0; row < area.Height(); ++row) {
    uint8_t* d = dest.Row(area.top + row) + bpp * static_cast<size_t>(area.left);
    for (int32_t col = 0; col < width; ++col, d += bpp) {
      EncodePixel(dest, source.GetPixel(sx + col, sy + row), encoded);
      if (rop == SRCCOPY) {
        std::memcpy(d, encoded, bpp);
      } else {
        for (size_t i = 0; i < bpp; ++i) d[i] = static_cast<uint8_t>(d[i] ^ encoded[i]);
      }
    }
  }
}

// A copy of part of a bitmap, so that a copy within one bitmap reads the old pixels.
std::unique_ptr<Dib> Snapshot(const Dib& source, const Rect& area) {
  std::unique_ptr<Dib> copy = Dib::Create(source.BitsPerPixel(), area.Width(), area.Height(), true);
  if (copy) CopyArea(*copy, copy->Bounds(), source, area.left, area.top, SRCCOPY);
  return copy;
}

bool IsDrawnRop(uint32_t rop) {
  return rop == SRCCOPY || rop == SRCINVERT || rop == PATCOPY || rop == DSTINVERT;
}

}  // namespace

bool Gdi::FillRect(Hdc hdc, const Rect& rect, Hgdi brush) {
  Context* dc = FindContext(hdc);
  Object* b = FindObject(brush);
  if (!dc || !b || b->kind != GdiKind::kBrush) return false;
  Dib* dib = Target(*dc);
  if (!dib) return false;
  const Rect device = rect.Offset(dc->origin.x, dc->origin.y);
  const Region region_of_dc = Clip(*dc);
  for (const Rect& clip : region_of_dc.Rects()) {
    const Rect r = Intersect(Intersect(device, clip), dib->Bounds());
    for (int32_t y = r.top; y < r.bottom; ++y) FillSpan(*dib, y, r.left, r.right, b->color);
  }
  return true;
}

bool Gdi::PatBlt(Hdc hdc, const Rect& rect, uint32_t rop) {
  Context* dc = FindContext(hdc);
  if (!dc) return false;
  if (rop == PATCOPY)
    return FillRect(hdc, rect, dc->brush ? dc->brush : GetSysColorBrush(COLOR_WINDOW));
  if (rop != DSTINVERT) return false;
  Dib* dib = Target(*dc);
  if (!dib) return false;
  const Rect device = rect.Offset(dc->origin.x, dc->origin.y);
  const Region region_of_dc = Clip(*dc);
  for (const Rect& clip : region_of_dc.Rects()) {
    const Rect r = Intersect(Intersect(device, clip), dib->Bounds());
    for (int32_t y = r.top; y < r.bottom; ++y) InvertSpan(*dib, y, r.left, r.right);
  }
  return true;
}

bool Gdi::BitBlt(Hdc dest, int32_t x, int32_t y, int32_t width, int32_t height, Hdc source,
                 int32_t source_x, int32_t source_y, uint32_t rop) {
  if (!IsDrawnRop(rop)) return false;
  if (rop == PATCOPY || rop == DSTINVERT) {
    return PatBlt(dest, RectFromSize(x, y, width, height), rop);
  }
  Context* d = FindContext(dest);
  Context* s = FindContext(source);
  if (!d || !s) return false;
  Dib* to = Target(*d);
  Dib* from = Target(*s);
  if (!to || !from) return false;
  if (width <= 0 || height <= 0) return true;
  // Everything in device coordinates; (ox, oy) takes a destination pixel to its source.
  const Rect device =
      RectFromSize(int64_t{x} + d->origin.x, int64_t{y} + d->origin.y, width, height);
  const int64_t ox = int64_t{source_x} + s->origin.x - device.left;
  const int64_t oy = int64_t{source_y} + s->origin.y - device.top;
  const Rect source_bounds = from->Bounds();
  const Rect readable = RectFromSize(source_bounds.left - ox, source_bounds.top - oy,
                                     source_bounds.Width(), source_bounds.Height());
  const Rect wanted = Intersect(Intersect(device, readable), to->Bounds());
  if (wanted.IsEmpty()) return true;
  std::unique_ptr<Dib> snapshot;
  const Dib* read = from;
  int64_t rx = ox, ry = oy;
  if (from == to) {
    const Rect source_area = wanted.Offset(static_cast<int32_t>(ox), static_cast<int32_t>(oy));
    snapshot = Snapshot(*from, source_area);
    if (!snapshot) return false;
    read = snapshot.get();
    rx = -int64_t{wanted.left};
    ry = -int64_t{wanted.top};
  }
  const Region region_of_d = Clip(*d);
  for (const Rect& clip : region_of_d.Rects()) {
    const Rect r = Intersect(wanted, clip);
    if (r.IsEmpty()) continue;
    CopyArea(*to, r, *read, static_cast<int32_t>(r.left + rx), static_cast<int32_t>(r.top + ry),
             rop);
  }
  return true;
}

bool Gdi::StretchBlt(Hdc dest, int32_t x, int32_t y, int32_t width, int32_t height, Hdc source,
                     int32_t source_x, int32_t source_y, int32_t source_width,
                     int32_t source_height, uint32_t rop) {
  if (rop != SRCCOPY && rop != SRCINVERT) return false;
  Context* d = FindContext(dest);
  Context* s = FindContext(source);
  if (!d || !s) return false;
  Dib* to = Target(*d);
  Dib* from = Target(*s);
  if (!to || !from) return false;
  if (width == 0 || height == 0 || source_width == 0 || source_height == 0) return true;
  // Normalise negative sizes into mirroring.
  int64_t dx = x, dy = y, dw = width, dh = height, sx = source_x, sy = source_y, sw = source_width,
          sh = source_height;
  bool mirror_x = false, mirror_y = false;
  if (dw < 0) {
    dx += dw;
    dw = -dw;
    mirror_x = !mirror_x;
  }
  if (dh < 0) {
    dy += dh;
    dh = -dh;
    mirror_y = !mirror_y;
  }
  if (sw < 0) {
    sx += sw;
    sw = -sw;
    mirror_x = !mirror_x;
  }
  if (sh < 0) {
    sy += sh;
    sh = -sh;
    mirror_y = !mirror_y;
  }
  const Rect device = RectFromSize(dx + d->origin.x, dy + d->origin.y, dw, dh);
  const int64_t source_left = sx + s->origin.x, source_top = sy + s->origin.y;
  std::unique_ptr<Dib> snapshot;
  const Dib* read = from;
  if (from == to) {
    snapshot = Dib::Create(from->BitsPerPixel(), from->Width(), from->Height(), true);
    if (!snapshot) return false;
    CopyArea(*snapshot, snapshot->Bounds(), *from, 0, 0, SRCCOPY);
    read = snapshot.get();
  }
  const Rect readable = read->Bounds();
  const int64_t device_left = dx + d->origin.x, device_top = dy + d->origin.y;
  uint8_t encoded[4];
  const size_t bpp = BytesPerPixel(*to);
  const bool same_format = read->BitsPerPixel() == to->BitsPerPixel();
  std::vector<int64_t> columns;
  const Region region_of_d = Clip(*d);
  for (const Rect& clip : region_of_d.Rects()) {
    const Rect r = Intersect(Intersect(device, clip), to->Bounds());
    if (r.IsEmpty()) continue;
    // The source column of each destination column's centre, once per rectangle.
    columns.resize(static_cast<size_t>(r.Width()));
    for (int32_t px = r.left; px < r.right; ++px) {
      int64_t i = ((2 * (px - device_left) + 1) * sw) / (2 * dw);
      if (mirror_x) i = sw - 1 - i;
      columns[static_cast<size_t>(px - r.left)] = source_left + i;
    }
    for (int32_t py = r.top; py < r.bottom; ++py) {
      // The source row of the destination row's centre.
      int64_t j = ((2 * (py - device_top) + 1) * sh) / (2 * dh);
      if (mirror_y) j = sh - 1 - j;
      const int64_t row = source_top + j;
      if (row < readable.top || row >= readable.bottom) continue;
      const uint8_t* in = read->Row(static_cast<int32_t>(row));
      uint8_t* out = to->Row(py) + bpp * static_cast<size_t>(r.left);
      for (size_t k = 0; k < columns.size(); ++k, out += bpp) {
        const int64_t col = columns[k];
        if (col < readable.left || col >= readable.right) continue;
        const uint8_t* pixel = encoded;
        if (same_format) {
          pixel = in + bpp * static_cast<size_t>(col);
        } else {
          EncodePixel(*to, read->GetPixel(static_cast<int32_t>(col), static_cast<int32_t>(row)),
                      encoded);
        }
        if (rop == SRCCOPY) {
          std::memcpy(out, pixel, bpp);
        } else {
          for (size_t b = 0; b < bpp; ++b) out[b] = static_cast<uint8_t>(out[b] ^ pixel[b]);
        }
      }
    }
  }
  return true;
}

bool Gdi::ScrollDC(Hdc hdc, int32_t dx, int32_t dy, const Rect* scroll, const Rect* clip,
                   Rect* update) {
  Context* dc = FindContext(hdc);
  if (!dc) return false;
  Dib* dib = Target(*dc);
  if (!dib) return false;
  const Region region = Clip(*dc);
  const Rect whole = region.Bounds().Offset(-dc->origin.x, -dc->origin.y);
  const Rect from = scroll ? *scroll : whole;
  const Rect limit = clip ? *clip : whole;
  const Rect moved = Intersect(from.Offset(dx, dy), limit);
  // The destination is the moved source within the clip; what of the clip the source covered
  // and the moved pixels do not is uncovered.
  if (!moved.IsEmpty()) {
    const Rect destination = moved.Offset(dc->origin.x, dc->origin.y);
    std::unique_ptr<Dib> snapshot;
    const Rect source_area = Intersect(destination.Offset(-dx, -dy), dib->Bounds());
    snapshot = source_area.IsEmpty() ? nullptr : Snapshot(*dib, source_area);
    if (snapshot) {
      for (const Rect& c : region.Rects()) {
        const Rect r = Intersect(Intersect(destination, c), source_area.Offset(dx, dy));
        if (r.IsEmpty()) continue;
        CopyArea(*dib, r, *snapshot, r.left - dx - source_area.left, r.top - dy - source_area.top,
                 SRCCOPY);
      }
    }
  }
  if (update) {
    Region uncovered(Intersect(from, limit));
    uncovered.Subtract(moved);
    *update = uncovered.Bounds();
  }
  return true;
}

bool Gdi::SetDIBitsToDevice(Hdc hdc, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t source_x, int32_t source_y, const uint8_t* bits,
                            const BitmapInfo& info) {
  Context* dc = FindContext(hdc);
  if (!dc || !bits) return false;
  Dib* dib = Target(*dc);
  if (!dib) return false;
  if (info.bit_count != 24 && info.bit_count != 32 && info.bit_count != 16) return false;
  if (info.width <= 0 || info.height == 0 || info.height == INT32_MIN) return false;
  const bool top_down = info.height < 0;
  const int32_t rows = top_down ? -info.height : info.height;
  const size_t stride = DibStride(info.bit_count, info.width);
  const size_t bpp = static_cast<size_t>(info.bit_count / 8);
  const Rect device =
      RectFromSize(int64_t{x} + dc->origin.x, int64_t{y} + dc->origin.y, width, height);
  const Rect readable = RectFromSize(int64_t{device.left} - source_x,
                                     int64_t{device.top} - source_y, info.width, rows);
  const Region region_of_dc = Clip(*dc);
  for (const Rect& clip : region_of_dc.Rects()) {
    const Rect r = Intersect(Intersect(Intersect(device, clip), readable), dib->Bounds());
    for (int32_t py = r.top; py < r.bottom; ++py) {
      const int32_t row = py - device.top + source_y;
      const uint8_t* line = bits + stride * static_cast<size_t>(top_down ? row : rows - 1 - row);
      for (int32_t px = r.left; px < r.right; ++px) {
        const uint8_t* p = line + bpp * static_cast<size_t>(px - device.left + source_x);
        ColorRef c;
        if (bpp == 2) {
          uint16_t v;
          std::memcpy(&v, p, 2);
          c = UnpackRgb565(v);
        } else {
          c = Rgb(p[2], p[1], p[0]);
        }
        dib->SetPixel(px, py, c);
      }
    }
  }
  return true;
}

bool Gdi::MoveTo(Hdc hdc, int32_t x, int32_t y) {
  Context* dc = FindContext(hdc);
  if (!dc) return false;
  dc->position = {x, y};
  return true;
}

bool Gdi::LineTo(Hdc hdc, int32_t x, int32_t y) {
  Context* dc = FindContext(hdc);
  if (!dc) return false;
  Dib* dib = Target(*dc);
  if (!dib) return false;
  const Object* pen = FindObject(dc->pen);
  const ColorRef color = pen ? pen->color : 0;
  const int32_t width = pen ? pen->pen_width : 1;
  const Region clip = Clip(*dc);
  const Rect bounds = Intersect(clip.Bounds(), dib->Bounds());
  int64_t x0 = int64_t{dc->position.x} + dc->origin.x, y0 = int64_t{dc->position.y} + dc->origin.y;
  int64_t x1 = int64_t{x} + dc->origin.x, y1 = int64_t{y} + dc->origin.y;
  // Cut the line to the clip's bounds (widened by the pen) first, so that a line from far away
  // costs no more than its visible part.
  const double box[4] = {static_cast<double>(bounds.left) - width - 1,
                         static_cast<double>(bounds.top) - width - 1,
                         static_cast<double>(bounds.right) + width + 1,
                         static_cast<double>(bounds.bottom) + width + 1};
  double t0 = 0, t1 = 1;
  const double ddx_f = static_cast<double>(x1 - x0), ddy_f = static_cast<double>(y1 - y0);
  const double p[4] = {-ddx_f, -ddy_f, ddx_f, ddy_f};
  const double q[4] = {static_cast<double>(x0) - box[0], static_cast<double>(y0) - box[1],
                       box[2] - static_cast<double>(x0), box[3] - static_cast<double>(y0)};
  bool visible = !bounds.IsEmpty();
  for (int i = 0; i < 4 && visible; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) visible = false;
    } else {
      const double t = q[i] / p[i];
      if (p[i] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    }
  }
  if (visible && t0 <= t1) {
    const bool keep_end = t1 < 1;  // the real end point, which a line leaves out, lies beyond
    const int64_t sx = x0 + static_cast<int64_t>(std::llround(t0 * ddx_f));
    const int64_t sy = y0 + static_cast<int64_t>(std::llround(t0 * ddy_f));
    const int64_t ex = x0 + static_cast<int64_t>(std::llround(t1 * ddx_f));
    const int64_t ey = y0 + static_cast<int64_t>(std::llround(t1 * ddy_f));
    x0 = sx;
    y0 = sy;
    x1 = ex;
    y1 = ey;
    const int64_t adx = std::llabs(x1 - x0), ady = -std::llabs(y1 - y0);
    const int64_t stepx = x0 < x1 ? 1 : -1, stepy = y0 < y1 ? 1 : -1;
    int64_t error = adx + ady;
    for (;;) {
      const bool at_end = x0 == x1 && y0 == y1;
      if (at_end && !keep_end) break;
      const Rect dot = RectFromSize(x0 - (width - 1) / 2, y0 - (width - 1) / 2, width, width);
      for (const Rect& c : clip.Rects()) {
        const Rect r = Intersect(Intersect(dot, c), dib->Bounds());
        for (int32_t py = r.top; py < r.bottom; ++py) FillSpan(*dib, py, r.left, r.right, color);
      }
      if (at_end) break;
      const int64_t e2 = 2 * error;
      if (e2 >= ady) {
        error += ady;
        x0 += stepx;
      }
      if (e2 <= adx) {
        error += adx;
        y0 += stepy;
      }
    }
  }
  dc->position = {x, y};
  return true;
}

ColorRef Gdi::GetPixel(Hdc hdc, int32_t x, int32_t y) const {
  const Context* dc = FindContext(hdc);
  if (!dc) return 0xFFFFFFFF;
  const Dib* dib = Target(*dc);
  const Point p{Rect::Saturate(int64_t{x} + dc->origin.x),
                Rect::Saturate(int64_t{y} + dc->origin.y)};
  if (!dib || !Clip(*dc).Contains(p) || !dib->Bounds().Contains(p)) return 0xFFFFFFFF;
  return dib->GetPixel(p.x, p.y);
}

bool Gdi::SetPixel(Hdc hdc, int32_t x, int32_t y, ColorRef color) {
  Context* dc = FindContext(hdc);
  if (!dc) return false;
  Dib* dib = Target(*dc);
  const Point p{Rect::Saturate(int64_t{x} + dc->origin.x),
                Rect::Saturate(int64_t{y} + dc->origin.y)};
  if (!dib || !Clip(*dc).Contains(p) || !dib->Bounds().Contains(p)) return false;
  dib->SetPixel(p.x, p.y, color);
  return true;
}

}  // namespace scryva::ui
