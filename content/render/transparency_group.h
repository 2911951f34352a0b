#pragma once
// The layers of transparency groups and clips: when content needs a buffer of its own, and in
// which colour space its colours blend.

#include "colour/icc/builtin_profiles.h"
#include "pdf/objects/optional_object.h"
#include "raster/color_space.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class EngineContext;
class GroupPainter;
class PaintSource;
class PdfObject;

// The blending space of a group dictionary: the space its "CS" names when "S" is
// Transparency, otherwise `fallback`. Runtime code 2 when "S" is missing or not a name.
CountedHandle<ColorSpace> ResolveGroupColorSpace(EngineContext& ctx, DocumentColorContext& colors,
                                                 const PdfObject& group,
                                                 const OptionalObject& resources,
                                                 ColorSpace& fallback);

// The blending space of an object's "Group" entry when it is a dictionary (a page's own
// group), otherwise `fallback`.
CountedHandle<ColorSpace> GroupColorSpaceOrDefault(EngineContext& ctx, DocumentColorContext& colors,
                                                   const PdfObject& object,
                                                   const OptionalObject& resources,
                                                   ColorSpace& fallback);

// What the content of a group (or the rest of a range under a clip mask) is drawn into. The
// parent itself when nothing asks for a buffer: no mask, fill alpha 1.0, blend mode Normal, a
// group that is not isolated and keeps the parent's space. Otherwise a fresh painter over the
// parent's extent ∩ `extent` (which the caller has cut to the mask's bounds). `group` may be
// null (a clip layer).
GroupPainter* CreateTransparencyGroupPainter(EngineContext& ctx, DocumentColorContext& colors,
                                             const PdfObject* group,
                                             const OptionalObject& resources,
                                             GroupPainter& parent, const PaintSource* mask,
                                             Fixed fill_alpha, int32_t blend_mode,
                                             const IntRect& extent);

}  // namespace scryva
