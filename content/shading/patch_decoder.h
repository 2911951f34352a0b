#pragma once
// The patch streams of Coons (type 6) and tensor-product (type 7) patch meshes.

#include <array>

#include "content/shading/mesh_stream_layout.h"
#include "pdf/io/bit_input.h"

namespace scryva {

class InputStream;

// One patch as read: its points in stream order (twelve boundary points, then for a tensor
// patch the four inner ones p11, p12, p22, p21) and its corner colours c0 (at p00), c1 (p03),
// c2 (p33) and c3 (p30). It keeps the previous patch while the next is read, since flags 1
// to 3 take their first edge from it.
struct PatchRecord {
  static constexpr int kMaxPoints = 16;
  std::array<Fixed, kMaxPoints> x{};
  std::array<Fixed, kMaxPoints> y{};
  Fixed colors[4][kMaxMeshComponents] = {};
};

// Grid index (4 i + j of p_ij) of each stream-order point of a tensor patch; a Coons patch
// uses the first twelve.
inline constexpr std::array<int, 16> kPatchStreamToGrid = {0,  1,  2,  3, 7,  11, 15, 14,
                                                           13, 12, 8,  4, 5,  6,  10, 9};

class PatchDecoder {
 public:
  // `tensor` selects sixteen points per patch, else twelve.
  PatchDecoder(InputStream& stream, const MeshStreamLayout& layout, bool tensor);

  // Reads the next patch into `record`: true when one was read, false at the end of the data.
  // Runtime code 2 when the data ends inside a patch.
  bool ReadPatch(PatchRecord& record, int component_count);
  bool IsTensor() const { return tensor_; }

 private:
  void ReadPoint(PatchRecord& record, int index);
  void ReadColor(Fixed* color, int component_count);

  InputStream& stream_;
  BitInput input_;
  MeshStreamLayout layout_;
  bool tensor_;
};

// The sixteen grid points (x then y, index 4 i + j) of a patch record.
struct TensorPatch {
  Fixed x[16] = {};
  Fixed y[16] = {};
};

// A tensor record's points arranged as the grid.
void TensorFromRecord(TensorPatch& tensor, const PatchRecord& record);
// The Coons patch's boundary in the grid and its four inner points chosen so that the tensor
// patch describes the same surface.
void ConvertCoonsToTensor(TensorPatch& tensor, const PatchRecord& coons);

}  // namespace scryva
