#pragma once
// What the processor offers beyond SSE2, which every x86-64 has: loops that use more are chosen at
// run time, once, so that one build runs on every x86-64.

namespace scryva {

// Whether the processor has SSSE3 (byte shuffles, horizontal adds); false off x86-64.
bool CpuHasSsse3();
// Whether the processor has AVX2 (the integer operations on 32-byte registers).
bool CpuHasAvx2();

}  // namespace scryva
