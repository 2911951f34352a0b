#pragma once
// The parameters of CCITTFaxDecode data, with the defaults a missing DecodeParms entry has.

#include <cstdint>

namespace scryva {

struct CcittFaxParameters {
  // Negative: pure two-dimensional coding (Group 4); 0: one-dimensional (Group 3); positive:
  // mixed, with a tag bit before each row that says how it is coded.
  int32_t k = 0;
  bool end_of_line = false;         // rows are preceded by end-of-line codes
  bool encoded_byte_align = false;  // rows (or their end-of-line codes) end on byte boundaries
  int32_t columns = 1728;           // pixels per row
  int32_t rows = 0;                 // 0: not known
  bool end_of_block = true;         // the data ends with an end-of-block code
  bool black_is_1 = false;          // output black as 1 bits
  int32_t damaged_rows_before_error = 0;

  // Widths beyond this are refused as malformed: no real fax or scan comes near it, and the
  // decoder's row arrays grow with it.
  static constexpr int32_t kMaxColumns = 1 << 20;
};

}  // namespace scryva
