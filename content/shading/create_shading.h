#pragma once
// Painting a shading: the dispatch on ShadingType to the builder of each type.

#include <cstdint>

#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class ColorSpace;
struct DocumentColorContext;
class EngineContext;
class GraphicsState;
class PaintSource;
class PdfObject;
class RenderNotifier;

// What a shading is painted for: the document's colour context, in which its colour space is
// resolved, and the colour space of the surface that the paint lands on.
struct ShadingTarget {
  EngineContext& ctx;
  DocumentColorContext& colors;
  ColorSpace& space;
};

// What the dispatcher hands every builder.
struct ShadingArgs {
  const ShadingTarget& target;
  // Device pixels in which the paint is needed.
  IntRect device_area;
  // Shading space to device space.
  const FixedMatrix& matrix;
  int32_t intent;
  // True for the sh operator, which ignores Background.
  bool ignore_background;
  // Supplies the resources in which a named colour space is resolved.
  const GraphicsState& state;
  // The shading dictionary or stream.
  const PdfObject& shading;
  // Told (0, 3, 3) when a kind of shading cannot be drawn; may be null.
  RenderNotifier* notifier;
};

// The paint of `shading` over the device area, on the transient arena; null when nothing is to
// be painted (a degenerate shading, a singular matrix, a kind not drawn). A missing or
// non-integer ShadingType, a type outside 1 to 7 and malformed entries are runtime code 2.
PaintSource* CreateShadingByType(const ShadingTarget& target, const IntRect& device_area,
                                 const FixedMatrix& matrix, int32_t intent,
                                 bool ignore_background, const GraphicsState& state,
                                 const PdfObject& shading, RenderNotifier* notifier = nullptr);

}  // namespace scryva
