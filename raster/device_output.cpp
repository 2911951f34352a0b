#include "raster/device_output.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/span_region.h"
#include "raster/constant_sources.h"
#include "raster/paint_source.h"

namespace scryva {

namespace {

// Level tables: index + dither offset gives the 5- or 6-bit level, already shifted.
struct Rgb565Tables {
  uint16_t red[264]{};
  uint16_t green[260]{};
  uint16_t blue[264]{};

  constexpr Rgb565Tables() {
    for (int32_t i = 0; i < 264; ++i) {
      const int32_t level = std::min(i, 262);
      red[i] = static_cast<uint16_t>(((15 + 31 * level) / 255) << 11);
      blue[i] = static_cast<uint16_t>((15 + 31 * level) / 255);
    }
    for (int32_t i = 0; i < 260; ++i) {
      green[i] = static_cast<uint16_t>(((31 + 63 * std::min(i, 258)) / 255) << 5);
    }
  }
};

inline constexpr Rgb565Tables kRgb565Tables{};

constexpr const Rgb565Tables& Tables() { return kRgb565Tables; }

// The colour plane of a source entry from a column on.
struct SpanInput {
  const uint8_t* at = nullptr;
  int32_t component_step = 0;
  int32_t pixel_step = 0;
};

// Converts `count` pixels into the raster row from `out` on; the dither phase is that of the
// source row and of the first source column.
using SpanConverter = void (*)(uint8_t* out, SpanInput in, int32_t count, int32_t row_parity,
                               int32_t column_parity);

void Nothing(uint8_t*, SpanInput, int32_t, int32_t, int32_t) {}

// One RGB565 halfword into the raster, stored or XORed, in native or swapped byte order.
template <bool kSwapped, bool kXor>
void PutHalfword(uint8_t* out, uint16_t value) {
  if (kSwapped) value = static_cast<uint16_t>(value >> 8 | value << 8);
  if (kXor) {
    uint16_t old;
    std::memcpy(&old, out, 2);
    value = static_cast<uint16_t>(value ^ old);
  }
  std::memcpy(out, &value, 2);
}

#if defined(__SSE2__)
// Eight B, G, R, x pixels at a time into RGB565. A level of the tables, (c + m y) / 255 for y
// the byte plus its dither offset (c, m = 15, 31 for red and blue, 31, 63 for green), is
// exactly the high half of (2y + 1) times 3983 (red, blue) or 8095 (green) for every y the
// tables hold (to 262 and 258). Blue and red share one register (the low and high halves of
// each pixel's word), green another whose high halves hold 2073 (level 256); one multiply-add
// each then gives blue + 2048 red and 32 green - 32768 per pixel word, whose sum packs to
// halfwords with sign and is turned back by flipping the top bit. Even pixels take dither
// offset d0, odd ones d1; answers the pixels done.
template <bool kSwapped, bool kXor>
int32_t Rgb565EightPixels(uint8_t* out, const uint8_t* pixels, int32_t count, int32_t d0,
                          int32_t d1) {
  const auto pairs = [](int32_t even_lo, int32_t even_hi, int32_t odd_lo, int32_t odd_hi) {
    return _mm_set_epi16(static_cast<int16_t>(odd_hi), static_cast<int16_t>(odd_lo),
                         static_cast<int16_t>(even_hi), static_cast<int16_t>(even_lo),
                         static_cast<int16_t>(odd_hi), static_cast<int16_t>(odd_lo),
                         static_cast<int16_t>(even_hi), static_cast<int16_t>(even_lo));
  };
  const int32_t rb0 = 2 * kDither565RedBlue[d0] + 1, rb1 = 2 * kDither565RedBlue[d1] + 1;
  const int32_t g0 = 2 * kDither565Green[d0] + 1, g1 = 2 * kDither565Green[d1] + 1;
  const __m128i offset_rb = pairs(rb0, rb0, rb1, rb1);
  const __m128i offset_g = pairs(g0, 2073, g1, 2073);
  const __m128i times_rb = _mm_set1_epi16(3983);
  const __m128i times_g = pairs(8095, 8095, 8095, 8095);
  const __m128i place_rb = pairs(1, 2048, 1, 2048);
  const __m128i place_g = pairs(32, -128, 32, -128);
  const __m128i doubled_rb = _mm_set1_epi32(0x01FE01FE);
  const __m128i doubled_g = _mm_set1_epi32(0x000001FE);
  const __m128i top = _mm_set1_epi16(static_cast<int16_t>(0x8000));
  // Four pixel words to their halfwords less 32768, in 32-bit lanes.
  const auto four = [&](__m128i p) {
    const __m128i rb = _mm_add_epi16(_mm_and_si128(_mm_slli_epi32(p, 1), doubled_rb), offset_rb);
    const __m128i g = _mm_add_epi16(_mm_and_si128(_mm_srli_epi32(p, 7), doubled_g), offset_g);
    return _mm_add_epi32(_mm_madd_epi16(_mm_mulhi_epu16(rb, times_rb), place_rb),
                         _mm_madd_epi16(_mm_mulhi_epu16(g, times_g), place_g));
  };
  int32_t i = 0;
  for (; i + 8 <= count; i += 8, out += 16, pixels += 32) {
    const __m128i lo = four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)));
    const __m128i hi = four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16)));
    __m128i h = _mm_xor_si128(_mm_packs_epi32(lo, hi), top);
    if (kSwapped) h = _mm_or_si128(_mm_slli_epi16(h, 8), _mm_srli_epi16(h, 8));
    if (kXor) h = _mm_xor_si128(h, _mm_loadu_si128(reinterpret_cast<const __m128i*>(out)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), h);
  }
  return i;
}
#endif

