#pragma once
// The plain integers of file structure: object headers, cross-reference data, startxref.

#include <cstdint>

namespace scryva {

class InputStream;

// An integer token at the cursor: an optional sign and decimal digits, ended by white space,
// a delimiter or the end of the data. Runtime code 2 for anything else (a real, a name, no
// digits, the end of the data) and for a value outside the signed 32-bit range.
int32_t ReadIntegerToken(InputStream& stream);

// Decimal digits at the cursor as an unsigned 64-bit value, ended like an integer token:
// file offsets, which pass 2^31 in large files. Runtime code 2 without a digit, for a value
// that does not fit 63 bits, or when something other than a token end follows.
uint64_t ReadOffsetToken(InputStream& stream);

}  // namespace scryva
