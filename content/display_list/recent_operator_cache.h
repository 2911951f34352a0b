#pragma once
// The cache that turns a repeated operator into one byte.

#include <cstddef>
#include <cstdint>

#include "content/display_list/display_list_format.h"
#include "runtime/chunked_sequence.h"

namespace scryva {

class EngineContext;

// The 220 operators most recently looked up, with where their operands lie in the list's
// streams, in a recency list. The recorder looks an operator up when it commits it: a match
// becomes the repeat code 36 + its index and its operands are dropped. A replay keeps its own
// copy, which evolves exactly as the recorder's did because the same operators are inserted
// and touched in the same order.
//
// The entries live in one accounted block that starts with room for a few and doubles as
// they are inserted: a chain of nested forms holds a recorder's cache and a replay's for
// every open form, and most such forms commit two or three operators. Indices are handed out
// in insertion order whatever the room, so the codes do not depend on it.
//
// The recorder's lookups compare a word summing up each entry's operands before the operands
// themselves: a page that sets a thousand fonts in turn fills the cache with Tf operators that
// differ only in their names, and every miss would otherwise walk the operands of them all.
class RecentOperatorCache {
 public:
  using BytePosition = ChunkedIterator<uint8_t>;
  using WordPosition = ChunkedIterator<uint32_t>;
  static constexpr uint8_t kNone = 255;
  // The room of the first block.
  static constexpr int kFirstCapacity = 4;

  explicit RecentOperatorCache(EngineContext& ctx) : ctx_(ctx) {}
  RecentOperatorCache(const RecentOperatorCache&) = delete;
  RecentOperatorCache& operator=(const RecentOperatorCache&) = delete;
  ~RecentOperatorCache();

  // Forgets every entry (the room stays).
  void Reset();
  // Forgets every entry and frees the room.
  void Release();
  int Count() const { return count_; }
  // Entries there is room for before the block grows.
  int Capacity() const { return capacity_; }
  // The bytes of the entries' block.
  size_t MemorySize() const { return BlockBytes(capacity_); }
  uint8_t OpcodeOf(int index) const { return opcodes_[index]; }
  BytePosition BytesOf(int index) const { return bytes_[index]; }
  WordPosition WordsOf(int index) const { return words_[index]; }
  uint32_t KeyOf(int index) const { return keys_[index]; }
  uint8_t Oldest() const { return oldest_; }
  uint8_t Newest() const { return newest_; }
  // Entries whose operands a lookup compared with the looked-up ones, so far.
  uint64_t OperandComparisons() const { return operand_comparisons_; }
  void CountOperandComparison() { ++operand_comparisons_; }

  // Makes entry `index` the newest.
  void Touch(int index);
  // A new entry for the operator, the newest; the oldest entry is reused once all 220 are
  // taken. Returns its index. Runtime code 0 when the block cannot grow, the cache unchanged.
  // `key`: what RecentOperatorKey gives for its operands (a replay, which never looks
  // operators up, leaves it 0).
  int Insert(uint8_t opcode, BytePosition bytes, WordPosition words, uint32_t key = 0);

 private:
  static size_t BlockBytes(int capacity) {
    return static_cast<size_t>(capacity) * (sizeof(BytePosition) + sizeof(WordPosition) +
                                            sizeof(uint32_t) + 3 * sizeof(uint8_t));
  }
  void Grow();
  void Unlink(int index);
  void LinkNewest(int index);

  EngineContext& ctx_;
  int count_ = 0;
  int capacity_ = 0;
  // One block: the positions first (aligned), the keys, then the three byte arrays.
  void* block_ = nullptr;
  BytePosition* bytes_ = nullptr;
  WordPosition* words_ = nullptr;
  uint32_t* keys_ = nullptr;
  uint8_t* opcodes_ = nullptr;
  uint8_t* older_ = nullptr;
  uint8_t* newer_ = nullptr;
  uint8_t oldest_ = kNone;
  uint8_t newest_ = kNone;
  uint64_t operand_comparisons_ = 0;
};

// The word a lookup compares first: a hash of the opcode and the operands.
uint32_t RecentOperatorKey(uint8_t opcode, RecentOperatorCache::BytePosition bytes,
                           size_t byte_count, RecentOperatorCache::WordPosition words,
                           size_t word_count);

// Looks the operator up: an entry matches when its opcode is `opcode` and the `byte_count`
// bytes and `word_count` words at its positions equal those at `bytes` and `words` (only
// entries of the same key are compared). A match is touched and its index returned; otherwise
// the operator is inserted and -1 returned.
int FindOrAddRecentOperator(RecentOperatorCache& cache, uint8_t opcode,
                            RecentOperatorCache::BytePosition bytes, size_t byte_count,
                            RecentOperatorCache::WordPosition words, size_t word_count);

}  // namespace scryva
