#pragma once
// A finished raster repeated across the device: a pattern cell rendered once, premultiplied,
// read back at every device pixel through the cell's period. The raster's own alpha becomes
// the paint's shape and alpha, its colour the paint's colour, so a repeated cell composites
// through the ordinary stages like any other paint. Filtering reads across the seams from the
// neighbouring copy, so tiles join without a visible edge.

#include <cstdint>

#include "raster/image_mapping.h"
#include "raster/image_resampler.h"
#include "raster/image_sampling.h"
#include "raster/paint_extent.h"
#include "raster/paint_source.h"

namespace scryva {

class Arena;
class EngineContext;
class PixelBuffer;

// An affine map in doubles, x' = a x + c y + tx and y' = b x + d y + ty.
struct AffineMap {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// The positions in a `width` x `height` raster of the device pixel centres, for a raster
// mapped to the device by `raster_to_device` and repeated with the raster's size as period.
// The start is reduced by whole periods so that any translation keeps exact positions. False
// for a singular map, an empty raster or steps too large to step in 32.32.
bool MapRepeatingRaster(const AffineMap& raster_to_device, int32_t width, int32_t height,
                        const IntRect& device, ImageMapping& out);

// The device columns after which every row of the mapping repeats exactly (the raster's width
// is a whole number of upright columns), or 0 when the rows do not repeat within `columns`.
int32_t RepeatingRowPeriod(const ImageMapping& mapping, int32_t columns);

// The device rows after which the whole row repeats exactly (moving down a row does not move
// along the raster's rows, and its height is a whole number of device rows), or 0 when rows do
// not repeat within `rows`.
int32_t RepeatingColumnPeriod(const ImageMapping& mapping, int32_t rows);

// The part of a repeated raster that the pixels of an extent read. When the extent reads less
// than one period along an axis, only that stretch of the raster (filter margins included)
// is needed: it is drawn alone, and read as an image of its own that does not repeat along
// that axis. `rect` starts inside the raster and may run on past its far edge into the next
// period (to under twice its size); `mapping` maps the device onto it.
struct RepeatingRasterWindow {
  IntRect rect;
  ImageMapping mapping;
  ImageWrap wrap;
};

// The window of `mapping` (from MapRepeatingRaster) read by `extent`, filtered or not. The
// whole raster, repeated, when the extent reads a period or more along both axes.
RepeatingRasterWindow WindowRepeatingRaster(const ImageMapping& mapping,
                                            const PaintExtent& extent, bool filtered);

// The window grown to `rect` (which holds it and lies inside the raster, as must the window)
// along the axes that do not repeat, its mapping moved with its origin.
RepeatingRasterWindow WidenRepeatingRasterWindow(const RepeatingRasterWindow& window,
                                                 const IntRect& rect);

// Turns off (false) or on the shortcuts a repeated raster takes: rows sampled for one period
// and copied, rows kept for the rows that repeat them, an opaque raster composited as a copy.
// Returns the previous setting. Tests compare the two; every drawing keeps them on.
bool SetRepeatingImageShortcuts(bool enabled);

class RepeatingImageSource final : public PaintSource {
 public:
  // `cell` (its stored alpha, and colour when it has some) must outlive the source, as must
  // `resampler` (null for nearest sampling).
  RepeatingImageSource(Arena& arena, const PaintExtent& extent, const PixelBuffer& cell,
                       const ImageMapping& mapping, ImageWrap wrap,
                       ImageResampler* resampler);

  void SetRow(int32_t y) override;
  void NextRow() override;
  int32_t Run(int32_t, int32_t limit) override { return limit; }
  void CollectInputs(InputCollector& target) override { target.AddSource(this); }
  void Release() override {}

 private:
  void SampleRow();
  void SampleInto(uint8_t* pixels, int32_t y);
  void PointCursorsAt(uint8_t* row);

  ImageSamples image_;
  ImageMapping mapping_;
  ImageWrap wrap_;
  ImageResampler* resampler_ = nullptr;
  IntRect origin_;
  int32_t columns_ = 0;
  int32_t period_columns_ = 0;
  int32_t row_ = 0;
  uint8_t* pixels_ = nullptr;
  // Rows that repeat down the extent are sampled once each, on first use, into the cache.
  int32_t period_rows_ = 0;
  size_t row_bytes_ = 0;
  uint8_t* row_cache_ = nullptr;
  bool* row_cached_ = nullptr;
  uint8_t* scratch_coverage_ = nullptr;
  FilterTap* taps_ = nullptr;
  PlaneSteps alpha_steps_;
  PlaneSteps colour_steps_;
  PlaneTriple triple_;
};

// On the current task's transient arena; null (nothing to draw) when the cell has no stored
// alpha, the mapping does not match its size or the extent holds no columns. `wrap` says
// which axes repeat (null: both, with the cell's size as period). A cell opaque
// everywhere gives a source that says so, which composites as a plain copy.
RepeatingImageSource* CreateRepeatingImageSource(EngineContext& ctx, const PaintExtent& extent,
                                                 const PixelBuffer& cell,
                                                 const ImageMapping& mapping, bool filtered,
                                                 const ImageWrap* wrap = nullptr);

}  // namespace scryva
