#include "fonts/platform/system_scaled_font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fonts/platform/device_selection.h"
#include "fonts/platform/platform_font.h"
#include "raster/image_resampler.h"
#include "runtime/engine_context.h"
#include "runtime/main_task_call.h"
#include "runtime/stack_depth.h"

namespace scryva {
namespace {

// A character as the platform drew it: coverage over `box`, in the platform's pixels relative
// to the glyph origin (y down), trimmed to its ink.
struct DrawnCharacter {
  IntRect box;
  std::vector<uint8_t> coverage;

  int32_t Width() const { return box.x1 - box.x0; }
  int32_t Height() const { return box.y1 - box.y0; }
};

std::u16string Utf16Of(uint32_t value) {
  if (value < 0x10000) return std::u16string(1, static_cast<char16_t>(value));
  const uint32_t v = value - 0x10000;
  return {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
}

// The smallest box that holds every non-zero byte; empty when there is none.
void TrimToInk(DrawnCharacter& drawn) {
  const int32_t w = drawn.Width(), h = drawn.Height();
  int32_t x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = drawn.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int32_t x = 0; x < w; ++x) {
      if (row[x] == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x + 1);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y + 1);
    }
  }
  if (x0 >= x1 || y0 >= y1) {
    drawn = DrawnCharacter{};
    return;
  }
  std::vector<uint8_t> kept(static_cast<size_t>(x1 - x0) * static_cast<size_t>(y1 - y0));
  for (int32_t y = y0; y < y1; ++y) {
    std::copy_n(drawn.coverage.begin() + static_cast<ptrdiff_t>(y) * w + x0, x1 - x0,
                kept.begin() + static_cast<ptrdiff_t>(y - y0) * (x1 - x0));
  }
  drawn.box = {drawn.box.x0 + x0, drawn.box.y0 + y0, drawn.box.x0 + x1, drawn.box.y0 + y1};
  drawn.coverage = std::move(kept);
}

// Draws one character with `font`: its extent from the text metrics (and, upright, its ABC
// widths), a surface with a margin, the platform's text output, and one channel of the
// surface as coverage. Empty when any platform call fails.
DrawnCharacter DrawCharacter(platform::DeviceContext& device, platform::GraphicsObject font,
                             uint32_t value, bool turned, int32_t size) {
  DrawnCharacter drawn;
  if (font == 0 || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return drawn;
  }
  DeviceSelection selection(device, font);
  platform::TextMetrics metrics;
  if (!device.GetTextMetrics(metrics)) return drawn;
  IntRect extent;
  if (!turned) {
    platform::AbcWidth abc;
    if (!device.GetCharAbcWidths(value, value, &abc) || abc.b == 0) return drawn;
    extent = {abc.a, -metrics.ascent, abc.a + static_cast<int32_t>(abc.b), metrics.descent};
  } else {
    // Turned about the centre of its cell: the cell's height lies across, its advance (at
    // most the widest) along.
    const int32_t across = metrics.height, along = metrics.max_width;
    const int32_t centre_y = -(metrics.ascent - metrics.descent) / 2;
    extent = {-across / 2 - 1, centre_y - along / 2 - 1, along / 2 + across / 2 + 1,
              centre_y + along / 2 + 1};
  }
  const int32_t margin = 2 + size / 16;
  GlyphDrawSurface surface(device, extent.x1 - extent.x0, extent.y1 - extent.y0, margin);
  if (!surface.Bits()) return drawn;
  if (!device.ExtTextOut(-extent.x0, -extent.y0, nullptr, Utf16Of(value))) return drawn;
  drawn.box = {extent.x0 - margin, extent.y0 - margin, extent.x1 + margin, extent.y1 + margin};
  drawn.coverage.resize(static_cast<size_t>(surface.Width()) *
                        static_cast<size_t>(surface.Height()));
  for (int32_t y = 0; y < surface.Height(); ++y) {
    const uint8_t* row = surface.Bits() + static_cast<size_t>(y) * surface.RowBytes();
    uint8_t* out = drawn.coverage.data() + static_cast<size_t>(y) * surface.Width();
    for (int32_t x = 0; x < surface.Width(); ++x) out[x] = row[3 * x];
  }
  TrimToInk(drawn);
  return drawn;
}

double ToDouble(Fixed v) { return v / 65536.0; }

