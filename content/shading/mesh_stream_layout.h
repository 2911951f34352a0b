#pragma once
// How the vertices and patches of a mesh shading are packed in its stream: the bit widths
// and the Decode ranges, read from the shading dictionary and checked before any data is.

#include <array>
#include <cstdint>

#include "runtime/engine_context.h"
#include "runtime/fixed.h"

namespace scryva {

class BitInput;
class PdfObject;

// The most colour components a vertex carries (the largest DeviceN space has 32).
inline constexpr int kMaxMeshComponents = 32;

// Which fields the dictionary must carry beside the common ones.
enum class MeshStreamKind : uint8_t { kFreeForm, kLattice, kPatch };

struct MeshStreamLayout {
  int bits_per_coordinate = 0;
  int bits_per_component = 0;
  int bits_per_flag = 0;  // 0 for a lattice, which has no flags
  // x min, x max, y min, y max, then one pair per component.
  std::array<Fixed, 4 + 2 * kMaxMeshComponents> decode{};
};

// The widths the file format allows; anything else would make the reader consume a stream
// it cannot interpret.
bool IsAllowedCoordinateBits(int bits);
bool IsAllowedComponentBits(int bits);
bool IsAllowedFlagBits(int bits);

// Reads BitsPerCoordinate, BitsPerComponent, BitsPerFlag (unless a lattice) and the Decode
// pairs of `component_count` components. Runtime code 2 when one is missing, mistyped or
// outside the allowed widths, when Decode is too short, or for more than kMaxMeshComponents
// components.
MeshStreamLayout ReadMeshStreamLayout(EngineContext& ctx, const PdfObject& dictionary,
                                      MeshStreamKind kind, int component_count);
// The same checks on a layout built by hand.
void CheckMeshStreamLayout(EngineContext& ctx, const MeshStreamLayout& layout, MeshStreamKind kind,
                           int component_count);

// One packed value mapped onto [dmin, dmax]: the raw bits as a fraction of their largest
// value (widths of 16 and more are first reduced to 15 bits so the division stays in 16.16).
Fixed DecodeMeshValue(BitInput& input, int bits, Fixed dmin, Fixed dmax);

}  // namespace scryva
