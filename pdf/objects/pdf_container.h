#pragma once
// The elements of an array, or the entries of a dictionary.

#include <cstddef>
#include <cstdint>

#include "pdf/objects/pdf_value.h"
#include "runtime/chunked_sequence.h"

namespace scryva {

class Arena;

// Lives on the arena of the object that owns it and goes with that arena: it is built in
// arena memory and never destroyed on its own (its sequence's blocks are arena blocks too,
// so there is nothing to release).
//
// An array's values are its elements in order. A dictionary's values alternate key and
// value as they appeared in the file: key 1, value 1, key 2, value 2, ... Nothing checks or
// sorts the keys while parsing; duplicates stay and lookups take the first match. Keys that
// are not names, and a key without a value, are found by the lookups (runtime code 2).
struct PdfContainer {
  PdfContainer(Arena& arena, size_t values_per_block, int64_t position, uint32_t tag_word)
      : parse_position(position), tag(tag_word), values(arena, values_per_block) {}

  size_t Count() const { return values.Count(); }

  // Where the container was parsed: the scan's base position plus the stream position of
  // its opening bracket.
  int64_t parse_position;
  // A word of the parse's caller (the containing object stream's number, or 0).
  uint32_t tag;
  // For the dictionary of a stream object: the position of its first data byte (the scan's
  // base position included); 0 for everything else.
  int64_t stream_position = 0;
  ChunkedSequence<PdfValue> values;
};

// Builds a container on the arena. Runtime code 0 when the arena cannot grow.
PdfContainer* NewContainer(Arena& arena, size_t values_per_block, int64_t position,
                           uint32_t tag);

}  // namespace scryva
