#pragma once
// The lines of a classic cross-reference table: "oooooooooo ggggg n" and a line end.

#include <cstddef>
#include <cstdint>

#include "pdf/objects/xref_entry.h"

namespace scryva {

// The line length that the format prescribes: 18 bytes and a two-byte line end.
inline constexpr uint64_t kTableEntryBytes = 20;
// Line lengths met in files: some writers end each line with one byte ("\n") or three
// (" \r\n") instead of two, which a fixed stride of 20 bytes misreads after the first line.
inline constexpr uint64_t kMinTableEntryBytes = 19;
inline constexpr uint64_t kMaxTableEntryBytes = 21;

// The length of the line at the start of `bytes` (`size` of them readable), measured from
// its first byte through its line end (blanks, then CR LF, LF or CR): the stride of the
// lines of one subsection, which share their writer's line end. kTableEntryBytes when the
// line does not have an entry's shape or its length lies outside 19 to 21 bytes, so that a
// table read as before the measure existed.
// With `first`, also reads the line at that stride into it, as ParseTableEntry would (kind
// unreadable where that answers false): the first line of a subsection is looked at once.
uint64_t MeasureTableEntryStride(const uint8_t* bytes, size_t size, int64_t header_offset = 0,
                                 XRefEntry* first = nullptr);

// Reads the entry at the start of `bytes`, which must have the entry's shape within
// `stride` bytes: a digit first, the offset's digits, white space, the generation's digits,
// white space, 'n' or 'f', and nothing but white space after the letter up to `stride`.
// Answers false (and leaves `out` alone) when it does not: a misplaced stride must never
// read a line from the wrong bytes. An entry in use gets `header_offset` added.
bool ParseTableEntry(const uint8_t* bytes, size_t size, uint64_t stride, int64_t header_offset,
                     XRefEntry& out);

}  // namespace scryva
