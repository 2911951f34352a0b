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

constexpr double kStepScale = 4294967296.0;  // 32.32
// Steps below 2^30 raster pixels per device pixel keep a 2^31-pixel row inside 2^62.
constexpr double kMaxStep = 1073741824.0;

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
    if (!(std::fabs(v) < kMaxStep)) return false;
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
  out.u0 = static_cast<int64_t>(std::floor(u0 * kStepScale));
  out.v0 = static_cast<int64_t>(std::floor(v0 * kStepScale));
  out.du_dx = static_cast<int64_t>(std::nearbyint(ia * kStepScale));
  out.dv_dx = static_cast<int64_t>(std::nearbyint(ib * kStepScale));
  out.du_dy = static_cast<int64_t>(std::nearbyint(ic * kStepScale));
  out.dv_dy = static_cast<int64_t>(std::nearbyint(id * kStepScale));
  out.cover_u1 = int64_t{width} << 32;
  out.cover_v1 = int64_t{height} << 32;
  out.device_bounds = IntRect{ClampToInt(device.x0), ClampToInt(device.y0),
                              ClampToInt(device.x1), ClampToInt(device.y1)};
  return true;
}

RepeatingImageSource::RepeatingImageSource(Arena& arena, const PaintExtent& extent,
                                           const PixelBuffer& cell, const ImageMapping& mapping,
                                           ImageResampler* resampler)
    : mapping_(mapping), resampler_(resampler) {
  const IntRect& r = cell.Rect();
  const PlaneSteps& alpha = *cell.StoredAlpha()->steps;
  image_.width = r.x1 - r.x0;
  image_.height = r.y1 - r.y0;
  image_.channels = cell.Layout().bytes_per_pixel;
  image_.row_bytes = alpha.row_stride;
  image_.data = std::span<const uint8_t>(
      cell.Data(), static_cast<size_t>(image_.row_bytes) * static_cast<size_t>(image_.height));
  wrap_ = ImageWrap{image_.width, image_.height};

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
  period_columns_ = copies ? RepeatingRowPeriod(mapping_, columns_) : 0;
  const int64_t rows = std::min<int64_t>(int64_t{origin_.y1} - origin_.y0, INT32_MAX);
  const int32_t period_rows =
      copies ? RepeatingColumnPeriod(mapping_, static_cast<int32_t>(rows)) : 0;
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
  // Every axis repeats, so every pixel is covered, and the raster's alpha says how much: an
  // opaque raster samples to opaque pixels (every filter row weighs exactly 1.0 in all).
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

int32_t RepeatingRowPeriod(const ImageMapping& mapping, int32_t columns) {
  if (mapping.dv_dx != 0 || mapping.du_dx == 0 || mapping.width <= 0) return 0;
  // Column x + p reads the position one whole raster width on (or back), which wraps to the
  // same pixels with the same phase: the row repeats exactly.
  const int64_t period_position = int64_t{mapping.width} << 32;
  const int64_t step = mapping.du_dx < 0 ? -mapping.du_dx : mapping.du_dx;
  if (step < 0 || period_position % step != 0) return 0;
  const int64_t period = period_position / step;
  return period < columns ? static_cast<int32_t>(period) : 0;
}

int32_t RepeatingColumnPeriod(const ImageMapping& mapping, int32_t rows) {
  if (mapping.du_dy != 0 || mapping.dv_dy == 0 || mapping.height <= 0) return 0;
  const int64_t period_position = int64_t{mapping.height} << 32;
  const int64_t step = mapping.dv_dy < 0 ? -mapping.dv_dy : mapping.dv_dy;
  if (step < 0 || period_position % step != 0) return 0;
  const int64_t period = period_position / step;
  return period < rows ? static_cast<int32_t>(period) : 0;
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

RepeatingImageSource* CreateRepeatingImageSource(EngineContext& ctx, const PaintExtent& extent,
                                                 const PixelBuffer& cell,
                                                 const ImageMapping& mapping, bool filtered) {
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
  return arena.New<RepeatingImageSource>(arena, extent, cell, mapping, resampler);
}

}  // namespace scryva
