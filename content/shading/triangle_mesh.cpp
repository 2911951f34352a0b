#include "content/shading/triangle_mesh.h"

#include <utility>

#include "runtime/engine_error.h"

namespace scryva {

void PaintTriangleMesh(EngineContext& ctx, MeshRaster& raster, MeshVertexDecoder& decoder,
                       const FixedMatrix& transform) {
  const int n = raster.ComponentCount();
  // The last triangle (a, b, c) and the slot the next vertex is read into.
  MeshVertex slots[4];
  MeshVertex* a = &slots[0];
  MeshVertex* b = &slots[1];
  MeshVertex* c = &slots[2];
  MeshVertex* fresh = &slots[3];
  // Flags 1 and 2 reuse the previous triangle, so they mean nothing before the first one.
  bool have_triangle = false;
  for (;;) {
    const int flag = decoder.ReadVertex(*fresh, n);
    if (flag == MeshVertexDecoder::kEndOfMesh) return;
    if (flag == 0) {
      std::swap(a, fresh);
      if (decoder.ReadVertex(*b, n) == MeshVertexDecoder::kEndOfMesh ||
          decoder.ReadVertex(*c, n) == MeshVertexDecoder::kEndOfMesh) {
        ThrowRuntimeError(ctx, kMalformed);
      }
    } else if (flag == 1 || flag == 2) {
      if (!have_triangle) ThrowRuntimeError(ctx, kMalformed);
      // (b, c, new) or (a, c, new): the vertex left out gives its slot to the next read.
      MeshVertex* dropped = flag == 1 ? a : b;
      if (flag == 1) {
        a = b;
      }
      b = c;
      c = fresh;
      fresh = dropped;
    } else {
      ThrowRuntimeError(ctx, kMalformed);
    }
    have_triangle = true;
    raster.PaintTriangle(*a, *b, *c, &transform);
  }
}

}  // namespace scryva
