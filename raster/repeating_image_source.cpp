#include "raster/repeating_image_source.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <span>

#include "raster/pixel_layout.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

namespace {

// Rows sampled once and kept for the rows that repeat them, at most this many bytes.
constexpr size_t kMostCachedRowBytes = size_t{4} << 20;

std::atomic<bool> shortcuts{true};

int32_t ClampToInt(double v) {
  return static_cast<int32_t>(std::clamp(v, -1073741824.0, 1073741824.0));
}

// Whether every device pixel of `area` has a position that steps in 64 bits: then a pixel a
// whole period away reads the same raster position modulo the raster's size, and copies of
// sampled rows or columns are what sampling them would give.
bool PositionsStepExactly(const ImageMapping& m, const IntRect& area) {
  __extension__ using Wide = __int128;
  constexpr Wide kFast = Wide{1} << 62;
  for (const int32_t x : {area.x0, area.x1}) {
    for (const int32_t y : {area.y0, area.y1}) {
      const Wide u = Wide{m.u0} + Wide{m.du_dx} * x + Wide{m.du_dy} * y;
      const Wide v = Wide{m.v0} + Wide{m.dv_dx} * x + Wide{m.dv_dy} * y;
      if (!(u > -kFast && u < kFast && v > -kFast && v < kFast)) return false;
    }
  }
  return true;
}

// Every stored alpha byte of the cell is 255.
bool CellIsOpaque(const PixelBuffer& cell) {
  const PlaneDescriptor& alpha = *cell.StoredAlpha();
  const PlaneSteps& steps = *alpha.steps;
  if (steps.channel_count > 1 || steps.pixel_step <= 0) return false;
  const IntRect& r = cell.Rect();
  for (int32_t y = r.y0; y < r.y1; ++y) {
    const uint8_t* p = PlanePixelAddress(alpha, r.x0, y) + steps.first_offset;
    for (int32_t x = r.x0; x < r.x1; ++x, p += steps.pixel_step) {
      if (*p != 255) return false;
    }
  }
  return true;
}

}  // namespace

bool SetRepeatingImageShortcuts(bool enabled) { return shortcuts.exchange(enabled); }

bool MapRepeatingRaster(const AffineMap& m, int32_t width, int32_t height, const IntRect& device,
                        ImageMapping& out) {
  out = ImageMapping{};
  if (width <= 0 || height <= 0) return false;
  const double det = m.a * m.d - m.b * m.c;
  if (!(std::fabs(det) > 1e-12)) return false;
  // Device to raster: the inverse of the map.
  const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
  const double itx = -(m.tx * ia + m.ty * ic);
  const double ity = -(m.tx * ib + m.ty * id);
  for (double v : {ia, ib, ic, id}) {
    if (!(std::fabs(v) < kMaxImageStep)) return false;
  }
  // The centre of device pixel (0, 0), brought into the first period: the positions of a
  // repeated raster only matter modulo its size.
  double u0 = 0.5 * ia + 0.5 * ic + itx;
  double v0 = 0.5 * ib + 0.5 * id + ity;
  if (!std::isfinite(u0) || !std::isfinite(v0)) return false;
  u0 -= std::floor(u0 / width) * width;
  v0 -= std::floor(v0 / height) * height;
  out.width = width;
  out.height = height;
  SetMappingStart(u0, v0, ia, ib, ic, id, out);
  out.cover_u1 = int64_t{width} << 32;
  out.cover_v1 = int64_t{height} << 32;
  out.device_bounds = IntRect{ClampToInt(device.x0), ClampToInt(device.y0),
                              ClampToInt(device.x1), ClampToInt(device.y1)};
  return true;
}

