#include "content/shading/shading_row_painter.h"

#include <algorithm>
#include <cmath>

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

Fixed ShadingDoubleToFixed(double v) {
  const double scaled = std::nearbyint(v * kFixedOne);
  if (!(scaled > static_cast<double>(INT32_MIN))) return INT32_MIN;
  if (scaled >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<Fixed>(scaled);
}

ShadingRowPainter::ShadingRowPainter(const ShadingPaintContext& context,
                                     const ShadingDictionary& dictionary,
                                     int32_t function_inputs)
    : ShadingPainter(context, dictionary, function_inputs) {
  InitBase(0, nullptr, kUnboundedIntRect, 0);
}

PixelLayout ShadingRowPainter::Layout() const {
  return PixelLayout::InitColorOnly(PaintContext().destination->ComponentCount());
}

void ShadingRowPainter::AllocateRow() {
  if (Disabled()) return;
  Arena& arena = Context().CurrentTask().TransientArena();
  const IntRect& area = PaintContext().device_area;
  first_column_ = area.x0;
  columns_ = static_cast<int32_t>(std::clamp<int64_t>(int64_t{area.x1} - area.x0, 0, INT32_MAX));
  channels_ = Colors().DestinationCount();
  origin_ = IntRect{area.x0, area.y0, static_cast<int32_t>(int64_t{area.x0} + columns_), area.y1};
  const size_t columns = static_cast<size_t>(std::max(columns_, 1));
  const size_t channels = static_cast<size_t>(channels_);
  colour_ = static_cast<uint8_t*>(arena.Allocate(columns * channels));
  coverage_ = static_cast<uint8_t*>(arena.Allocate(columns));
  std::fill(colour_, colour_ + columns * channels, 0);
  std::fill(coverage_, coverage_ + columns, 0);
  // One row reused for every row: constant in y.
  colour_steps_ = PlaneSteps{channels_, 0, 1, channels_, 0, true};
  coverage_steps_ = PlaneSteps{-1, 0, 0, 1, 0, true};
  const PlaneDescriptor colour{colour_, &origin_, &colour_steps_};
  const PlaneDescriptor coverage{coverage_, &origin_, &coverage_steps_};
  triple_.shape = MakePlaneCursorOnArena(arena, &coverage);
  triple_.alpha = MakePlaneCursorOnArena(arena, &coverage);
  triple_.color = MakePlaneCursorOnArena(arena, &colour);
  InitBase(1, &triple_, kUnboundedIntRect, 0);
}

void ShadingRowPainter::SetRow(int32_t y) {
  row_ = y;
  FillRow();
}

void ShadingRowPainter::NextRow() {
  if (row_ < INT32_MAX) ++row_;
  FillRow();
}

void ShadingRowPainter::FillRow() {
  if (columns_ == 0 || colour_ == nullptr) return;
  PaintRow(row_);
}


void ShadingRowPainter::PaintInputs(int32_t i, const Fixed* inputs) {
  Colors().ColorAt(colour_ + static_cast<ptrdiff_t>(i) * channels_, 1, inputs);
  coverage_[i] = 255;
}

void ShadingRowPainter::PaintOutside(int32_t i) {
  uint8_t* pixel = colour_ + static_cast<ptrdiff_t>(i) * channels_;
  if (Colors().HasBackground()) {
    std::copy_n(Colors().BackgroundBytes(), channels_, pixel);
    coverage_[i] = 255;
  } else {
    // Premultiplied: nothing painted has no colour either.
    std::fill_n(pixel, channels_, 0);
    coverage_[i] = 0;
  }
}

}  // namespace scryva
