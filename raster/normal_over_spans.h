#pragma once
// Normal source-over of one premultiplied paint pixel onto 4-byte pixels (B, G, R, alpha: the
// page and group buffers): every byte becomes D(s x 255 + (255 - s_alpha) x under), D the
// division by 255 rounded to nearest (byte_math.h), alpha included (the union of the alphas
// in that form). These are the bytes of every Normal stage over such pixels; any bytes are
// accepted, and a paint whose colour exceeds its alpha takes the byte-by-byte road.

#include <cstdint>

namespace scryva {

// `count` pixels of `under` composed into `out` (the same buffer, or one that does not overlap
// it): four pixels at a time in 16-bit lanes where SSE2 exists.
void NormalOverSolid(uint8_t* out, const uint8_t* under, int32_t count, const uint8_t paint[4]);
// The same, one pixel at a time: the twin the fast loop is tested against.
void NormalOverSolidScalar(uint8_t* out, const uint8_t* under, int32_t count,
                           const uint8_t paint[4]);
// The paint times a coverage byte, D(c x s) per byte: what a coverage mask makes of a paint.
void ScalePaintByCoverage(const uint8_t paint[4], int32_t coverage, uint8_t out[4]);

}  // namespace scryva
