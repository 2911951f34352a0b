#pragma once
// The vertex streams of free-form (type 4) and lattice-form (type 5) triangle meshes.

#include <cstdint>

#include "content/shading/mesh_vertex.h"
#include "pdf/io/bit_input.h"
#include "runtime/typed_buffer.h"

namespace scryva {

class InputStream;

class MeshVertexDecoder {
 public:
  // What ReadVertex answers once the data is used up.
  static constexpr int kEndOfMesh = 255;

  virtual ~MeshVertexDecoder() = default;
  // The vertex's flag (0 starts a triangle, 1 and 2 continue one), or kEndOfMesh.
  virtual int ReadVertex(MeshVertex& vertex, int component_count) = 0;
};

// Each vertex is preceded by its flag.
class FreeFormVertexDecoder final : public MeshVertexDecoder {
 public:
  FreeFormVertexDecoder(InputStream& stream, const MeshStreamLayout& layout);
  int ReadVertex(MeshVertex& vertex, int component_count) override;

 private:
  InputStream& stream_;
  BitInput input_;
  MeshStreamLayout layout_;
};

// Rows of VerticesPerRow vertices; each pair of rows is handed out as a triangle strip
// (upper 0, lower 0, upper 1, lower 1, ...), the first with flag 0 and the rest with flag 1.
class LatticeVertexDecoder final : public MeshVertexDecoder {
 public:
  // The bytes the two rows may take; a larger VerticesPerRow is refused before allocating.
  static constexpr uint64_t kMaxRowBytes = uint64_t{16} << 20;

  // Reads the first two rows. Runtime code 2 for VerticesPerRow below 2 or beyond the cap,
  // and when the data ends inside those rows.
  LatticeVertexDecoder(EngineContext& ctx, InputStream& stream, const MeshStreamLayout& layout,
                       int32_t vertices_per_row, int component_count);
  int ReadVertex(MeshVertex& vertex, int component_count) override;

 private:
  void ReadRow(MeshVertex* row, int component_count);

  InputStream& stream_;
  BitInput input_;
  MeshStreamLayout layout_;
  size_t per_row_ = 0;
  TypedBuffer<MeshVertex> rows_;  // upper row then lower row
  size_t upper_ = 0;              // offset of the upper row within rows_
  size_t next_ = 0;               // next vertex to hand out within the pair
};

}  // namespace scryva
