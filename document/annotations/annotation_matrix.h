#pragma once
// Where an appearance lands: its box fitted onto the annotation's rectangle, kept at one size
// on the screen (NoZoom) or upright against the page's turn (NoRotate).

#include <cstdint>
#include <optional>

#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class EngineContext;

// The form matrix of an appearance: `matrix` (the stream's own), then the fit of the bounds of
// `bbox` under it onto `rect` (both normalised, default user space). `flags` is the
// annotation's F. `orientation` is the view's scale turned by its rotation, `page_to_device`
// the page's matrix to the device; NoZoom shrinks the rectangle about its upper-left corner by
// their scale ratio when the page is enlarged, NoRotate turns the appearance back about that
// corner so that it stays upright on the screen. Nothing when the box's bounds have no width
// or height (there is nothing to fit); runtime code 2 when the NoRotate turn cannot be
// inverted.
std::optional<FixedMatrix> AdjustAnnotationMatrix(EngineContext& ctx, int32_t flags,
                                                  const FixedRect& rect,
                                                  const FixedMatrix& matrix,
                                                  const FixedRect& bbox,
                                                  const FixedMatrix& orientation,
                                                  const FixedMatrix& page_to_device);

}  // namespace scryva
