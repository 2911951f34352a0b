// Triangle meshes and patch meshes are not drawn yet: each paints nothing, and the caller
// reports the shading as not drawn.

#include "content/shading/shading_builders.h"

namespace scryva {

PaintSource* CreateFreeFormMeshPaint(const ShadingArgs&) { return nullptr; }
PaintSource* CreateLatticeMeshPaint(const ShadingArgs&) { return nullptr; }
PaintSource* CreateCoonsPatchPaint(const ShadingArgs&) { return nullptr; }
PaintSource* CreateTensorPatchPaint(const ShadingArgs&) { return nullptr; }

}  // namespace scryva
