#include "content/shading/patch_decoder.h"

#include <cstring>

#include "pdf/io/input_stream.h"

namespace scryva {
namespace {

// Stream-order points and colours a continuing patch takes as its first edge: flag 1 the
// edge p03..p33, flag 2 p33..p30, flag 3 p30..p00 (the same positions in both stream orders).
constexpr int kSharedPoints[3][4] = {{3, 4, 5, 6}, {6, 7, 8, 9}, {9, 10, 11, 0}};
constexpr int kSharedColors[3][2] = {{1, 2}, {2, 3}, {3, 0}};

}  // namespace

PatchDecoder::PatchDecoder(InputStream& stream, const MeshStreamLayout& layout, bool tensor)
    : stream_(stream), input_(stream), layout_(layout), tensor_(tensor) {}

void PatchDecoder::ReadPoint(PatchRecord& record, int index) {
  record.x[index] =
      DecodeMeshValue(input_, layout_.bits_per_coordinate, layout_.decode[0], layout_.decode[1]);
  record.y[index] =
      DecodeMeshValue(input_, layout_.bits_per_coordinate, layout_.decode[2], layout_.decode[3]);
}

void PatchDecoder::ReadColor(Fixed* color, int component_count) {
  for (int k = 0; k < component_count; ++k) {
    color[k] = DecodeMeshValue(input_, layout_.bits_per_component, layout_.decode[4 + 2 * k],
                               layout_.decode[5 + 2 * k]);
  }
}

bool PatchDecoder::ReadPatch(PatchRecord& record, int component_count) {
  if (stream_.AtEnd()) return false;
  const int flag = static_cast<int>(input_.ReadBits(layout_.bits_per_flag) & 0xFF);
  const int points = tensor_ ? 16 : 12;
  const size_t color_bytes = sizeof(Fixed) * static_cast<size_t>(component_count);
  int first_read = 0;
  int first_color = 0;
  if (flag == 0) {
    first_read = 0;
  } else {
    if (flag <= 3) {
      const PatchRecord previous = record;
      for (int i = 0; i < 4; ++i) {
        record.x[i] = previous.x[kSharedPoints[flag - 1][i]];
        record.y[i] = previous.y[kSharedPoints[flag - 1][i]];
      }
      std::memcpy(record.colors[0], previous.colors[kSharedColors[flag - 1][0]], color_bytes);
      std::memcpy(record.colors[1], previous.colors[kSharedColors[flag - 1][1]], color_bytes);
    }
    // Other flags keep the record's first edge and colours as they are.
    first_read = 4;
    first_color = 2;
  }
  for (int i = first_read; i < points; ++i) ReadPoint(record, i);
  for (int c = first_color; c < 4; ++c) ReadColor(record.colors[c], component_count);
  input_.AlignToByte();
  return true;
}

void TensorFromRecord(TensorPatch& tensor, const PatchRecord& record) {
  for (int i = 0; i < 16; ++i) {
    tensor.x[kPatchStreamToGrid[i]] = record.x[i];
    tensor.y[kPatchStreamToGrid[i]] = record.y[i];
  }
}

namespace {

// One inner point from the corner p, its two neighbours along the boundary, the two far
// corners, the two boundary points next to those and the opposite corner. 64-bit sums keep
// huge coordinates from wrapping; the result saturates.
Fixed InnerPoint(const Fixed* g, int corner, int near_a, int near_b, int far_a, int far_b,
                 int side_a, int side_b, int opposite) {
  const int64_t sum = int64_t{FixedMul(-29127, g[corner])} +
                      FixedMul(43690, g[near_a]) + FixedMul(43690, g[near_b]) -
                      FixedMul(14563, g[far_a]) - FixedMul(14563, g[far_b]) +
                      FixedMul(21845, g[side_a]) + FixedMul(21845, g[side_b]) -
                      FixedMul(7281, g[opposite]);
  if (sum > kFixedMax) return kFixedMax;
  if (sum < kFixedMin) return kFixedMin;
  return static_cast<Fixed>(sum);
}

void FillInner(Fixed* g) {
  // Grid indices: p_ij at 4 i + j.
  g[5] = InnerPoint(g, 0, 1, 4, 3, 12, 7, 13, 15);     // p11
  g[6] = InnerPoint(g, 3, 2, 7, 0, 15, 4, 14, 12);     // p12
  g[9] = InnerPoint(g, 12, 8, 13, 0, 15, 1, 11, 3);    // p21
  g[10] = InnerPoint(g, 15, 11, 14, 12, 3, 8, 2, 0);   // p22
}

}  // namespace

void ConvertCoonsToTensor(TensorPatch& tensor, const PatchRecord& coons) {
  for (int i = 0; i < 12; ++i) {
    tensor.x[kPatchStreamToGrid[i]] = coons.x[i];
    tensor.y[kPatchStreamToGrid[i]] = coons.y[i];
  }
  FillInner(tensor.x);
  FillInner(tensor.y);
}

}  // namespace scryva
