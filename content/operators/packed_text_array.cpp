#include "content/operators/packed_text_array.h"

namespace scryva {

namespace {

constexpr uint8_t kLongString = 240;
constexpr uint8_t kSmallNumber = 241;
constexpr uint8_t kNumber = 242;

uint32_t ReadWord(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint8_t* WriteWord(uint32_t word, uint8_t* out) {
  for (int i = 0; i < 4; ++i) *out++ = static_cast<uint8_t>(word >> (8 * i));
  return out;
}

bool IsSmallNumber(Fixed number) {
  return (number & 0xFFFF) == 0 && number >= -128 * kFixedOne && number <= 127 * kFixedOne;
}

}  // namespace

TextArrayElement PackedTextArray::Iterator::operator*() const {
  TextArrayElement element;
  const uint8_t tag = *at_;
  if (tag < kLongString) {
    element.type = TextArrayElement::kString;
    element.length = tag;
    element.bytes = at_ + 1;
  } else if (tag == kLongString) {
    element.type = TextArrayElement::kString;
    element.length = ReadWord(at_ + 1);
    element.bytes = at_ + 5;
  } else if (tag == kSmallNumber) {
    element.number = static_cast<Fixed>(static_cast<int8_t>(at_[1])) * kFixedOne;
  } else {
    element.number = static_cast<Fixed>(ReadWord(at_ + 1));
  }
  return element;
}

PackedTextArray::Iterator& PackedTextArray::Iterator::operator++() {
  const uint8_t tag = *at_;
  if (tag < kLongString) {
    at_ += 1 + tag;
  } else if (tag == kLongString) {
    at_ += 5 + ReadWord(at_ + 1);
  } else {
    at_ += tag == kSmallNumber ? 2 : 5;
  }
  return *this;
}

size_t PackedElementSize(const TextArrayElement& element) {
  if (element.type == TextArrayElement::kString) {
    return (element.length < kLongString ? 1 : 5) + size_t{element.length};
  }
  return IsSmallNumber(element.number) ? 2 : 5;
}

uint8_t* PackTextArrayElement(const TextArrayElement& element, uint8_t* out) {
  if (element.type == TextArrayElement::kString) {
    if (element.length < kLongString) {
      *out++ = static_cast<uint8_t>(element.length);
    } else {
      *out++ = kLongString;
      out = WriteWord(element.length, out);
    }
    for (uint32_t i = 0; i < element.length; ++i) *out++ = element.bytes[i];
    return out;
  }
  if (IsSmallNumber(element.number)) {
    *out++ = kSmallNumber;
    *out++ = static_cast<uint8_t>(static_cast<int8_t>(element.number >> 16));
    return out;
  }
  *out++ = kNumber;
  return WriteWord(static_cast<uint32_t>(element.number), out);
}

std::vector<uint8_t> PackTextArray(std::span<const TextArrayElement> elements) {
  size_t size = 0;
  for (const TextArrayElement& e : elements) size += PackedElementSize(e);
  std::vector<uint8_t> bytes(size);
  uint8_t* out = bytes.data();
  for (const TextArrayElement& e : elements) out = PackTextArrayElement(e, out);
  return bytes;
}

}  // namespace scryva
