#include "content/shading/mesh_index_colors.h"

#include "raster/color_space.h"

namespace scryva {

void MeshIndexConverter::Convert(Fixed index, Fixed* out) {
  const Fixed rounded = static_cast<Fixed>((int64_t{index} + kFixedHalf) & ~int64_t{0xFFFF});
  converter_.ConvertPixel(reinterpret_cast<uint8_t*>(out), sizeof(Fixed),
                          reinterpret_cast<const uint8_t*>(&rounded), sizeof(Fixed));
}

int IndexedVertexDecoder::ReadVertex(MeshVertex& vertex, int /*component_count*/) {
  const int flag = inner_.ReadVertex(read_, 1);
  if (flag == kEndOfMesh) return flag;
  vertex.x = read_.x;
  vertex.y = read_.y;
  converter_.Convert(read_.components[0], vertex.components);
  return flag;
}

bool IndexedPatchReader::ReadPatch(PatchRecord& record) {
  if (!inner_.ReadPatch(read_, 1)) return false;
  record.x = read_.x;
  record.y = read_.y;
  for (int c = 0; c < 4; ++c) converter_.Convert(read_.colors[c][0], record.colors[c]);
  return true;
}

}  // namespace scryva
