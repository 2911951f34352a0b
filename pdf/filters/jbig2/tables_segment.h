#pragma once
// The tables segment: a custom Huffman table that symbol dictionaries and text regions refer
// to.

#include <cstdint>
#include <initializer_list>

#include "pdf/filters/jbig2/huffman_table.h"
#include "pdf/filters/jbig2/jbig2_segment.h"

namespace scryva {

class Jbig2Decoder;
class Jbig2Heap;

// What a tables segment leaves with its segment.
class Jbig2CustomTable : public Jbig2SegmentResult {
 public:
  explicit Jbig2CustomTable(Jbig2Heap& heap) : table(heap) {}
  Jbig2HuffmanTable table;
};

// Reads the table's lines and builds it (type 53). Prefix or range lengths above 32 are
// kJbig2Malformed.
void Jbig2DecodeTablesSegment(Jbig2Decoder& decoder, Jbig2Segment& segment);

// The custom table of a referred-to segment, or null when it is not a decoded tables segment.
const Jbig2HuffmanTable* Jbig2SegmentTable(const Jbig2Segment& segment);

// Chooses the table of each Huffman-coded field of a dictionary or region: one of the field's
// standard tables, or the next custom table among the segment's referred tables segments, in
// the order the fields are chosen.
class Jbig2TableSelector {
 public:
  Jbig2TableSelector(Jbig2Decoder& decoder, const Jbig2Segment& segment)
      : decoder_(decoder), segment_(segment) {}

  // `value` picks standard table B.standard[value], or the next custom table when it equals
  // `custom`: null when none is left (the field's first use reports it). A value that names
  // neither is kJbig2Malformed.
  const Jbig2HuffmanTable* Select(int value, std::initializer_list<int> standard, int custom);

 private:
  Jbig2Decoder& decoder_;
  const Jbig2Segment& segment_;
  uint32_t next_ = 0;  // the referred-to segment to look at next for a custom table
};

}  // namespace scryva
