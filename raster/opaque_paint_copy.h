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

}  // namespace scryva
