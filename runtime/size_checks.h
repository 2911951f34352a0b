#pragma once
// Size arithmetic that throws instead of wrapping.

#include <cstdint>

namespace scryva {

class EngineContext;

// n rounded up to a multiple of 4; n of 0xFFFFFFFC or more throws runtime code 1.
uint32_t AlignSizeOrThrow(EngineContext& ctx, uint32_t n);
// count x size; 0 when count is 0; runtime code 1 when the product passes 0xFFFFFFFF.
uint32_t MultiplySizeOrThrow(EngineContext& ctx, uint32_t count, uint32_t size);
// count x size for 64-bit sizes; runtime code 1 when the product passes `limit`.
uint64_t MultiplySizeOrThrow64(EngineContext& ctx, uint64_t count, uint64_t size,
                               uint64_t limit = UINT64_MAX);

}  // namespace scryva
