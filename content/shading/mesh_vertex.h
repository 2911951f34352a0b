#pragma once
// One vertex of a triangle mesh: position, colour components and the depth used by folded
// patches.

#include "content/shading/mesh_stream_layout.h"
#include "runtime/fixed.h"

namespace scryva {

struct MeshVertex {
  Fixed x = 0;
  Fixed y = 0;
  // The v parameter of a patch vertex (0 to 1.0); only read while a depth buffer is in use.
  Fixed depth = 0;
  Fixed components[kMaxMeshComponents] = {};
};

// Reads x, y and `component_count` components through the layout's Decode pairs, then
// drops the rest of the byte. Runtime code 2 when the data ends inside the vertex.
void ReadMeshVertex(BitInput& input, const MeshStreamLayout& layout, int component_count,
                    MeshVertex& vertex);

}  // namespace scryva
