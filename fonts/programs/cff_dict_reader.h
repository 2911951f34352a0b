#pragma once
// Interpreting a CFF DICT: Top DICTs, FDArray font DICTs and Private DICTs.

#include <cstddef>
#include <cstdint>

#include "fonts/programs/cff_font_dict.h"
#include "fonts/programs/cff_top_dict.h"
#include "runtime/fixed.h"

namespace scryva {

class EngineContext;

// One operand of a DICT or charstring stack: integers are whole numbers, reals 16.16.
struct StackNumber {
  int32_t value = 0;
  bool is_real = false;
};

// Reads the real number whose nibbles start at `bytes[*position]` (just past the operator
// byte 30) and advances the position past its end nibble. Runtime code 2 for a malformed
// number, a part that grows past 214748364, a value outside 16.16 and data that ends inside
// the number. Exponents divide or multiply once per unit, stopping as soon as the value is
// 0; a value that leaves the 16.16 range is malformed rather than wrapped.
StackNumber ReadCffReal(EngineContext& ctx, const uint8_t* bytes, size_t length, size_t* position);

// Where the values of one DICT go.
struct CffDictTargets {
  CffTopDict* top = nullptr;
  CffFontDict* dict = nullptr;
  // Added to every offset operand (the position of the CFF data inside the file).
  int64_t base = 0;
  // The file position where this DICT starts (Subrs offsets are relative to it).
  int64_t dict_start = 0;
  // The Top DICT: once ROS has made the font CID-keyed, its FontMatrix is the top-level
  // matrix; everywhere else a FontMatrix follows the top-level matrix.
  bool top_level = false;
};

// Interprets `length` DICT bytes; a DICT of length 0 only sets bit 0 of the dictionary's
// flags. Runtime code 2 for reserved operators, wrong operand types, a full stack and
// values the program cannot honour (charstring type other than 2, CIDFontType other than 0).
void InterpretCffDict(EngineContext& ctx, const uint8_t* bytes, size_t length,
                      const CffDictTargets& targets);

}  // namespace scryva
