#pragma once
// Drawing the triangles of a free-form or lattice mesh from its vertex stream.

#include "content/shading/mesh_raster.h"
#include "content/shading/mesh_vertex_decoder.h"

namespace scryva {

// Reads every vertex and paints each triangle it completes, mapped through `transform`.
// Runtime code 2 for an unknown flag, for a flag 1 or 2 before any triangle was made, and for
// a flag-0 triangle cut short by the end of the data; triangles painted before stay painted.
void PaintTriangleMesh(EngineContext& ctx, MeshRaster& raster, MeshVertexDecoder& decoder,
                       const FixedMatrix& transform);

}  // namespace scryva