// The span in pairs of columns, whose two dither offsets stay the same along the row. The
// steps are template arguments for the page buffer's layout (components at -1, 4-byte
// pixels), so its loop runs with fixed offsets; 0, 0 means the steps of `in`.
template <bool kSwapped, bool kXor, int32_t kComponentStep, int32_t kPixelStep>
void Rgb565Run(uint8_t* out, SpanInput in, int32_t count, int32_t row_parity,
               int32_t column_parity) {
  const Rgb565Tables& t = Tables();
  const int32_t c1 = kPixelStep != 0 ? kComponentStep : in.component_step;
  const int32_t pixel_step = kPixelStep != 0 ? kPixelStep : in.pixel_step;
  const int32_t c2 = 2 * c1;
  const int32_t d0 = row_parity * 2 + (column_parity & 1);
  const int32_t d1 = row_parity * 2 + ((column_parity + 1) & 1);
  const uint16_t* red[2] = {t.red + kDither565RedBlue[d0], t.red + kDither565RedBlue[d1]};
  const uint16_t* green[2] = {t.green + kDither565Green[d0], t.green + kDither565Green[d1]};
  const uint16_t* blue[2] = {t.blue + kDither565RedBlue[d0], t.blue + kDither565RedBlue[d1]};
  const uint8_t* at = in.at;
  int32_t i = 0;
#if defined(__SSE2__)
  if (kPixelStep == 4 && kComponentStep == -1) {
    i = Rgb565EightPixels<kSwapped, kXor>(out, at - 2, count, d0, d1);
    out += 2 * i;
    at += 4 * i;
  }
#endif
  for (; i + 2 <= count; i += 2, out += 4, at += 2 * pixel_step) {
    const uint8_t* second = at + pixel_step;
    PutHalfword<kSwapped, kXor>(
        out, static_cast<uint16_t>(red[0][at[0]] + green[0][at[c1]] + blue[0][at[c2]]));
    PutHalfword<kSwapped, kXor>(out + 2, static_cast<uint16_t>(red[1][second[0]] +
                                                               green[1][second[c1]] +
                                                               blue[1][second[c2]]));
  }
  if (i < count) {
    PutHalfword<kSwapped, kXor>(
        out, static_cast<uint16_t>(red[0][at[0]] + green[0][at[c1]] + blue[0][at[c2]]));
  }
}

template <bool kSwapped, bool kXor>
void Rgb565Span(uint8_t* out, SpanInput in, int32_t count, int32_t row_parity,
                int32_t column_parity) {
  if (in.component_step == -1 && in.pixel_step == 4) {
    Rgb565Run<kSwapped, kXor, -1, 4>(out, in, count, row_parity, column_parity);
  } else {
    Rgb565Run<kSwapped, kXor, 0, 0>(out, in, count, row_parity, column_parity);
  }
}

// Components 0, 1, 2 into bytes r, g, b of pixels of `kBytes` bytes.
template <int32_t kBytes, int32_t kR, int32_t kG, int32_t kB, bool kXor>
void TrueColorSpan(uint8_t* out, SpanInput in, int32_t count, int32_t, int32_t) {
  const int32_t c1 = in.component_step;
  const int32_t c2 = 2 * in.component_step;
  for (int32_t i = 0; i < count; ++i, out += kBytes, in.at += in.pixel_step) {
    if (kXor) {
      out[kR] ^= in.at[0];
      out[kG] ^= in.at[c1];
      out[kB] ^= in.at[c2];
    } else {
      out[kR] = in.at[0];
      out[kG] = in.at[c1];
      out[kB] = in.at[c2];
    }
  }
}

