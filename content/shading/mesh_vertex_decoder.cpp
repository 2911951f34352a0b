#include "content/shading/mesh_vertex_decoder.h"

#include "pdf/io/input_stream.h"
#include "runtime/engine_error.h"

namespace scryva {

void ReadMeshVertex(BitInput& input, const MeshStreamLayout& layout, int component_count,
                    MeshVertex& vertex) {
  vertex.x = DecodeMeshValue(input, layout.bits_per_coordinate, layout.decode[0], layout.decode[1]);
  vertex.y = DecodeMeshValue(input, layout.bits_per_coordinate, layout.decode[2], layout.decode[3]);
  for (int i = 0; i < component_count; ++i) {
    vertex.components[i] = DecodeMeshValue(input, layout.bits_per_component,
                                           layout.decode[4 + 2 * i], layout.decode[5 + 2 * i]);
  }
  input.AlignToByte();
}

FreeFormVertexDecoder::FreeFormVertexDecoder(InputStream& stream, const MeshStreamLayout& layout)
    : stream_(stream), input_(stream), layout_(layout) {}

int FreeFormVertexDecoder::ReadVertex(MeshVertex& vertex, int component_count) {
  // Every vertex ends on a byte boundary, so the end of the bytes is the end of the mesh.
  if (stream_.AtEnd()) return kEndOfMesh;
  const uint32_t flag = input_.ReadBits(layout_.bits_per_flag);
  ReadMeshVertex(input_, layout_, component_count, vertex);
  return static_cast<int>(flag & 0xFF);
}

LatticeVertexDecoder::LatticeVertexDecoder(EngineContext& ctx, InputStream& stream,
                                           const MeshStreamLayout& layout,
                                           int32_t vertices_per_row, int component_count)
    : stream_(stream), input_(stream), layout_(layout), rows_(ctx) {
  // A row of one vertex makes no triangle; a huge row would be allocated before a single
  // byte shows that the data is there.
  if (vertices_per_row < 2) ThrowRuntimeError(ctx, kMalformed);
  const uint64_t bytes = 2 * static_cast<uint64_t>(vertices_per_row) * sizeof(MeshVertex);
  if (bytes > kMaxRowBytes) ThrowRuntimeError(ctx, kMalformed);
  per_row_ = static_cast<size_t>(vertices_per_row);
  rows_.Resize(2 * per_row_);
  ReadRow(rows_.Data(), component_count);
  ReadRow(rows_.Data() + per_row_, component_count);
  upper_ = 0;
  next_ = 0;
}

void LatticeVertexDecoder::ReadRow(MeshVertex* row, int component_count) {
  for (size_t i = 0; i < per_row_; ++i) ReadMeshVertex(input_, layout_, component_count, row[i]);
}

int LatticeVertexDecoder::ReadVertex(MeshVertex& vertex, int component_count) {
  if (next_ == 2 * per_row_) {
    if (stream_.AtEnd()) return kEndOfMesh;
    // The lower row becomes the upper one and the new row is read over the old upper row.
    const size_t lower = per_row_ - upper_;
    ReadRow(rows_.Data() + upper_, component_count);
    upper_ = lower;
    next_ = 0;
  }
  const size_t lower = per_row_ - upper_;
  const size_t column = next_ / 2;
  vertex = rows_.Data()[(next_ % 2 == 0 ? upper_ : lower) + column];
  const int flag = next_ == 0 ? 0 : 1;
  ++next_;
  return flag;
}

}  // namespace scryva