RepeatingImageSource::RepeatingImageSource(Arena& arena, const PaintExtent& extent,
                                           const PixelBuffer& cell, const ImageMapping& mapping,
                                           ImageWrap wrap, ImageResampler* resampler)
    : mapping_(mapping), wrap_(wrap), resampler_(resampler) {
  const IntRect& r = cell.Rect();
  const PlaneSteps& alpha = *cell.StoredAlpha()->steps;
  image_.width = r.x1 - r.x0;
  image_.height = r.y1 - r.y0;
  image_.channels = cell.Layout().bytes_per_pixel;
  image_.row_bytes = alpha.row_stride;
  image_.data = std::span<const uint8_t>(
      cell.Data(), static_cast<size_t>(image_.row_bytes) * static_cast<size_t>(image_.height));

  const int32_t x0 = extent.column_x0;
  columns_ = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{extent.column_x1} - x0, 0, INT32_MAX));
  origin_ = IntRect{x0, extent.rect.y0, static_cast<int32_t>(int64_t{x0} + columns_),
                    extent.rect.y1};
  const size_t columns = static_cast<size_t>(std::max(columns_, 1));
  row_bytes_ = columns * static_cast<size_t>(image_.channels);
  pixels_ = static_cast<uint8_t*>(arena.Allocate(row_bytes_));
  scratch_coverage_ = static_cast<uint8_t*>(arena.Allocate(columns));
  std::fill(pixels_, pixels_ + row_bytes_, 0);
  if (resampler_ != nullptr) {
    taps_ = static_cast<FilterTap*>(arena.Allocate(columns * sizeof(FilterTap)));
  }
  const bool copies = shortcuts.load() && PositionsStepExactly(mapping_, origin_);
  period_columns_ = copies && wrap_.period_x > 0 ? RepeatingRowPeriod(mapping_, columns_) : 0;
  const int64_t rows = std::min<int64_t>(int64_t{origin_.y1} - origin_.y0, INT32_MAX);
  const int32_t period_rows = copies && wrap_.period_y > 0
                                  ? RepeatingColumnPeriod(mapping_, static_cast<int32_t>(rows))
                                  : 0;
  if (period_rows > 0 &&
      static_cast<size_t>(period_rows) <= kMostCachedRowBytes / row_bytes_) {
    const size_t period = static_cast<size_t>(period_rows);
    row_cache_ = static_cast<uint8_t*>(arena.TryAllocate(period * row_bytes_));
    row_cached_ = static_cast<bool*>(arena.TryAllocate(period * sizeof(bool)));
    if (row_cache_ != nullptr && row_cached_ != nullptr) {
      std::fill(row_cached_, row_cached_ + period, false);
      period_rows_ = period_rows;
    }
  }
  // The row buffer holds pixels laid out as the cell's: the same offsets, one row at a time.
  alpha_steps_ = alpha;
  alpha_steps_.row_stride = 0;
  const PlaneDescriptor alpha_plane{pixels_, &origin_, &alpha_steps_};
  // Every pixel of the extent reads the raster (repeated, or inside its window), so every
  // pixel is covered and the raster's alpha says how much: an opaque raster samples to opaque
  // pixels (every filter row weighs exactly 1.0 in all).
  const PlaneDescriptor opaque = OpaquePlane();
  const PlaneDescriptor* shape_and_alpha =
      shortcuts.load() && CellIsOpaque(cell) ? &opaque : &alpha_plane;
  triple_.alpha = MakePlaneCursorOnArena(arena, shape_and_alpha);
  triple_.shape = MakePlaneCursorOnArena(arena, shape_and_alpha);
  if (cell.StoredColor() != nullptr) {
    colour_steps_ = *cell.StoredColor()->steps;
    colour_steps_.row_stride = 0;
    const PlaneDescriptor colour_plane{pixels_, &origin_, &colour_steps_};
    triple_.color = MakePlaneCursorOnArena(arena, &colour_plane);
  }
  InitBase(1, &triple_, kUnboundedIntRect, 0);
}

void RepeatingImageSource::SetRow(int32_t y) {
  row_ = y;
  SampleRow();
}

void RepeatingImageSource::NextRow() {
  if (row_ < INT32_MAX) ++row_;
  SampleRow();
}

namespace {

// The whole number of device pixels after which a step of `step` (32.32 raster pixels per
// device pixel) reads the position one raster size (`size` raster pixels) on or back, which
// wraps to the same pixels with the same phase; 0 when there is none below `limit`.
int32_t WholePeriod(int64_t step, int32_t size, int32_t limit) {
  if (step == 0 || step == INT64_MIN || size <= 0) return 0;
  const int64_t period_position = int64_t{size} << 32;
  if (step < 0) step = -step;
  if (period_position % step != 0) return 0;
  const int64_t period = period_position / step;
  return period < limit ? static_cast<int32_t>(period) : 0;
}

}  // namespace

int32_t RepeatingRowPeriod(const ImageMapping& mapping, int32_t columns) {
  // Along a row only u may move, or the row never comes back to where it began.
  if (mapping.dv_dx != 0) return 0;
  return WholePeriod(mapping.du_dx, mapping.width, columns);
}

int32_t RepeatingColumnPeriod(const ImageMapping& mapping, int32_t rows) {
  if (mapping.du_dy != 0) return 0;
  return WholePeriod(mapping.dv_dy, mapping.height, rows);
}

