#pragma once
// What the decode loops of the JBIG2 decoder do at every row: charge the engine's work
// budget, so that a long decode lets the other tasks run as every long loop of the engine
// does, and report how many rows they decoded before their data ran out.

#include <cstdint>

namespace scryva {

class EngineContext;
class Jbig2Bitmap;

// Charges one row (a bitmap row, a grid row of a halftone region, a text instance) of
// `pixels` pixels.
void Jbig2ChargeRow(EngineContext& ctx, uint64_t pixels);

// Fails with kJbig2Truncated when a decoder that returned `rows` stopped before the last row
// of `bitmap` because its coded data ran out.
void Jbig2RequireAllRows(EngineContext& ctx, uint32_t rows, const Jbig2Bitmap& bitmap);

}  // namespace scryva
