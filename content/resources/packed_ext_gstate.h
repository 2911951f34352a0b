#pragma once
// ExtGState entries as a display list keeps them: only the entries a dictionary has.

#include <cstddef>
#include <cstdint>

#include "content/resources/parsed_ext_gstate.h"

namespace scryva {

// Most graphics-state dictionaries set one to three entries, and a page may name tens of
// thousands of them: the full ParsedExtGState, with a flag and a value for every entry, would
// be most of what the page's list holds. The packed form is a header word (the entries
// present as bits, the record's length in words above them) and one word per value present,
// in a fixed order; a dash array and a font take a few words, pointers as two. Two records
// of equal words unpack to equal states, so a list may share them.
//
// The words `record` packs to, the header included: at most kMaxPackedExtGStateWords.
size_t PackedExtGStateWords(const ParsedExtGState& record);
// Writes those words to `out`.
void PackExtGState(const ParsedExtGState& record, uint32_t* out);
// The record's length in words, read from its header.
size_t PackedExtGStateLength(const uint32_t* packed);
// The state `packed` was made from; entries absent keep their defaults.
ParsedExtGState UnpackExtGState(const uint32_t* packed);

inline constexpr size_t kMaxPackedExtGStateWords = 22;

}  // namespace scryva
