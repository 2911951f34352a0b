#pragma once
// The builders of triangle-mesh and patch-mesh shadings: the mesh is rasterised into the
// painter's own buffer while it is built, and the buffer is the paint.

#include "content/shading/create_shading.h"

namespace scryva {

enum class MeshShadingKind { kFreeForm, kLattice, kCoons, kTensor };

// Runtime code 2 for malformed entries or data; null when nothing is to be painted.
PaintSource* BuildMeshShadingPaint(const ShadingArgs& args, MeshShadingKind kind);

}  // namespace scryva