void RepeatingImageSource::PointCursorsAt(uint8_t* row) {
  for (PlaneCursor* cursor : {triple_.shape, triple_.alpha, triple_.color}) {
    if (cursor != nullptr && cursor->data == pixels_) cursor->row = row;
  }
}

void RepeatingImageSource::SampleRow() {
  if (columns_ == 0) return;
  if (period_rows_ > 0 && row_ >= origin_.y0 && row_ < origin_.y1) {
    const size_t slot = static_cast<size_t>((int64_t{row_} - origin_.y0) % period_rows_);
    uint8_t* row = row_cache_ + slot * row_bytes_;
    if (!row_cached_[slot]) {
      SampleInto(row, row_);
      row_cached_[slot] = true;
    }
    PointCursorsAt(row);
    return;
  }
  SampleInto(pixels_, row_);
  PointCursorsAt(pixels_);
}

void RepeatingImageSource::SampleInto(uint8_t* pixels, int32_t y) {
  // An upright cell whose width is a whole number of device columns is sampled for one
  // period only; the rest of the row is copies of it.
  const int32_t sampled = period_columns_ > 0 ? period_columns_ : columns_;
  const size_t count = static_cast<size_t>(sampled);
  const size_t channels = static_cast<size_t>(image_.channels);
  const std::span<uint8_t> sampled_pixels(pixels, count * channels);
  const std::span<uint8_t> coverage(scratch_coverage_, count);
  if (resampler_ != nullptr) {
    resampler_->SampleRow(image_, mapping_, wrap_, origin_.x0, y, sampled, sampled_pixels,
                          coverage, std::span(taps_, count));
  } else {
    SampleNearestRow(image_, mapping_, wrap_, origin_.x0, y, sampled, sampled_pixels,
                     coverage);
  }
  for (size_t filled = count * channels; filled < row_bytes_;) {
    const size_t copy = std::min(filled, row_bytes_ - filled);
    std::memcpy(pixels + filled, pixels, copy);
    filled += copy;
  }
}

namespace {

__extension__ using Wide = __int128;

// The raster pixels one axis of the extent reads (positions `low` to `high`, 32.32, widened
// by `margin` pixels) as a stretch [first, end) that starts in one period of `size` and may
// run on into the next, and the whole pixels the stretch starts after the origin; false when
// the pixels span more than a period.
bool AxisWindow(Wide low, Wide high, int64_t margin, int32_t size, int64_t& first,
                int64_t& end, Wide& shift) {
  const Wide lo = (low >> 32) - margin;
  const Wide hi = (high >> 32) + margin + 1;
  Wide period = lo / size;
  if (lo % size < 0) --period;
  const Wide base = period * size;
  if (hi - lo > size) return false;
  first = static_cast<int64_t>(lo - base);
  end = static_cast<int64_t>(hi - base);
  shift = base + first;
  return true;
}

}  // namespace

