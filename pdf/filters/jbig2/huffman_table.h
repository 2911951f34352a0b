#pragma once
// Huffman tables of the JBIG2 decoder: the standard tables, the custom tables of tables
// segments and the symbol-ID tables of text regions. Codes are canonical: a table is given by
// the prefix length of each line, codes of one length follow each other in line order, and a
// code of one length is the successor of the last code of the length below, doubled.

#include <cstddef>
#include <cstdint>
#include <span>

namespace scryva {

class Jbig2Cursor;
class Jbig2Heap;

// The longest prefix (and range) a line may have. Longer prefixes would need more than
// 2^32 lines to be meaningful; longer ranges give values no field holds.
inline constexpr int kJbig2MaxHuffmanLength = 32;

struct Jbig2HuffmanLine {
  int64_t range_low = 0;
  uint8_t prefix_length = 0;  // 0: the line has no code
  uint8_t range_length = 0;   // value bits after the prefix
  bool lower = false;         // the lower range line: its values count down from range_low
  bool oob = false;           // the out-of-band line
};

class Jbig2HuffmanTable {
 public:
  explicit Jbig2HuffmanTable(Jbig2Heap& heap) : heap_(heap) {}
  Jbig2HuffmanTable(const Jbig2HuffmanTable&) = delete;
  Jbig2HuffmanTable& operator=(const Jbig2HuffmanTable&) = delete;
  ~Jbig2HuffmanTable();

  // A table of value ranges. kJbig2Malformed for a prefix or range length above 32, or for
  // prefix lengths that no prefix code can have (more codes of a length than there is room
  // for).
  void Build(std::span<const Jbig2HuffmanLine> lines);
  // A table whose values are the line numbers (symbol IDs), one prefix length per line.
  void BuildIndexed(std::span<const uint8_t> prefix_lengths);

  // Reads one code and its range bits. The out-of-band line sets `oob` and yields 0. Bits that
  // match no line are kJbig2Malformed; running out of data is kJbig2Truncated.
  int64_t Decode(Jbig2Cursor& cursor, bool& oob) const;

  uint32_t LineCount() const { return line_count_; }

 private:
  template <class LengthOf>
  void Assign(uint32_t count, LengthOf length_of);

  Jbig2Heap& heap_;
  Jbig2HuffmanLine* lines_ = nullptr;  // null for an indexed table
  uint32_t* order_ = nullptr;          // line numbers by code: by length, then line order
  uint32_t line_count_ = 0;
  int max_length_ = 0;
  // Per prefix length: the first code, how many codes, and where they start in order_.
  uint64_t first_code_[kJbig2MaxHuffmanLength + 1] = {};
  uint32_t count_[kJbig2MaxHuffmanLength + 1] = {};
  uint32_t start_[kJbig2MaxHuffmanLength + 1] = {};
};

}  // namespace scryva
