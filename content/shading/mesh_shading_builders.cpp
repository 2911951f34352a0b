// Triangle meshes and patch meshes: each builder rasterises its mesh while it is built
// (mesh_shading_paint.cpp).

#include "content/shading/mesh_shading_paint.h"
#include "content/shading/shading_builders.h"

namespace scryva {

PaintSource* CreateFreeFormMeshPaint(const ShadingArgs& args) {
  return BuildMeshShadingPaint(args, MeshShadingKind::kFreeForm);
}
PaintSource* CreateLatticeMeshPaint(const ShadingArgs& args) {
  return BuildMeshShadingPaint(args, MeshShadingKind::kLattice);
}
PaintSource* CreateCoonsPatchPaint(const ShadingArgs& args) {
  return BuildMeshShadingPaint(args, MeshShadingKind::kCoons);
}
PaintSource* CreateTensorPatchPaint(const ShadingArgs& args) {
  return BuildMeshShadingPaint(args, MeshShadingKind::kTensor);
}

}  // namespace scryva
