#pragma once
// How the engine's sorted maps and caches order their keys.
//
// Every comparison here is three-way: negative when `key` orders before `other`, positive
// after, 0 when the two share one node. KeyOrder<K> is what a CacheMap keyed by K uses.

#include <compare>
#include <cstdint>
#include <string_view>

namespace scryva {

// Turns a <=> result into -1, 0 or 1.
constexpr int ThreeWay(std::strong_ordering order) { return order < 0 ? -1 : (order > 0 ? 1 : 0); }

constexpr int CompareKeyInt32(int32_t key, int32_t other) { return ThreeWay(key <=> other); }
// Signed: -1 (all bits set) orders before 0, and 0x100000000 after 0xFFFFFFFF.
constexpr int CompareKeyInt64(int64_t key, int64_t other) { return ThreeWay(key <=> other); }

// Names and other byte strings: byte-wise, each byte unsigned, a prefix before the longer
// string. Names never contain a NUL, so this is also the order of NUL-terminated strings.
inline int CompareKeyName(std::string_view key, std::string_view other) {
  const int order = key.compare(other);  // char_traits<char> compares as unsigned char
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// An indirect object's number with its generation; a file offset with a length.
struct RefKey {
  int64_t value = 0;
  int32_t second = 0;
  friend bool operator==(const RefKey&, const RefKey&) = default;
};
constexpr int CompareKeyInt64Int(const RefKey& key, const RefKey& other) {
  if (key.value != other.value) return key.value < other.value ? -1 : 1;
  return ThreeWay(key.second <=> other.second);
}

// Six signed ints compared in the order 0, 1, 4, 5, 2, 3: the two leading words identify the
// object, the last two its variant, and the middle two (a size) vary fastest.
struct SixIntKey {
  int32_t words[6] = {};
  friend bool operator==(const SixIntKey&, const SixIntKey&) = default;
};
constexpr int CompareKeySixInts(const SixIntKey& key, const SixIntKey& other) {
  constexpr int kOrder[6] = {0, 1, 4, 5, 2, 3};
  for (int index : kOrder) {
    if (key.words[index] != other.words[index]) return key.words[index] < other.words[index] ? -1 : 1;
  }
  return 0;
}

// A half-open byte range [start, start + length). Ranges that overlap compare equal, so a
// lookup of any range finds the stored range it overlaps: a block map of a data source is
// searched this way. A range orders before another when it ends at or before the other's
// start; an empty range therefore orders before a stored range that starts where it lies,
// and finds the stored range it lies strictly inside. Two empty ranges order by start.
struct ByteRangeKey {
  uint64_t start = 0;
  uint32_t length = 0;
  friend bool operator==(const ByteRangeKey&, const ByteRangeKey&) = default;
};
constexpr bool LessByteRange(const ByteRangeKey& a, const ByteRangeKey& b) {
  if (a.length == 0 && b.length == 0) return a.start < b.start;
  // start + length may pass 2^64; such a range ends after every start.
  const uint64_t end = a.start + a.length;
  const bool end_wrapped = end < a.start;
  return !end_wrapped && end <= b.start;
}
constexpr int CompareKeyByteRange(const ByteRangeKey& key, const ByteRangeKey& other) {
  if (LessByteRange(key, other)) return -1;
  if (LessByteRange(other, key)) return 1;
  return 0;
}

// A font instance key: a signed id, three unsigned words, an unsigned byte and a flag. On a
// full tie a key without the flag orders before one with it.
struct SixPartKey {
  int32_t id = 0;
  uint32_t a = 0;
  uint32_t b = 0;
  uint32_t c = 0;
  uint8_t d = 0;
  bool flag = false;
  friend bool operator==(const SixPartKey&, const SixPartKey&) = default;
};
constexpr int CompareSixPartKeys(const SixPartKey& key, const SixPartKey& other) {
  if (key.id != other.id) return key.id < other.id ? -1 : 1;
  if (key.a != other.a) return key.a < other.a ? -1 : 1;
  if (key.b != other.b) return key.b < other.b ? -1 : 1;
  if (key.c != other.c) return key.c < other.c ? -1 : 1;
  if (key.d != other.d) return key.d < other.d ? -1 : 1;
  if (key.flag != other.flag) return key.flag ? 1 : -1;
  return 0;
}

// The order a CacheMap keyed by K uses; one is given below for every key kind.
template <class K>
struct KeyOrder;

template <>
struct KeyOrder<int32_t> {
  constexpr int operator()(int32_t key, int32_t other) const { return CompareKeyInt32(key, other); }
};
template <>
struct KeyOrder<int64_t> {
  constexpr int operator()(int64_t key, int64_t other) const { return CompareKeyInt64(key, other); }
};
template <>
struct KeyOrder<std::string_view> {
  int operator()(std::string_view key, std::string_view other) const {
    return CompareKeyName(key, other);
  }
};
template <>
struct KeyOrder<RefKey> {
  constexpr int operator()(const RefKey& key, const RefKey& other) const {
    return CompareKeyInt64Int(key, other);
  }
};
template <>
struct KeyOrder<SixIntKey> {
  constexpr int operator()(const SixIntKey& key, const SixIntKey& other) const {
    return CompareKeySixInts(key, other);
  }
};
template <>
struct KeyOrder<ByteRangeKey> {
  constexpr int operator()(const ByteRangeKey& key, const ByteRangeKey& other) const {
    return CompareKeyByteRange(key, other);
  }
};
template <>
struct KeyOrder<SixPartKey> {
  constexpr int operator()(const SixPartKey& key, const SixPartKey& other) const {
    return CompareSixPartKeys(key, other);
  }
};

}  // namespace scryva