// The drawn coverage (with a border of zeros, so that filter windows at the edge read
// nothing) mapped into device pixels through `m` (platform pixels to device, no translation).
void ResampleInto(const DrawnCharacter& drawn, const double m[4], const IntRect& device_box,
                  uint8_t* out) {
  const int32_t w = drawn.Width() + 2, h = drawn.Height() + 2;
  std::vector<uint8_t> padded(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int32_t y = 0; y < drawn.Height(); ++y) {
    std::copy_n(drawn.coverage.begin() + static_cast<ptrdiff_t>(y) * drawn.Width(),
                drawn.Width(), padded.begin() + static_cast<ptrdiff_t>(y + 1) * w + 1);
  }
  const double det = m[0] * m[3] - m[1] * m[2];
  // Device (X, Y) -> platform (x, y): x = ia X + ic Y, y = ib X + id Y.
  const double ia = m[3] / det, ib = -m[1] / det, ic = -m[2] / det, id = m[0] / det;
  const double ox = drawn.box.x0 - 1.0, oy = drawn.box.y0 - 1.0;
  constexpr double kStep = 4294967296.0;
  // A nearly flat map steps more than 2^30 platform pixels per device pixel: the 32.32
  // steps cannot hold it, and such a sliver of a glyph covers nothing worth drawing.
  constexpr double kLargestStep = 1073741824.0;
  const int32_t count = device_box.x1 - device_box.x0;
  for (const double v : {ia, ib, ic, id, ia * 0.5 + ic * 0.5 - ox, ib * 0.5 + id * 0.5 - oy}) {
    if (!(std::abs(v) < kLargestStep)) {
      const auto rows = static_cast<size_t>(device_box.y1 - device_box.y0);
      std::fill_n(out, static_cast<size_t>(count) * rows, 0);
      return;
    }
  }
  ImageMapping mapping;
  mapping.width = w;
  mapping.height = h;
  mapping.u0 = static_cast<int64_t>(std::floor((ia * 0.5 + ic * 0.5 - ox) * kStep));
  mapping.v0 = static_cast<int64_t>(std::floor((ib * 0.5 + id * 0.5 - oy) * kStep));
  mapping.du_dx = static_cast<int64_t>(std::nearbyint(ia * kStep));
  mapping.dv_dx = static_cast<int64_t>(std::nearbyint(ib * kStep));
  mapping.du_dy = static_cast<int64_t>(std::nearbyint(ic * kStep));
  mapping.dv_dy = static_cast<int64_t>(std::nearbyint(id * kStep));
  mapping.cover_u1 = int64_t{w} << 32;
  mapping.cover_v1 = int64_t{h} << 32;
  mapping.device_bounds = device_box;
  ImageSamples samples{padded, w, w, h, 1};
  ImageResampler resampler(mapping, ImageFilter{false, 2, 2});
  std::vector<uint8_t> colour(static_cast<size_t>(count)), cover(static_cast<size_t>(count));
  std::vector<FilterTap> taps(static_cast<size_t>(count));
  for (int32_t y = device_box.y0; y < device_box.y1; ++y) {
    std::fill(colour.begin(), colour.end(), 0);
    std::fill(cover.begin(), cover.end(), 0);
    resampler.SampleRow(samples, mapping, ImageWrap{}, device_box.x0, y, count, colour, cover,
                        taps);
    for (size_t i = 0; i < colour.size(); ++i) out[i] = cover[i] != 0 ? colour[i] : 0;
    out += count;
  }
}

}  // namespace

int32_t PlatformPixelSize(const FixedMatrix& m) {
  int64_t largest = 0;
  for (const Fixed v : {m.a, m.b, m.c, m.d}) largest = std::max<int64_t>(largest, v < 0 ? -int64_t{v} : int64_t{v});
  const int64_t size = largest >= 0x7FFF8000 ? 32768 : (largest + 0x8000) >> 16;
  return static_cast<int32_t>(std::max<int64_t>(size, 1));
}

bool IsPlatformTransform(const FixedMatrix& m) {
  return m.b != 0 || m.c != 0 || m.a < 0 || std::abs(int64_t{m.a} + m.d) > 1;
}

