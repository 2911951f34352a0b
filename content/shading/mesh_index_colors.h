#pragma once
// Vertex and patch colours of an Indexed colour space: each index is rounded to the nearest
// integer and converted to the destination colour space as it is read, so that the painters
// interpolate destination components and never blend indices.

#include "content/shading/mesh_vertex_decoder.h"
#include "content/shading/patch_decoder.h"

namespace scryva {

class ColorConverter;

// Converts one index through a value converter (Indexed to destination).
class MeshIndexConverter {
 public:
  explicit MeshIndexConverter(ColorConverter& converter) : converter_(converter) {}
  // Writes the destination components of the index nearest to `index`.
  void Convert(Fixed index, Fixed* out);

 private:
  ColorConverter& converter_;
};

class IndexedVertexDecoder final : public MeshVertexDecoder {
 public:
  IndexedVertexDecoder(MeshVertexDecoder& inner, MeshIndexConverter& converter)
      : inner_(inner), converter_(converter) {}
  // `component_count` is the destination's; the inner decoder reads one index.
  int ReadVertex(MeshVertex& vertex, int component_count) override;

 private:
  MeshVertexDecoder& inner_;
  MeshIndexConverter& converter_;
  MeshVertex read_;
};

// Reads patches of indices into a record of its own (so that continuing patches take the
// previous indices) and hands out converted copies.
class IndexedPatchReader {
 public:
  IndexedPatchReader(PatchDecoder& inner, MeshIndexConverter& converter)
      : inner_(inner), converter_(converter) {}
  bool ReadPatch(PatchRecord& record);

 private:
  PatchDecoder& inner_;
  MeshIndexConverter& converter_;
  PatchRecord read_;
};

}  // namespace scryva
