#pragma once
// The four-input multilinear kernel of grid tables, in two forms that give the same values:
// plain C++ and, on processors that have it, AVX2 (two corners' outputs per register).

#include <cstdint>

#include "runtime/fixed.h"

namespace scryva {

// Interpolates the 16 corners of a cell whose first sample is `origin`, corner c lying
// corner_offset[c] samples further; `outputs` (1 to 4) values per corner. Along the last
// input first, then the third, second and first; each step a + FixedMul(b - a, t), wrapping.
// Writes four values to `out` (those past `outputs` are unspecified).
void Multilinear4Plain(const Fixed* origin, const uint32_t* corner_offset, const Fixed* fraction,
                       int32_t outputs, Fixed* out);
// The same values; only to be called when CpuHasAvx2(). Reads no sample past a corner's
// `outputs` values.
void Multilinear4Avx2(const Fixed* origin, const uint32_t* corner_offset, const Fixed* fraction,
                      int32_t outputs, Fixed* out);
// Whether this build has the AVX2 form (x86 only).
bool Multilinear4HasAvx2Form();

}  // namespace scryva
