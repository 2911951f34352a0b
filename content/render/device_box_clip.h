#pragma once
// The bounding box of a form or group as a clip: a device rectangle when the box stays
// axis-aligned on the device, a coverage mask when the matrix turns it.

#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class Arena;
class ClipRegion;
class EngineContext;
class PaintSource;

// The clip region to draw the box's content under. `box` (user space, normalised) is mapped
// by `matrix`; `mask` receives null, or, when the matrix rotates or skews, the coverage of the
// turned box over the painter's rectangle ∩ the clip (the region then narrows to the mask's
// bounds). An axis-aligned box rounded outward narrows the region, which is returned as it
// is when it lies inside the box already. Made on `arena`.
ClipRegion* ClipToDeviceBox(EngineContext& ctx, Arena& arena, const FixedMatrix& matrix,
                            ClipRegion& clip, const IntRect& painter_rect, const FixedRect& box,
                            PaintSource*& mask);

}  // namespace scryva
