#pragma once
// The numbers of a Type 1 font's clear and decrypted text: integers, reals and arrays of
// reals, read from token text.

#include <cstdint>
#include <string_view>

#include "runtime/fixed.h"

namespace scryva {

class EngineContext;

// A real from text[pos]: characters before the first sign, digit or point are skipped, then an
// optional sign, the integer part (kept modulo 65536) and at most five fraction digits
// (further digits are ignored, no rounding). `pos` ends at the first character that is not
// part of the number.
Fixed ParseType1Real(std::string_view text, size_t& pos);

// An integer: leading characters other than sign and digits are skipped, then an optional
// sign and the digits. Read in 64 bits and saturated at +-2^62 so that no length, count or code
// wraps into an accepted value; the callers range-check.
int64_t ParseType1Integer(std::string_view text);

// The reals of an array text "[a b ...]" or "{a b ...}" up to its closing bracket, the end of
// the text or `capacity` values; the count. Runtime code 2 when the text begins with neither
// bracket.
int32_t ParseType1RealArray(EngineContext& ctx, std::string_view text, Fixed* out, int32_t capacity);

}  // namespace scryva
