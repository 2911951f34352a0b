#pragma once
// The borders of link annotations drawn without an appearance: a rectangle (or the bottom line
// of one) stroked straight into the page's painter in one opaque colour, from the annotation's
// C, BS and Border entries. A border ignores the page's clip, transparency and blend state.

#include <optional>

#include "pdf/objects/pdf_object.h"
#include "raster/packed_path.h"
#include "runtime/fixed_point.h"
#include "raster/stroke_params.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class EngineContext;
class GroupPainter;
class PaintSource;

// An opaque border colour, each component in 0..1.0.
struct BorderColor {
  Fixed red = 0;
  Fixed green = 0;
  Fixed blue = 0;
};

// The colour of an annotation's border: black without C; nothing when C has fewer than three
// elements. Components beyond the third are ignored; each is clamped into 0..1.0, so the
// common C [255 0 0] borders in red.
std::optional<BorderColor> ReadBorderColor(const PdfObject& annotation);

// Borders `rect` (default user space, normalised) as the annotation's C, BS and Border say,
// mapped to the device by `page_to_device`.
void DrawAnnotationBorder(const PdfObject& annotation, GroupPainter& target, const FixedRect& rect,
                          const FixedMatrix& page_to_device);

// BS << /W width /S style /D dashes >>: width 0 draws nothing; the rectangle is inset by half
// the width; /U strokes its bottom edge only, /D strokes it dashed ([3] without D), anything
// else solid.
void DrawBorderFromBS(EngineContext& ctx, const PdfObject& bs, const FixedRect& rect,
                      const BorderColor& color, GroupPainter& target,
                      const FixedMatrix& page_to_device);
// Border [h v width dashes]: fewer than three elements, a width of 0 or a fourth element that
// is not an array draw nothing; the corner radii are ignored.
void DrawBorderFromArray(EngineContext& ctx, const PdfObject& border, const FixedRect& rect,
                         const BorderColor& color, GroupPainter& target,
                         const FixedMatrix& page_to_device);
// Solid, width 1.0, inset by 0.5.
void DrawDefaultBorder(EngineContext& ctx, const FixedRect& rect, const BorderColor& color,
                       GroupPainter& target, const FixedMatrix& page_to_device);

// The closed path from `start` to `end`, stroked.
void StrokeAnnotationLine(EngineContext& ctx, const FixedPoint& start, const FixedPoint& end,
                          const StrokeParams& params, const BorderColor& color,
                          GroupPainter& target, const FixedMatrix& page_to_device);
// The closed rectangle (x0, y0), (x0, y1), (x1, y1), (x1, y0), stroked.
void StrokeAnnotationRect(EngineContext& ctx, const FixedRect& rect, const StrokeParams& params,
                          const BorderColor& color, GroupPainter& target,
                          const FixedMatrix& page_to_device);
// Strokes the path (default user space) through `page_to_device` and paints the stroke's
// coverage in the colour, inside the target's rectangle.
void StrokeAnnotationPath(EngineContext& ctx, const PackedPath& path, const StrokeParams& params,
                          const BorderColor& color, GroupPainter& target,
                          const FixedMatrix& page_to_device);
// Paints `coverage` in the opaque colour over `rect` ∩ the coverage's bounds. Only an RGB
// painter (every page painter is one) takes the colour; any other draws nothing.
void PaintSolidCoverage(EngineContext& ctx, const IntRect& rect, GroupPainter& target,
                        PaintSource& coverage, const BorderColor& color);

}  // namespace scryva
