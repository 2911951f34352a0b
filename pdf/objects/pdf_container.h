#pragma once
// The elements of an array, or the entries of a dictionary.

#include <cstddef>
#include <cstdint>

#include "pdf/objects/pdf_value.h"
#include "runtime/chunked_sequence.h"

namespace scryva {

class Arena;
struct PdfContainer;

// A container's values: one run of exactly as many values as it holds, right after the
// container on its arena. Indexed reads take one step.
class PdfValueList {
 public:
  size_t Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  const PdfValue* begin() const { return data_; }
  const PdfValue* end() const { return data_ + count_; }
  // The value at `index`, which must be below Count().
  const PdfValue& At(size_t index) const { return data_[index]; }
  // The last value; the list must not be empty.
  const PdfValue& Back() const { return data_[count_ - 1]; }

 private:
  friend PdfContainer* NewContainer(Arena& arena, const ChunkedSequence<PdfValue>& values,
                                    int64_t position, uint32_t tag);
  PdfValue* data_ = nullptr;
  uint32_t count_ = 0;
};

// Lives on the arena of the object that owns it and goes with that arena: it is built in
// arena memory and never destroyed on its own (its values share its allocation, so there is
// nothing to release).
//
// An array's values are its elements in order. A dictionary's values alternate key and
// value as they appeared in the file: key 1, value 1, key 2, value 2, ... Nothing checks or
// sorts the keys while parsing; duplicates stay and lookups take the first match. Keys that
// are not names, and a key without a value, are found by the lookups (runtime code 2).
//
// A page may hold tens of thousands of small inline dictionaries, so the header is kept to
// four words: the tag sits in the tail of the value list (a potentially-overlapping member
// lends it its padding).
struct PdfContainer {
  size_t Count() const { return values.Count(); }

  // Where the container was parsed: the scan's base position plus the stream position of
  // its opening bracket.
  int64_t parse_position = 0;
  // For the dictionary of a stream object: the position of its first data byte (the scan's
  // base position included); 0 for everything else.
  int64_t stream_position = 0;
  [[no_unique_address]] PdfValueList values;
  // A word of the parse's caller (the containing object stream's number, or 0).
  uint32_t tag = 0;
};
static_assert(sizeof(PdfContainer) == 32, "a container's header is four words");

// Builds a container on the arena holding a copy of `values`, in one allocation of exactly
// their size. Runtime code 0 when the arena cannot grow, code 1 for more values than a
// container counts (2^32 - 1).
PdfContainer* NewContainer(Arena& arena, const ChunkedSequence<PdfValue>& values,
                           int64_t position, uint32_t tag);

}  // namespace scryva
