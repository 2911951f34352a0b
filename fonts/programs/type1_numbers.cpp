#include "fonts/programs/type1_numbers.h"

#include <algorithm>

#include "runtime/engine_error.h"

namespace scryva {

namespace {

constexpr int64_t kIntegerLimit = int64_t{1} << 62;

constexpr bool IsNumberDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsNumberSpace(char c) {
  return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}
constexpr bool IsClosing(char c) { return c == ']' || c == '}'; }

}  // namespace

Fixed ParseType1Real(std::string_view text, size_t& pos) {
  while (pos < text.size() && !IsNumberDigit(text[pos]) && text[pos] != '+' && text[pos] != '-' &&
         text[pos] != '.') {
    ++pos;
  }
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  uint32_t integer = 0;
  while (pos < text.size() && IsNumberDigit(text[pos])) {
    integer = (integer * 10 + static_cast<uint32_t>(text[pos++] - '0')) & 0xFFFF;
  }
  uint32_t fraction = 0;
  uint32_t scale = 1;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    for (; pos < text.size() && IsNumberDigit(text[pos]); ++pos) {
      if (scale == 100000) continue;
      fraction = fraction * 10 + static_cast<uint32_t>(text[pos] - '0');
      scale *= 10;
    }
  }
  // Wraps for integer parts of 32768 and above, which 16.16 cannot hold anyway.
  const uint32_t magnitude =
      (integer << 16) + static_cast<uint32_t>((uint64_t{fraction} << 16) / scale);
  return static_cast<Fixed>(negative ? 0u - magnitude : magnitude);
}

int64_t ParseType1Integer(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && !IsNumberDigit(text[pos]) && text[pos] != '+' && text[pos] != '-') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  int64_t value = 0;
  for (; pos < text.size() && IsNumberDigit(text[pos]); ++pos) {
    value = value > kIntegerLimit / 10 ? kIntegerLimit
                                       : std::min(kIntegerLimit, value * 10 + (text[pos] - '0'));
  }
  return negative ? -value : value;
}

int32_t ParseType1RealArray(EngineContext& ctx, std::string_view text, Fixed* out, int32_t capacity) {
  if (text.empty() || (text[0] != '[' && text[0] != '{')) ThrowRuntimeError(ctx, kMalformed);
  size_t pos = 1;
  int32_t count = 0;
  while (count < capacity) {
    while (pos < text.size() && IsNumberSpace(text[pos])) ++pos;
    if (pos >= text.size() || IsClosing(text[pos])) break;
    // The real reader skips what precedes a number; keep it from running past the bracket.
    size_t end = pos;
    while (end < text.size() && !IsNumberSpace(text[end]) && !IsClosing(text[end])) ++end;
    size_t cursor = 0;
    out[count++] = ParseType1Real(text.substr(pos, end - pos), cursor);
    pos = end;
  }
  return count;
}

}  // namespace scryva
