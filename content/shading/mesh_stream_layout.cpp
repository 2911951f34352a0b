#include "content/shading/mesh_stream_layout.h"

#include "pdf/io/bit_input.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/engine_error.h"

namespace scryva {
bool IsAllowedCoordinateBits(int bits) {
  switch (bits) {
    case 1: case 2: case 4: case 8: case 12: case 16: case 24: case 32:
      return true;
    default:
      return false;
  }
}

bool IsAllowedComponentBits(int bits) {
  switch (bits) {
    case 1: case 2: case 4: case 8: case 12: case 16:
      return true;
    default:
      return false;
  }
}

bool IsAllowedFlagBits(int bits) { return bits == 2 || bits == 4 || bits == 8; }

void CheckMeshStreamLayout(EngineContext& ctx, const MeshStreamLayout& layout, MeshStreamKind kind,
                           int component_count) {
  if (component_count < 1 || component_count > kMaxMeshComponents) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  if (!IsAllowedCoordinateBits(layout.bits_per_coordinate) ||
      !IsAllowedComponentBits(layout.bits_per_component)) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  if (kind != MeshStreamKind::kLattice && !IsAllowedFlagBits(layout.bits_per_flag)) {
    ThrowRuntimeError(ctx, kMalformed);
  }
}

MeshStreamLayout ReadMeshStreamLayout(EngineContext& ctx, const PdfObject& dictionary,
                                      MeshStreamKind kind, int component_count) {
  MeshStreamLayout layout;
  layout.bits_per_coordinate = dictionary.GetInt("BitsPerCoordinate");
  layout.bits_per_component = dictionary.GetInt("BitsPerComponent");
  if (kind != MeshStreamKind::kLattice) layout.bits_per_flag = dictionary.GetInt("BitsPerFlag");
  CheckMeshStreamLayout(ctx, layout, kind, component_count);
  // The length is checked before any element is read: the reader takes 4 + 2n numbers.
  const PdfObject decode = dictionary.GetArray("Decode");
  const size_t needed = 4 + 2 * static_cast<size_t>(component_count);
  if (decode.Count() < needed) ThrowRuntimeError(ctx, kMalformed);
  for (size_t i = 0; i < needed; ++i) layout.decode[i] = decode.FixedAt(static_cast<int64_t>(i));
  return layout;
}

Fixed DecodeMeshValue(BitInput& input, int bits, Fixed dmin, Fixed dmax) {
  uint32_t raw = input.ReadBits(bits);
  uint32_t largest = 0;
  if (bits >= 16) {
    raw >>= bits - 15;
    largest = 0x7FFF;
  } else {
    largest = (uint32_t{1} << bits) - 1;
  }
  const Fixed f = FixedDiv(static_cast<Fixed>(raw << 16), static_cast<Fixed>(largest << 16));
  // The two products are added in 64 bits so that a wide Decode range cannot wrap.
  const int64_t value = int64_t{FixedMul(dmax, f)} + FixedMul(dmin, kFixedOne - f);
  if (value > kFixedMax) return kFixedMax;
  if (value < kFixedMin) return kFixedMin;
  return static_cast<Fixed>(value);
}

}  // namespace scryva