SystemScaledFont::SystemScaledFont(EngineContext& ctx, const FixedMatrix& matrix,
                                   const SystemFontProgram& program)
    : ScaledFont(ctx, matrix, program),
      ordering_(program.Ordering()),
      vertical_program_(program.IsVertical()) {
  pixel_size_ = PlatformPixelSize(matrix);
  drawing_size_ = std::min(pixel_size_, kMaxPlatformGlyphPixels);
  transformed_ = IsPlatformTransform(matrix) || drawing_size_ != pixel_size_;
  degenerate_ = int64_t{matrix.a} * matrix.d == int64_t{matrix.b} * matrix.c;
  const Fixed inverse = FixedDiv(kFixedOne, IntToFixedSaturated(drawing_size_));
  correction_ = ConcatMatrix(FixedMatrix{inverse, 0, 0, FixedNegate(inverse), 0, 0},
                             FixedMatrix{matrix.a, matrix.b, matrix.c, matrix.d, 0, 0});
  platform::LogicalFontRecord horizontal = program.HorizontalDescription();
  platform::LogicalFontRecord vertical = program.VerticalDescription();
  horizontal.height = -drawing_size_;
  vertical.height = -drawing_size_;
  CallOnMainTask(ctx, [&] {
    device_ = &ctx.Device();
    horizontal_ = device_->CreateFontIndirect(horizontal);
    if (vertical_program_) vertical_ = device_->CreateFontIndirect(vertical);
  });
}

SystemScaledFont::~SystemScaledFont() {
  // Deleting is a small call that needs no deep stack: it runs wherever the font goes.
  if (!device_) return;
  if (horizontal_ != 0) device_->DeleteObject(horizontal_);
  if (vertical_ != 0) device_->DeleteObject(vertical_);
}

GlyphBitmap* SystemScaledFont::RenderGlyph(const GlyphKey& key, const GlyphSource& /*source*/,
                                           const std::optional<IntRect>& clip) {
  EngineContext& ctx = Context();
  CheckStackDepth(ctx);
  const bool turned = vertical_program_ && IsFullWidthCharacter(ordering_, key.glyph);
  const platform::GraphicsObject font = turned ? vertical_ : horizontal_;
  DrawnCharacter drawn;
  if (!degenerate_ && device_ && font != 0) {
    drawn = CallOnMainTask(
        ctx, [&] { return DrawCharacter(*device_, font, key.glyph, turned, drawing_size_); });
  }
  if (drawn.coverage.empty()) return AllocGlyphBitmap(key, IntRect{});

  if (!transformed_) {
    IntRect box = drawn.box;
    if (clip) box = IntersectRect(box, *clip);
    if (box.x0 >= box.x1 || box.y0 >= box.y1) return AllocGlyphBitmap(key, IntRect{});
    GlyphBitmap* bitmap = AllocGlyphBitmap(key, box);
    uint8_t* out = bitmap->Coverage();
    for (int32_t y = box.y0; y < box.y1; ++y) {
      const size_t at = static_cast<size_t>(y - drawn.box.y0) * drawn.Width() +
                        static_cast<size_t>(box.x0 - drawn.box.x0);
      std::copy_n(drawn.coverage.begin() + static_cast<ptrdiff_t>(at), box.x1 - box.x0, out);
      out += box.x1 - box.x0;
    }
    return bitmap;
  }

  // Platform pixels (y down at the drawing size) to device pixels, in doubles so that a
  // capped size keeps its precision.
  const FixedMatrix& mm = Matrix();
  const double size = drawing_size_;
  const double m[4] = {ToDouble(mm.a) / size, ToDouble(mm.b) / size, -ToDouble(mm.c) / size,
                       -ToDouble(mm.d) / size};
  const IntRect padded{drawn.box.x0 - 1, drawn.box.y0 - 1, drawn.box.x1 + 1, drawn.box.y1 + 1};
  // The drawn area mapped outward, from the exact map rather than the 16.16 correction, whose
  // terms lose precision at large sizes.
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  for (const double px : {double(padded.x0), double(padded.x1)}) {
    for (const double py : {double(padded.y0), double(padded.y1)}) {
      const double dx = m[0] * px + m[2] * py, dy = m[1] * px + m[3] * py;
      x0 = std::min(x0, dx);
      x1 = std::max(x1, dx);
      y0 = std::min(y0, dy);
      y1 = std::max(y1, dy);
    }
  }
  const auto clamp = [](double v) { return static_cast<int32_t>(std::clamp(v, -1e9, 1e9)); };
  const IntRect box = IntersectRect(IntRect{clamp(std::floor(x0)), clamp(std::floor(y0)), clamp(std::ceil(x1)),
                              clamp(std::ceil(y1))},
                      clip ? *clip : kSystemGlyphClip);
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return AllocGlyphBitmap(key, IntRect{});
  GlyphBitmap* bitmap = AllocGlyphBitmap(key, box);
  ResampleInto(drawn, m, box, bitmap->Coverage());
  return bitmap;
}

}  // namespace scryva
