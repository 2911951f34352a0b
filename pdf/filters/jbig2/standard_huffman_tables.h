#pragma once
// The fifteen standard Huffman tables of JBIG2 (tables B.1 to B.15), built from constant line
// data the first time a decoder needs one.

#include <cstddef>
#include <span>

#include "pdf/filters/jbig2/huffman_table.h"

namespace scryva {

class Jbig2Heap;

inline constexpr int kJbig2StandardTableCount = 15;

// The lines of standard table `number` (1 to 15): the ordinary lines in order, then the lower
// range line, the upper range line and the out-of-band line where the table has them.
std::span<const Jbig2HuffmanLine> Jbig2StandardTableLines(int number);

class Jbig2StandardTables {
 public:
  explicit Jbig2StandardTables(Jbig2Heap& heap);
  Jbig2StandardTables(const Jbig2StandardTables&) = delete;
  Jbig2StandardTables& operator=(const Jbig2StandardTables&) = delete;
  ~Jbig2StandardTables();

  // Table B.`number`, 1 to 15.
  const Jbig2HuffmanTable& Get(int number) const { return *tables_[number - 1]; }

 private:
  Jbig2Heap& heap_;
  Jbig2HuffmanTable* tables_[kJbig2StandardTableCount] = {};
};

}  // namespace scryva
