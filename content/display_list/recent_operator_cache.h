#pragma once
// The cache that turns a repeated operator into one byte.

#include <cstdint>

#include "content/display_list/display_list_format.h"
#include "runtime/chunked_sequence.h"

namespace scryva {

// The 220 operators most recently looked up, with where their operands lie in the list's
// streams, in a recency list. The recorder looks an operator up when it commits it: a match
// becomes the repeat code 36 + its index and its operands are dropped. A replay keeps its own
// copy, which evolves exactly as the recorder's did because the same operators are inserted
// and touched in the same order.
class RecentOperatorCache {
 public:
  using BytePosition = ChunkedIterator<uint8_t>;
  using WordPosition = ChunkedIterator<uint32_t>;
  static constexpr uint8_t kNone = 255;

  RecentOperatorCache() { Reset(); }

  void Reset();
  int Count() const { return count_; }
  uint8_t OpcodeOf(int index) const { return opcodes_[index]; }
  BytePosition BytesOf(int index) const { return bytes_[index]; }
  WordPosition WordsOf(int index) const { return words_[index]; }
  uint8_t Oldest() const { return oldest_; }
  uint8_t Newest() const { return newest_; }

  // Makes entry `index` the newest.
  void Touch(int index);
  // A new entry for the operator, the newest; the oldest entry is reused once all 220 are
  // taken. Returns its index.
  int Insert(uint8_t opcode, BytePosition bytes, WordPosition words);

 private:
  void Unlink(int index);
  void LinkNewest(int index);

  int count_ = 0;
  uint8_t opcodes_[kRecentOperatorCount] = {};
  BytePosition bytes_[kRecentOperatorCount];
  WordPosition words_[kRecentOperatorCount];
  uint8_t oldest_ = kNone;
  uint8_t newest_ = kNone;
  uint8_t older_[kRecentOperatorCount] = {};
  uint8_t newer_[kRecentOperatorCount] = {};
};

// Looks the operator up: an entry matches when its opcode is `opcode` and the `byte_count`
// bytes and `word_count` words at its positions equal those at `bytes` and `words`. A match
// is touched and its index returned; otherwise the operator is inserted and -1 returned.
int FindOrAddRecentOperator(RecentOperatorCache& cache, uint8_t opcode,
                            RecentOperatorCache::BytePosition bytes, size_t byte_count,
                            RecentOperatorCache::WordPosition words, size_t word_count);

}  // namespace scryva