RepeatingRasterWindow WindowRepeatingRaster(const ImageMapping& mapping,
                                            const PaintExtent& extent, bool filtered) {
  RepeatingRasterWindow window;
  const int32_t width = static_cast<int32_t>(std::clamp<int64_t>(mapping.width, 0, INT32_MAX));
  const int32_t height =
      static_cast<int32_t>(std::clamp<int64_t>(mapping.height, 0, INT32_MAX));
  window.rect = IntRect{0, 0, width, height};
  window.mapping = mapping;
  window.wrap = ImageWrap{width, height};
  if (!shortcuts.load() || width <= 0 || height <= 0 ||
      extent.column_x1 <= extent.column_x0 || extent.rect.y1 <= extent.rect.y0) {
    return window;
  }
  // The positions of the centres of the extent's corner pixels bound every position read.
  Wide u_low = 0, u_high = 0, v_low = 0, v_high = 0;
  bool first_corner = true;
  for (const int32_t x : {extent.column_x0, extent.column_x1 - 1}) {
    for (const int32_t y : {extent.rect.y0, extent.rect.y1 - 1}) {
      const Wide u = Wide{mapping.u0} + Wide{mapping.du_dx} * x + Wide{mapping.du_dy} * y;
      const Wide v = Wide{mapping.v0} + Wide{mapping.dv_dx} * x + Wide{mapping.dv_dy} * y;
      u_low = first_corner ? u : std::min(u_low, u);
      u_high = first_corner ? u : std::max(u_high, u);
      v_low = first_corner ? v : std::min(v_low, v);
      v_high = first_corner ? v : std::max(v_high, v);
      first_corner = false;
    }
  }
  // A filter reads its window around the position: a margin of its width on either side.
  int64_t margin = 1;
  if (filtered) {
    ImageFilter filter;
    filter.nearest = false;
    filter.mode = 0;
    margin += ImageResampler(mapping, filter).Table().taps;
  }
  int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  Wide shift_u = 0, shift_v = 0;
  const bool part_x = AxisWindow(u_low, u_high, margin, width, x0, x1, shift_u);
  const bool part_y = AxisWindow(v_low, v_high, margin, height, y0, y1, shift_v);
  if (!part_x && !part_y) return window;
  // The window's positions: the same phases, whole pixels fewer. They stay in 64 bits, as the
  // reduced start of the mapping did: the shift is under a period of the start's reduction
  // plus the extent's own reach, which the mapping's positions hold already.
  const Wide u0 = Wide{mapping.u0} - (part_x ? shift_u << 32 : 0);
  const Wide v0 = Wide{mapping.v0} - (part_y ? shift_v << 32 : 0);
  constexpr Wide kLimit = Wide{1} << 62;
  if (!(u0 > -kLimit && u0 < kLimit && v0 > -kLimit && v0 < kLimit)) return window;
  // The window's first pixel is the stretch's first: the stretch never starts before the
  // period's origin, and ends before the next period's end.
  if (part_x) {
    window.rect.x0 = static_cast<int32_t>(x0);
    window.rect.x1 = static_cast<int32_t>(x1);
    window.mapping.width = window.rect.x1 - window.rect.x0;
    window.mapping.u0 = static_cast<int64_t>(u0);
    window.mapping.cover_u0 = 0;
    window.mapping.cover_u1 = int64_t{window.mapping.width} << 32;
    window.wrap.period_x = 0;
  }
  if (part_y) {
    window.rect.y0 = static_cast<int32_t>(y0);
    window.rect.y1 = static_cast<int32_t>(y1);
    window.mapping.height = window.rect.y1 - window.rect.y0;
    window.mapping.v0 = static_cast<int64_t>(v0);
    window.mapping.cover_v0 = 0;
    window.mapping.cover_v1 = int64_t{window.mapping.height} << 32;
    window.wrap.period_y = 0;
  }
  return window;
}

RepeatingRasterWindow WidenRepeatingRasterWindow(const RepeatingRasterWindow& window,
                                                 const IntRect& rect) {
  RepeatingRasterWindow wide = window;
  ImageMapping& m = wide.mapping;
  if (window.wrap.period_x <= 0 && rect.x0 <= window.rect.x0 && rect.x1 >= window.rect.x1) {
    // The window starts (window.x0 - rect.x0) pixels later in the raster than the grown one.
    m.u0 += (int64_t{window.rect.x0} - rect.x0) << 32;
    wide.rect.x0 = rect.x0;
    wide.rect.x1 = rect.x1;
    m.width = rect.x1 - rect.x0;
    m.cover_u1 = m.width << 32;
  }
  if (window.wrap.period_y <= 0 && rect.y0 <= window.rect.y0 && rect.y1 >= window.rect.y1) {
    m.v0 += (int64_t{window.rect.y0} - rect.y0) << 32;
    wide.rect.y0 = rect.y0;
    wide.rect.y1 = rect.y1;
    m.height = rect.y1 - rect.y0;
    m.cover_v1 = m.height << 32;
  }
  return wide;
}

RepeatingImageSource* CreateRepeatingImageSource(EngineContext& ctx, const PaintExtent& extent,
                                                 const PixelBuffer& cell,
                                                 const ImageMapping& mapping, bool filtered,
                                                 const ImageWrap* wrap) {
  const IntRect& r = cell.Rect();
  if (cell.StoredAlpha() == nullptr || extent.column_x1 <= extent.column_x0 ||
      mapping.width != r.x1 - r.x0 || mapping.height != r.y1 - r.y0 ||
      cell.Layout().bytes_per_pixel > 32) {
    return nullptr;
  }
  Arena& arena = ctx.CurrentTask().TransientArena();
  ImageResampler* resampler = nullptr;
  if (filtered) {
    // A box: an oversampled cell is averaged down over exactly the raster pixels under each
    // device pixel, which keeps its edges as sharp as drawing it at the device's resolution.
    ImageFilter filter;
    filter.nearest = false;
    filter.mode = 0;
    resampler = arena.New<ImageResampler>(mapping, filter);
  }
  const ImageWrap repeats =
      wrap != nullptr ? *wrap : ImageWrap{r.x1 - r.x0, r.y1 - r.y0};
  return arena.New<RepeatingImageSource>(arena, extent, cell, mapping, repeats, resampler);
}

}  // namespace scryva
