#include "content/display_list/recent_operator_cache.h"

#include <algorithm>
#include <memory>

#include "runtime/accounted_memory.h"

namespace scryva {

RecentOperatorCache::~RecentOperatorCache() { FreeAccounted(ctx_, block_); }

void RecentOperatorCache::Reset() {
  count_ = 0;
  oldest_ = kNone;
  newest_ = kNone;
}

void RecentOperatorCache::Release() {
  Reset();
  FreeAccounted(ctx_, block_);
  block_ = nullptr;
  capacity_ = 0;
  bytes_ = nullptr;
  words_ = nullptr;
  keys_ = nullptr;
  opcodes_ = nullptr;
  older_ = nullptr;
  newer_ = nullptr;
}

void RecentOperatorCache::Grow() {
  const int capacity = std::min(capacity_ == 0 ? kFirstCapacity : capacity_ * 2,
                                kRecentOperatorCount);
  const auto room = static_cast<size_t>(capacity);
  void* block = AllocateOrThrow(ctx_, BlockBytes(capacity));
  auto* bytes = static_cast<BytePosition*>(block);
  auto* words = reinterpret_cast<WordPosition*>(bytes + room);
  auto* keys = reinterpret_cast<uint32_t*>(words + room);
  auto* opcodes = reinterpret_cast<uint8_t*>(keys + room);
  const auto count = static_cast<size_t>(count_);
  std::uninitialized_copy_n(bytes_, count, bytes);
  std::uninitialized_copy_n(words_, count, words);
  std::copy_n(keys_, count, keys);
  std::copy_n(opcodes_, count, opcodes);
  std::copy_n(older_, count, opcodes + room);
  std::copy_n(newer_, count, opcodes + 2 * room);
  FreeAccounted(ctx_, block_);
  block_ = block;
  capacity_ = capacity;
  bytes_ = bytes;
  words_ = words;
  keys_ = keys;
  opcodes_ = opcodes;
  older_ = opcodes + room;
  newer_ = opcodes + 2 * room;
}

void RecentOperatorCache::Unlink(int index) {
  const uint8_t older = older_[index];
  const uint8_t newer = newer_[index];
  if (older != kNone) newer_[older] = newer; else oldest_ = newer;
  if (newer != kNone) older_[newer] = older; else newest_ = older;
  older_[index] = kNone;
  newer_[index] = kNone;
}

void RecentOperatorCache::LinkNewest(int index) {
  const auto entry = static_cast<uint8_t>(index);
  older_[index] = newest_;
  newer_[index] = kNone;
  if (newest_ != kNone) newer_[newest_] = entry;
  newest_ = entry;
  if (oldest_ == kNone) oldest_ = entry;
}

void RecentOperatorCache::Touch(int index) {
  if (newest_ == index) return;
  Unlink(index);
  LinkNewest(index);
}

int RecentOperatorCache::Insert(uint8_t opcode, BytePosition bytes, WordPosition words,
                                uint32_t key) {
  int index;
  if (count_ < kRecentOperatorCount) {
    if (count_ == capacity_) Grow();
    index = count_++;
  } else {
    index = oldest_;
    Unlink(index);
  }
  opcodes_[index] = opcode;
  bytes_[index] = bytes;
  words_[index] = words;
  keys_[index] = key;
  LinkNewest(index);
  return index;
}

namespace {

template <class T>
bool SameElements(ChunkedIterator<T> a, ChunkedIterator<T> b, size_t count) {
  for (size_t i = 0; i < count; ++i, ++a, ++b) {
    if (*a != *b) return false;
  }
  return true;
}

}  // namespace

uint32_t RecentOperatorKey(uint8_t opcode, RecentOperatorCache::BytePosition bytes,
                           size_t byte_count, RecentOperatorCache::WordPosition words,
                           size_t word_count) {
  // FNV-1a over the opcode, the bytes and the words' bytes.
  constexpr uint32_t kPrime = 16777619;
  uint32_t hash = 2166136261u;
  const auto mix = [&](uint32_t byte) { hash = (hash ^ byte) * kPrime; };
  mix(opcode);
  for (size_t i = 0; i < byte_count; ++i, ++bytes) mix(*bytes);
  for (size_t i = 0; i < word_count; ++i, ++words) {
    const uint32_t word = *words;
    for (int shift = 0; shift < 32; shift += 8) mix((word >> shift) & 0xFF);
  }
  return hash;
}

int FindOrAddRecentOperator(RecentOperatorCache& cache, uint8_t opcode,
                            RecentOperatorCache::BytePosition bytes, size_t byte_count,
                            RecentOperatorCache::WordPosition words, size_t word_count) {
  const uint32_t key = RecentOperatorKey(opcode, bytes, byte_count, words, word_count);
  for (int i = 0; i < cache.Count(); ++i) {
    if (cache.KeyOf(i) != key || cache.OpcodeOf(i) != opcode) continue;
    cache.CountOperandComparison();
    if (!SameElements(cache.BytesOf(i), bytes, byte_count)) continue;
    if (!SameElements(cache.WordsOf(i), words, word_count)) continue;
    cache.Touch(i);
    return i;
  }
  cache.Insert(opcode, bytes, words, key);
  return -1;
}

}  // namespace scryva
