#pragma once
// Prev and XRefStm read straight from the bytes of a trailer written plainly.

#include <cstddef>
#include <cstdint>

namespace scryva {

// What a plain trailer states: each entry's integer, when present.
struct PlainTrailerOffsets {
  bool has_prev = false;
  bool has_hidden_stream = false;
  int32_t prev = 0;
  int32_t hidden_stream = 0;
};

// A chain of thousands of updates parses a trailer for each section only to learn its Prev
// and XRefStm; parsed as an object, the trailer cost more than the rest of its section.
//
// Reads the dictionary at the start of `bytes` when it is written plainly: "<<", then
// entries of a name key (without "#" escapes) and one value, "/Name", a non-negative
// integer of at most nine significant digits, a reference "N G R" of such integers, a hex
// string, or an array of names, such integers and hex strings; white space between tokens;
// ">>", and no "stream" keyword after it. Prev and XRefStm must be plain integers, each at
// most once. Answers false for anything else (a comment, a literal string, a nested
// dictionary, a real, a sign, a keyword, bytes cut short before the end of the data, ...),
// and the caller parses the trailer as an object: the object parser reads every dictionary
// accepted here with the same entries, so whichever way a trailer is read, its Prev and
// XRefStm, and its errors, are the same. `data_ends` says whether the data ends with
// `bytes`; otherwise what follows them is unknown.
bool ReadPlainTrailer(const uint8_t* bytes, size_t size, bool data_ends, PlainTrailerOffsets& out);

}  // namespace scryva