// B, G, R into a 4-byte raster pixel's low three bytes from the page buffer's layout
// (components at -1 from R, 4-byte pixels): each word's low three bytes, the raster's fourth
// byte kept. Other layouts take the general span.
template <bool kXor>
void BgrxFromBgraSpan(uint8_t* out, SpanInput in, int32_t count, int32_t row_parity,
                      int32_t column_parity) {
  if (in.component_step != -1 || in.pixel_step != 4) {
    TrueColorSpan<4, 2, 1, 0, kXor>(out, in, count, row_parity, column_parity);
    return;
  }
  const uint8_t* pixels = in.at - 2;
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= count; i += 4, out += 16, pixels += 16) {
    const __m128i p =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)), colour);
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    const __m128i word =
        kXor ? _mm_xor_si128(old, p) : _mm_or_si128(_mm_andnot_si128(colour, old), p);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), word);
  }
#endif
  for (; i < count; ++i, out += 4, pixels += 4) {
    for (int k = 0; k < 3; ++k) {
      out[k] = static_cast<uint8_t>(kXor ? out[k] ^ pixels[k] : pixels[k]);
    }
  }
}

template <bool kXor>
SpanConverter ConverterFor(int32_t kind) {
  switch (kind) {
    case kRasterRgb565: return Rgb565Span<false, kXor>;
    case kRasterRgb565Swapped: return Rgb565Span<true, kXor>;
    case kRasterBgr24: return TrueColorSpan<3, 2, 1, 0, kXor>;
    case kRasterBgrx32: return BgrxFromBgraSpan<kXor>;
    case kRasterXrgb32: return TrueColorSpan<4, 1, 2, 3, kXor>;
    default: return nullptr;
  }
}

int32_t BytesPerPixel(int32_t kind) {
  switch (kind) {
    case kRasterRgb565:
    case kRasterRgb565Swapped: return 2;
    case kRasterBgr24: return 3;
    default: return 4;
  }
}

// Ends the source's collection however the write ends.
class WriteCollection {
 public:
  WriteCollection(PaintSource& source, InputCollector& collector) : source_(source) {
    source_.collector = &collector;
    // A collection that fails half-way (memory) is ended here: no destructor runs for a
    // constructor that throws, and a link left set would make every later draw of the
    // source do nothing.
    try {
      source_.CollectInputs(collector);
    } catch (...) {
      source_.Release();
      source_.collector = nullptr;
      throw;
    }
  }
  WriteCollection(const WriteCollection&) = delete;
  WriteCollection& operator=(const WriteCollection&) = delete;
  ~WriteCollection() {
    source_.Release();
    source_.collector = nullptr;
  }

 private:
  PaintSource& source_;
};

