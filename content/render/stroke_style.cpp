#include "content/render/stroke_style.h"

#include "raster/stroke_driver.h"
#include "raster/stroke_params.h"

namespace scryva {

PaintSource* CreateStyledStrokeCoverage(EngineContext& ctx, const PaintExtent& extent,
                                        PackedPath::Iterator begin, PackedPath::Iterator end,
                                        const StrokeStyle& style, const FixedMatrix& matrix,
                                        const FixedMatrix* inverse) {
  StrokeParams params(ctx);
  params.line_width = style.line_width;
  params.miter_limit = style.miter_limit;
  params.line_join = style.line_join;
  params.line_cap = style.line_cap;
  params.dash_phase = style.dash_phase;
  params.dash_count = static_cast<int32_t>(style.dash_count);
  params.dash_lengths.Resize(style.dash_count);
  for (size_t i = 0; i < style.dash_count; ++i) params.dash_lengths[i] = style.dashes[i];
  return CreateStrokeCoverage(ctx, extent, begin, end, params, matrix, inverse);
}

}  // namespace scryva
