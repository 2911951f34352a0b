#pragma once
// Byte-string routines of the lexer and the name trees.

#include <cstddef>
#include <cstdint>

namespace scryva {

// Three-way comparison of two byte ranges [a, a_end) and [b, b_end): at the first position
// where the bytes differ, their difference as unsigned bytes; otherwise -1 when a is a proper
// prefix of b, 1 when b is one of a, 0 when they are equal. Name-tree keys are ordered by
// unsigned bytes, so a key with bytes of 0x80 and above orders after plain ASCII.
int CompareByteRanges(const uint8_t* a, const uint8_t* a_end, const uint8_t* b,
                      const uint8_t* b_end);

// Whether a string of `count` decimal digits (no sign) fits a signed 32-bit integer: fewer
// than ten digits, or exactly ten that compare at most "2147483647". Leading zeros count as
// digits.
bool DecimalFitsInt32(const char* digits, size_t count);

}  // namespace scryva
