#include "pdf/objects/integer_token.h"

#include "pdf/io/character_classes.h"
#include "pdf/io/input_stream.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

constexpr uint64_t kOffsetLimit = uint64_t{1} << 63;

bool AtTokenEnd(InputStream& stream) {
  return !stream.EnsureData(false) ||
         (kCharacterClasses[stream.CurrentByte()] & kClassTokenEnd) != 0;
}

// Digits at the cursor, at most `limit`; the stream stands after them.
uint64_t ReadDigits(InputStream& stream, uint64_t limit) {
  EngineContext& ctx = stream.Context();
  if (!stream.EnsureData(false) || (kCharacterClasses[stream.CurrentByte()] & kClassNotDigit) != 0) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  uint64_t value = 0;
  while (stream.EnsureData(false)) {
    const uint8_t byte = stream.CurrentByte();
    if (byte < '0' || byte > '9') break;
    const uint64_t digit = byte - '0';
    if (value > (limit - digit) / 10) ThrowRuntimeError(ctx, kMalformed);
    value = value * 10 + digit;
    stream.Advance(1);
  }
  if (!AtTokenEnd(stream)) ThrowRuntimeError(ctx, kMalformed);
  return value;
}

}  // namespace

int32_t ReadIntegerToken(InputStream& stream) {
  bool negative = false;
  if (stream.EnsureData(false) && (stream.CurrentByte() == '+' || stream.CurrentByte() == '-')) {
    negative = stream.CurrentByte() == '-';
    stream.Advance(1);
  }
  // -2147483648 is the one value whose magnitude passes INT32_MAX.
  const uint64_t magnitude = ReadDigits(stream, negative ? uint64_t{INT32_MAX} + 1 : INT32_MAX);
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                  : static_cast<int32_t>(magnitude);
}

uint64_t ReadOffsetToken(InputStream& stream) { return ReadDigits(stream, kOffsetLimit - 1); }

}  // namespace scryva
