#pragma once
// The common row machinery of the painters that compute their colours lazily (function-based,
// axial and radial): the painter is its own paint source and fills one row buffer of colour
// and coverage for each row the rasteriser asks for.

#include <algorithm>
#include <cstdint>

#include "content/shading/shading_painter.h"
#include "raster/paint_source.h"
#include "raster/pixel_layout.h"
#include "runtime/fixed.h"

namespace scryva {

class ShadingRowPainter : public ShadingPainter, public PaintSource {
 public:
  ShadingRowPainter(const ShadingPaintContext& context, const ShadingDictionary& dictionary,
                    int32_t function_inputs);

  void SetRow(int32_t y) override;
  void NextRow() override;
  int32_t Run(int32_t, int32_t limit) override { return limit; }
  void CollectInputs(InputCollector& target) override { target.AddSource(this); }
  void Release() override {}

  // The layout of the buffer a BBox clip stages this paint in.
  PixelLayout Layout() const;

 protected:
  // Derived constructors call this last, once the painter knows whether it is disabled.
  void AllocateRow();
  // Fills every column of the row through the helpers below.
  virtual void PaintRow(int32_t y) = 0;

  int32_t FirstColumn() const { return first_column_; }
  int32_t Columns() const { return columns_; }
  // Column i (counted from FirstColumn) shows the colour table's colour at t.
  void PaintTableColor(int32_t i, Fixed t) {
    const ShadingColorTable& table = *Colors().Table();
    table_hint_ = table.IndexFrom(t, table_hint_);
    const uint8_t* entry = table.Entry(table_hint_);
    uint8_t* pixel = colour_ + static_cast<ptrdiff_t>(i) * channels_;
    if (channels_ == 3) {
      pixel[0] = entry[0], pixel[1] = entry[1], pixel[2] = entry[2];
    } else {
      std::copy_n(entry, channels_, pixel);
    }
    coverage_[i] = 255;
  }
  // Column i shows the colour of the inputs, computed through the colour state.
  void PaintInputs(int32_t i, const Fixed* inputs);
  // Column i lies outside the shading: Background when there is one, else nothing.
  void PaintOutside(int32_t i);

 private:
  void FillRow();

  int32_t first_column_ = 0;
  int32_t columns_ = 0;
  int32_t channels_ = 0;
  int32_t row_ = 0;
  // The colour table entry of the last PaintTableColor.
  int32_t table_hint_ = 0;
  IntRect origin_;
  uint8_t* colour_ = nullptr;
  uint8_t* coverage_ = nullptr;
  PlaneSteps colour_steps_;
  PlaneSteps coverage_steps_;
  PlaneTriple triple_;
};

// A double in shading units as a 16.16 value, rounded and saturated.
Fixed ShadingDoubleToFixed(double v);

}  // namespace scryva
