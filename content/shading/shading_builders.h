#pragma once
// One builder per ShadingType; CreateShadingByType picks it from the table in
// create_shading.cpp. Each builder returns the clipped paint or null (MakeShadingPainter).

#include "content/shading/create_shading.h"
#include "content/shading/shading_dictionary.h"
#include "content/shading/shading_paint_context.h"

namespace scryva {

class PaintSource;

using ShadingBuilder = PaintSource* (*)(const ShadingArgs& args);

// Function-based (type 1), axial (2) and radial (3).
PaintSource* CreateFunctionShadingPaint(const ShadingArgs& args);
PaintSource* CreateAxialShadingPaint(const ShadingArgs& args);
PaintSource* CreateRadialShadingPaint(const ShadingArgs& args);
// Free-form (4) and lattice (5) triangle meshes, Coons (6) and tensor-product (7) patch meshes:
// mesh_shading_builders.cpp.
PaintSource* CreateFreeFormMeshPaint(const ShadingArgs& args);
PaintSource* CreateLatticeMeshPaint(const ShadingArgs& args);
PaintSource* CreateCoonsPatchPaint(const ShadingArgs& args);
PaintSource* CreateTensorPatchPaint(const ShadingArgs& args);

// Steps 1 and 2 of every builder: the paint context from the render context, and the common
// dictionary entries.
ShadingPaintContext MakeShadingPaintContext(const ShadingArgs& args);
void ReadShadingDict(ShadingDictionary& out, const ShadingArgs& args);

}  // namespace scryva
