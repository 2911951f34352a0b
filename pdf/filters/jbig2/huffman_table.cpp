#include "pdf/filters/jbig2/huffman_table.h"

#include <cstring>

#include "pdf/filters/jbig2/jbig2_cursor.h"
#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_status.h"

namespace scryva {

Jbig2HuffmanTable::~Jbig2HuffmanTable() {
  heap_.Free(lines_);
  heap_.Free(order_);
}

template <class LengthOf>
void Jbig2HuffmanTable::Assign(uint32_t count, LengthOf length_of) {
  EngineContext& ctx = heap_.Context();
  std::memset(count_, 0, sizeof(count_));
  max_length_ = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const int length = length_of(i);
    ++count_[length];
    if (length > max_length_) max_length_ = length;
  }
  // Lines of length 0 get no code.
  count_[0] = 0;
  uint64_t first = 0;
  uint32_t start = 0;
  for (int length = 1; length <= max_length_; ++length) {
    first = (first + count_[length - 1]) << 1;
    // The codes of this length must stay below 2^length; past that, one code would be the
    // prefix of another and decoding would be ambiguous.
    if (first + count_[length] > (uint64_t{1} << length)) Jbig2Fail(ctx, kJbig2Malformed);
    first_code_[length] = first;
    start_[length] = start;
    start += count_[length];
  }
  auto* order = static_cast<uint32_t*>(heap_.AllocateArray(start, sizeof(uint32_t)));
  uint32_t next[kJbig2MaxHuffmanLength + 1];
  std::memcpy(next, start_, sizeof(next));
  for (uint32_t i = 0; i < count; ++i) {
    const int length = length_of(i);
    if (length != 0) order[next[length]++] = i;
  }
  heap_.Free(order_);
  order_ = order;
  line_count_ = count;
}

void Jbig2HuffmanTable::Build(std::span<const Jbig2HuffmanLine> lines) {
  EngineContext& ctx = heap_.Context();
  if (lines.size() > UINT32_MAX) Jbig2Fail(ctx, kJbig2TooLarge);
  for (const Jbig2HuffmanLine& line : lines) {
    if (line.prefix_length > kJbig2MaxHuffmanLength ||
        line.range_length > kJbig2MaxHuffmanLength) {
      Jbig2Fail(ctx, kJbig2Malformed);
    }
  }
  auto* copy = static_cast<Jbig2HuffmanLine*>(
      heap_.AllocateArray(lines.size(), sizeof(Jbig2HuffmanLine)));
  if (!lines.empty()) std::memcpy(copy, lines.data(), lines.size() * sizeof(Jbig2HuffmanLine));
  heap_.Free(lines_);
  lines_ = copy;
  Assign(static_cast<uint32_t>(lines.size()),
         [copy](uint32_t i) { return static_cast<int>(copy[i].prefix_length); });
}

void Jbig2HuffmanTable::BuildIndexed(std::span<const uint8_t> prefix_lengths) {
  EngineContext& ctx = heap_.Context();
  if (prefix_lengths.size() > UINT32_MAX) Jbig2Fail(ctx, kJbig2TooLarge);
  for (uint8_t length : prefix_lengths) {
    if (length > kJbig2MaxHuffmanLength) Jbig2Fail(ctx, kJbig2Malformed);
  }
  heap_.Free(lines_);
  lines_ = nullptr;
  Assign(static_cast<uint32_t>(prefix_lengths.size()),
         [prefix_lengths](uint32_t i) { return static_cast<int>(prefix_lengths[i]); });
}

int64_t Jbig2HuffmanTable::Decode(Jbig2Cursor& cursor, bool& oob) const {
  oob = false;
  uint64_t code = 0;
  for (int length = 1; length <= max_length_; ++length) {
    code = (code << 1) | static_cast<uint64_t>(cursor.ReadBit());
    if (count_[length] == 0 || code < first_code_[length]) continue;
    const uint64_t offset = code - first_code_[length];
    if (offset >= count_[length]) continue;
    const uint32_t line_number = order_[start_[length] + offset];
    if (lines_ == nullptr) return line_number;
    const Jbig2HuffmanLine& line = lines_[line_number];
    if (line.oob) {
      oob = true;
      return 0;
    }
    const int64_t bits = cursor.ReadBits(line.range_length);
    return line.lower ? line.range_low - bits : line.range_low + bits;
  }
  Jbig2Fail(heap_.Context(), kJbig2Malformed);
}

}  // namespace scryva
