#include "pdf/filters/ascii85_filter.h"

#include <array>
#include <utility>

#include "runtime/engine_error.h"

namespace scryva {

namespace {

// Byte classes: 0..84 are digit values.
constexpr uint8_t kSkip = 85;
constexpr uint8_t kZeros = 86;
constexpr uint8_t kEnd = 87;

constexpr std::array<uint8_t, 256> MakeBase85Classes() {
  std::array<uint8_t, 256> classes{};
  for (auto& c : classes) c = kEnd;
  for (int i = 0; i < 85; ++i) classes['!' + i] = static_cast<uint8_t>(i);
  for (int c = 8; c <= 13; ++c) classes[c] = kSkip;
  classes[' '] = kSkip;
  classes['z'] = kZeros;
  return classes;
}

constexpr std::array<uint8_t, 256> kBase85Classes = MakeBase85Classes();

constexpr uint64_t kPowersOf85[] = {1, 85, 85 * 85, 85 * 85 * 85, 85ull * 85 * 85 * 85};

}  // namespace

Ascii85Filter::Ascii85Filter(EngineContext& ctx, ProviderHandle upstream)
    : StreamFilter(ctx, std::move(upstream)) {}

void Ascii85Filter::Rewind() {
  StreamFilter::Rewind();
  group_ = 0;
  digits_ = 0;
  deferred_end_ = false;
}

size_t Ascii85Filter::FlushGroup(uint8_t* out) {
  // A partial group stands for its digits followed by the largest digits, which rounds its
  // bytes up to what the encoder cut off: (D + 1) x 85^(5 - n) keeps the same leading bytes.
  uint64_t value = digits_ == 5 ? group_ : (group_ + 1) * kPowersOf85[5 - digits_];
  if (value > UINT32_MAX) ThrowRuntimeError(Context(), kMalformed);
  const int count = digits_ == 5 ? 4 : digits_ - 1;
  for (int i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  group_ = 0;
  digits_ = 0;
  return static_cast<size_t>(count);
}

size_t Ascii85Filter::Decode(uint8_t* buffer, size_t capacity) {
  if (deferred_end_) {
    Refill();
    deferred_end_ = false;
    SetAtEnd();
    return 0;
  }
  size_t written = 0;
  while (capacity - written >= 4 && !IsAtEnd()) {
    if (!InputLeft()) {
      Refill();
      continue;  // without "~" a partial group is dropped
    }
    const uint8_t value = kBase85Classes[*cursor_];
    if (value < 85) {
      ++cursor_;
      group_ = group_ * 85 + value;
      if (++digits_ == 5) written += FlushGroup(buffer + written);
    } else if (value == kSkip) {
      ++cursor_;
    } else if (value == kZeros) {
      if (digits_ != 0) ThrowRuntimeError(Context(), kMalformed);
      ++cursor_;
      for (int i = 0; i < 4; ++i) buffer[written++] = 0;
    } else {
      ++cursor_;
      const bool last_of_block = !InputLeft();
      DiscardInput();
      if (digits_ > 1) written += FlushGroup(buffer + written);
      if (last_of_block) {
        deferred_end_ = true;
        break;
      }
      SetAtEnd();
    }
  }
  return written;
}

void CreateAscii85Filter(EngineContext& ctx, ProviderHandle& provider) {
  WrapProvider<Ascii85Filter>(ctx, provider);
}

}  // namespace scryva