void WriteBand(const BitmapTarget& target, EngineContext& ctx, RasterPoint position,
               const PaintExtent& extent, const SpanRegion* region, RasterPoint origin,
               PaintSource& source, bool xor_mode) {
  if (target.bitmap == nullptr || source.collector != nullptr) return;
  BitmapLockGuard lock(*target.bitmap, target.height);
  const BitmapPixels* pixels = target.bitmap->Pixels();
  if (pixels == nullptr || pixels->rows == nullptr) return;
  const SpanConverter store = xor_mode ? ConverterFor<true>(pixels->format)
                                       : ConverterFor<false>(pixels->format);
  if (store == nullptr) return;

  // One converter per entry, chosen before anything is written.
  SpanConverter converters[8];
  const int32_t entries = std::min(source.entry_count, 8);
  if (source.entry_count > 8) ThrowRuntimeError(ctx, kOutOfRange);
  for (int32_t i = 0; i < entries; ++i) {
    const PlaneCursor* colour = source.entries[i].color;
    if (xor_mode && ReadsZeroPlane(colour)) {
      converters[i] = Nothing;
      continue;
    }
    // Three components are read per pixel: a plane with fewer would be read past its end.
    if (colour == nullptr ||
        (colour->steps->channel_count != -1 && colour->steps->channel_count < 3)) {
      ThrowRuntimeError(ctx, kOutOfRange);
    }
    converters[i] = store;
  }

  const int32_t width = std::min(target.width, pixels->width);
  const int32_t height = std::min(target.height, pixels->height);
  // The extent placed at the position, inside the raster; and, since the source is read at
  // raster column minus origin, only where that column lies inside the extent too: a source
  // over a buffer holds nothing outside it.
  const int64_t wx0 = std::max({int64_t{extent.rect.x0} + position.x,
                                int64_t{extent.rect.x0} + origin.x, int64_t{0}});
  const int64_t wy0 = std::max({int64_t{extent.rect.y0} + position.y,
                                int64_t{extent.rect.y0} + origin.y, int64_t{0}});
  const int64_t wx1 = std::min({int64_t{extent.rect.x1} + position.x,
                                int64_t{extent.rect.x1} + origin.x, int64_t{width}});
  const int64_t wy1 = std::min({int64_t{extent.rect.y1} + position.y,
                                int64_t{extent.rect.y1} + origin.y, int64_t{height}});
  if (wx0 >= wx1 || wy0 >= wy1) return;
  const int32_t x0 = static_cast<int32_t>(wx0);
  const int32_t x1 = static_cast<int32_t>(wx1);
  const int32_t bytes = BytesPerPixel(pixels->format);

  InputCollector collector(ctx);
  WriteCollection collection(source, collector);
  collector.SetRow(static_cast<int32_t>(wy0) - origin.y);
  for (int32_t y = static_cast<int32_t>(wy0); y < wy1; ++y) {
    uint8_t* row = pixels->rows + static_cast<ptrdiff_t>(pixels->stride) * y;
    const int32_t source_row = y - origin.y;
    const RegionBand* band = region != nullptr ? region->FindBand(y - position.y) : nullptr;
    if (region == nullptr || band != nullptr) {
      for (int32_t u = x0; u < x1;) {
        int32_t end = x1;
        bool inside = true;
        if (band != nullptr) {
          const int32_t local = u - position.x;
          const RegionSpan* span = region->FindSpan(*band, local);
          const int64_t edge = int64_t{region->NextSpanEdge(*band, local)} + position.x;
          end = static_cast<int32_t>(std::min<int64_t>(edge, x1));
          inside = span != nullptr && span->flag != 0;
        }
        if (inside) {
          end = source.Run(u - origin.x, end - origin.x) + origin.x;
          const PlaneCursor* colour = source.entries[source.run_kind].color;
          const int32_t column = u - origin.x;
          const PlaneSteps& s = *colour->steps;
          const SpanInput in{CursorColumnAddress(*colour, column) + s.first_offset,
                             s.component_step, s.pixel_step};
          converters[source.run_kind](row + static_cast<ptrdiff_t>(u) * bytes, in, end - u,
                                      source_row & 1, column & 1);
        }
        u = end;
      }
    }
    collector.NextRow();
  }
}

}  // namespace

uint16_t Rgb565Value(int32_t red, int32_t green, int32_t blue, int32_t d) {
  const Rgb565Tables& t = Tables();
  return static_cast<uint16_t>(t.red[red + kDither565RedBlue[d]] +
                               t.green[green + kDither565Green[d]] +
                               t.blue[blue + kDither565RedBlue[d]]);
}

void DrawBufferToTarget(const BitmapTarget& target, EngineContext& ctx, RasterPoint position,
                        const PaintExtent& extent, const SpanRegion* region, RasterPoint origin,
                        PaintSource& source, uint8_t /*flag*/) {
  WriteBand(target, ctx, position, extent, region, origin, source, false);
}

void DrawSourceToTarget(const BitmapTarget& target, EngineContext& ctx, RasterPoint position,
                        const PaintExtent& extent, const SpanRegion* region, RasterPoint origin,
                        PaintSource& source, uint8_t /*flag*/) {
  WriteBand(target, ctx, position, extent, region, origin, source, true);
}

void FillTargetRect(EngineContext& ctx, RasterPoint position, const SpanRegion* region,
                    RasterPoint origin, const IntRect& rect, Fixed c1, Fixed c2, Fixed c3,
                    const BitmapTarget& target) {
  const auto move = [](int32_t v, int32_t by, int32_t back) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{v} + by - back, INT32_MIN / 2, INT32_MAX / 2));
  };
  const IntRect moved{move(rect.x0, origin.x, position.x), move(rect.y0, origin.y, position.y),
                      move(rect.x1, origin.x, position.x), move(rect.y1, origin.y, position.y)};
  const PaintExtent extent = MakePaintExtent(moved);
  PlanarSource* colour = CreateRgbColorSource(ctx, extent, c1, c2, c3);
  DrawBufferToTarget(target, ctx, position, extent, region, origin, *colour, 0);
}

}  // namespace scryva
