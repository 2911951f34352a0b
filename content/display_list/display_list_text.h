#pragma once
// A display list as text: one line per recorded operator, for the developer tool and tests.

#include <cstdint>
#include <string>

#include "content/display_list/display_list.h"
#include "content/display_list/recent_operator_cache.h"

namespace scryva {

// Reads a display list's records in order, as a replay does (a copy of the recent-operator
// cache expands repeat codes), and writes each as a line of content syntax: the operator's
// name after its operands. A repeat is marked "% repeat N" (N its cache entry); a painted
// path lists its points first ("m", "l", "c" with three points, "h"), or its position in the
// content when it is recorded by position, and its box. A run of one clip path is written
// as the records it stands for, one line each (in the one text Next returns for it).
class DisplayListText {
 public:
  explicit DisplayListText(DisplayList& list);

  // The next recorded operator; false at the end of what is recorded now.
  bool Next(std::string& line);

 private:
  uint8_t NextByte();
  uint32_t NextWord();
  std::string NextName();
  std::string NextNumbers(int count);
  void Describe(uint8_t opcode, bool repeat, std::string& line);
  void DescribePath(std::string& line);
  void DescribeClipPathRun(std::string& line);
  void DescribeObject(uint32_t index, std::string& line);

  DisplayList& list_;
  ChunkedIterator<uint8_t> opcode_;
  ChunkedIterator<uint8_t> bytes_;
  ChunkedIterator<uint32_t> words_;
  ChunkedIterator<PackedPathPoint> points_;
  size_t opcodes_read_ = 0;
  RecentOperatorCache cache_;
  // The live word cursor while a repeat reads its operands at the cache entry's position:
  // the e f words of cm and Tm follow in the live stream.
  ChunkedIterator<uint32_t> live_words_;
  // The last painted path's line without its box, which a run repeats, and how many
  // painted paths came before (by-position boxes begin every kPathsPerBox of them).
  std::string last_path_;
  bool last_path_by_position_ = false;
  uint32_t path_paints_ = 0;
};

// A 16.16 value in decimal, at most five fraction digits, trailing zeros dropped.
std::string FormatFixed(Fixed value);

}  // namespace scryva
