#pragma once
// A TJ array as its bytes: each element a tag byte and its data, so that an array of many
// short strings costs a few bytes an element rather than a record and an allocation each.
//
// Tag 0..239: a string of that many bytes, which follow.     240: a string, its length in four
// bytes (little-endian), then its bytes.     241: a whole number from -128 to 127 in one byte.
// 242: a number, its 16.16 value in four bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "content/operators/text_array_element.h"

namespace scryva {

class PackedTextArray {
 public:
  // Reads the elements one at a time; an element's string points into the packed bytes.
  class Iterator {
   public:
    explicit Iterator(const uint8_t* at) : at_(at) {}
    TextArrayElement operator*() const;
    Iterator& operator++();
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const uint8_t* at_;
  };

  PackedTextArray() = default;
  // `data` holds `count` packed elements in `size` bytes.
  PackedTextArray(const uint8_t* data, size_t size, size_t count)
      : data_(data), size_(size), count_(count) {}

  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  size_t Count() const { return count_; }
  Iterator begin() const { return Iterator(data_); }
  Iterator end() const { return Iterator(data_ + size_); }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t count_ = 0;
};

// The bytes one element takes packed.
size_t PackedElementSize(const TextArrayElement& element);
// Writes the element at `out` and returns the byte after it.
uint8_t* PackTextArrayElement(const TextArrayElement& element, uint8_t* out);
// The elements packed into one byte string (for arrays built outside a display list).
std::vector<uint8_t> PackTextArray(std::span<const TextArrayElement> elements);

}  // namespace scryva
