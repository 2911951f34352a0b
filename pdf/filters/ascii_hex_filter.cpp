#include "pdf/filters/ascii_hex_filter.h"

#include <array>
#include <utility>

namespace scryva {

namespace {

// Byte classes: 0..15 are nibble values.
constexpr uint8_t kHexSkip = 16;
constexpr uint8_t kHexEnd = 17;

constexpr std::array<uint8_t, 256> MakeHexClasses() {
  std::array<uint8_t, 256> classes{};
  for (auto& c : classes) c = kHexEnd;
  for (int i = 0; i < 10; ++i) classes['0' + i] = static_cast<uint8_t>(i);
  for (int i = 0; i < 6; ++i) {
    classes['A' + i] = static_cast<uint8_t>(10 + i);
    classes['a' + i] = static_cast<uint8_t>(10 + i);
  }
  for (uint8_t c : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20}) classes[c] = kHexSkip;
  return classes;
}

constexpr std::array<uint8_t, 256> kHexClasses = MakeHexClasses();

}  // namespace

AsciiHexFilter::AsciiHexFilter(EngineContext& ctx, ProviderHandle upstream)
    : StreamFilter(ctx, std::move(upstream)) {}

void AsciiHexFilter::Rewind() {
  StreamFilter::Rewind();
  high_nibble_ = kNoNibble;
}

size_t AsciiHexFilter::Decode(uint8_t* buffer, size_t capacity) {
  size_t written = 0;
  while (written < capacity && !IsAtEnd()) {
    if (!InputLeft()) {
      Refill();
      if (!IsAtEnd()) continue;
    } else {
      const uint8_t value = kHexClasses[*cursor_++];
      if (value == kHexSkip) continue;
      if (value != kHexEnd) {
        if (high_nibble_ == kNoNibble) {
          high_nibble_ = value;
        } else {
          buffer[written++] = static_cast<uint8_t>(high_nibble_ << 4 | value);
          high_nibble_ = kNoNibble;
        }
        continue;
      }
      SetAtEnd();
    }
    // The data has ended; there is room for the dangling nibble's byte.
    if (high_nibble_ != kNoNibble) {
      buffer[written++] = static_cast<uint8_t>(high_nibble_ << 4);
      high_nibble_ = kNoNibble;
    }
  }
  return written;
}

void CreateAsciiHexFilter(EngineContext& ctx, ProviderHandle& provider) {
  WrapProvider<AsciiHexFilter>(ctx, provider);
}

}  // namespace scryva
