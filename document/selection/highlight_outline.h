#pragma once
// The outline of a highlight over a page's pixels, written by exclusive or: a fully covered
// pixel keeps its green and has its red and blue inverted (white shows green), and painting
// the same outline again restores every byte, so a view takes an old outline off its surface
// without rendering the page again.

#include "document/selection/selection_path.h"
#include "raster/device_output.h"
#include "raster/offscreen_bitmap.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class EngineContext;
class SpanRegion;

// Fills the path's quads, taken through `page_to_device`, over `surface`, whose pixel (0, 0)
// shows device pixel `surface_origin`; only inside the device rectangle `target` and the
// flagged spans of `region` (device coordinates; null: everywhere). Returns the device area
// painted (the fill's bounds within the target), empty when nothing was.
IntRect PaintHighlightOutline(EngineContext& ctx, const BitmapTarget& surface,
                              RasterPoint surface_origin, const SelectionPath& path,
                              const FixedMatrix& page_to_device, const IntRect& target,
                              const SpanRegion* region);

}  // namespace scryva
