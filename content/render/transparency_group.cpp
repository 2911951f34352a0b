#include "content/render/transparency_group.h"

#include "content/resources/color_space_entry.h"
#include "pdf/objects/pdf_object.h"
#include "raster/group_painter.h"
#include "raster/paint_extent.h"

namespace scryva {

CountedHandle<ColorSpace> ResolveGroupColorSpace(EngineContext& ctx, DocumentColorContext& colors,
                                                 const PdfObject& group,
                                                 const OptionalObject& resources,
                                                 ColorSpace& fallback) {
  const PdfObject kind = group.GetName("S");
  if (kind.NameText() == "Transparency") {
    const PdfObject space = group.Get("CS");
    if (!space.IsNull()) {
      CountedHandle<ColorSpace> made = ColorSpaceFromValue(space, resources, colors);
      if (made) return made;
    }
  }
  return CountedHandle<ColorSpace>(ctx, &fallback);
}

CountedHandle<ColorSpace> GroupColorSpaceOrDefault(EngineContext& ctx, DocumentColorContext& colors,
                                                   const PdfObject& object,
                                                   const OptionalObject& resources,
                                                   ColorSpace& fallback) {
  const PdfObject group = object.Get("Group");
  if (group.Type() != kValueDictionary) return CountedHandle<ColorSpace>(ctx, &fallback);
  return ResolveGroupColorSpace(ctx, colors, group, resources, fallback);
}

GroupPainter* CreateTransparencyGroupPainter(EngineContext& ctx, DocumentColorContext& colors,
                                             const PdfObject* group,
                                             const OptionalObject& resources,
                                             GroupPainter& parent, const PaintSource* mask,
                                             Fixed fill_alpha, int32_t blend_mode,
                                             const IntRect& extent) {
  const bool isolated = group != nullptr && group->GetBoolOr("I", false);
  // Knockout is read here so that a wrong type fails before anything is drawn; the page
  // renderer gives a knockout group a buffer of its own and knocks its elements out.
  if (group != nullptr) static_cast<void>(group->GetBoolOr("K", false));
  CountedHandle<ColorSpace> space(ctx, &parent.Space());
  if (isolated) space = ResolveGroupColorSpace(ctx, colors, *group, resources, parent.Space());
  const bool same_space = &*space == &parent.Space() || space->Equals(parent.Space());
  // An isolated group needs its own buffer even when nothing else does: blend modes inside it
  // must not see what lies under it.
  if (mask == nullptr && fill_alpha >= kFixedOne && blend_mode == 0 && same_space && !isolated) {
    return &parent;
  }
  const IntRect inside = IntersectRect(parent.Extent().rect, extent);
  return CreateGroupPainter(ctx, parent, MakePaintExtent(inside), isolated, blend_mode,
                            same_space ? nullptr : &*space);
}

}  // namespace scryva
