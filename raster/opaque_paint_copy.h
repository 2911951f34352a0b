#pragma once
// Normal of an opaque paint of 4-byte pixels over 4-byte pixels (the page or a group without
// shape): the backdrop is hidden, so the result is the paint's colour with alpha 255, which
// the source-over formula gives as well (D(s x 255) = s). A repeated pattern cell or an image
// row that is opaque everywhere is copied instead of composed.

#include <cstdint>

#include "raster/plane_records.h"

namespace scryva {

class Arena;
class EntryTable;
class StageHandler;

// Whether a paint triple reads the opaque plane as alpha and its colour from 4-byte pixels
// laid out as the page's (blue, green, red in bytes 0, 1, 2).
bool IsOpaqueFourBytePaint(const PlaneTriple* paint);

// The stage writing such a paint into the table's destination (4-byte pixels).
StageHandler* MakeOpaquePaintCopyStage(Arena& arena, EntryTable& table, const PlaneTriple& paint);

// `count` pixels: bytes 0 to 2 of each paint pixel, byte 3 set to 255. Four at a time where
// SSE2 exists; the scalar twin below is what the fast loop is tested against.
void CopyOpaquePixels(uint8_t* out, const uint8_t* paint, int32_t count);
void CopyOpaquePixelsScalar(uint8_t* out, const uint8_t* paint, int32_t count);

// The number of bytes equal to `value` at the start of `bytes` (at most `count`). Sixteen at a
// time where SSE2 exists, beside its scalar twin.
int32_t LeadingBytesEqualTo(const uint8_t* bytes, int32_t count, uint8_t value);
int32_t LeadingBytesEqualToScalar(const uint8_t* bytes, int32_t count, uint8_t value);
// The opaque run (bytes of 255) and the clear run (bytes of 0) at the start of a coverage row.
inline int32_t LeadingOpaqueBytes(const uint8_t* bytes, int32_t count) {
  return LeadingBytesEqualTo(bytes, count, 255);
}
inline int32_t LeadingClearBytes(const uint8_t* bytes, int32_t count) {
  return LeadingBytesEqualTo(bytes, count, 0);
}

// `count` opaque pixels of three colour components each into 4-byte page pixels: component
// k of a paint pixel at colour + k x component_step, pixels `pixel_step` apart, into bytes
// 2 - k, alpha 255. Packed red, green, blue (steps 1 and 3, an RGB image's row) takes the
// fastest loop the CPU has; every other layout the scalar twin.
void CopyOpaqueThreeComponents(uint8_t* out, const uint8_t* colour, int32_t component_step,
                               int32_t pixel_step, int32_t count);
void CopyOpaqueThreeComponentsScalar(uint8_t* out, const uint8_t* colour,
                                     int32_t component_step, int32_t pixel_step, int32_t count);

// The loops for packed red, green, blue, each tested against the scalar twin: byte shuffles
// (SSSE3, taken only where the CPU reports it), byte shifts (SSE2) and one pixel's word at a
// time. A loop the build or the CPU lacks is not available, and asking for it runs the
// scalar twin.
enum class PackedRgbCopy { kWords, kSse2, kSsse3 };
bool PackedRgbCopyAvailable(PackedRgbCopy loop);
void CopyOpaquePackedRgb(PackedRgbCopy loop, uint8_t* out, const uint8_t* colour,
                         int32_t count);

}  // namespace scryva
