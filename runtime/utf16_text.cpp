#include "runtime/utf16_text.h"

namespace scryva {

namespace {

bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// The digit value of a unit, or -1.
int DigitValue(char16_t unit) {
  for (char16_t zero : kDigitZeroTable) {
    if (unit >= zero && unit - zero < 10) return unit - zero;
  }
  return -1;
}

}  // namespace

size_t Utf16Length(const char16_t* s) {
  if (s == nullptr) return 0;
  size_t length = 0;
  while (s[length] != 0) ++length;
  return length;
}

int CompareUtf16(const char16_t* a, const char16_t* b) {
  if (a == nullptr) a = u"";
  if (b == nullptr) b = u"";
  // char16_t is unsigned, so the comparison is by unsigned unit; the terminator orders first.
  for (;; ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
}

char16_t* FormatIntUtf16(char16_t* out, int32_t value, int capacity) {
  if (capacity <= 0) return out;
  // The magnitude in unsigned arithmetic, so that -2147483648 has one.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char16_t digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int room = capacity - 1;  // one unit is the terminator's
  if (value < 0 && room > 0) {
    *out++ = u'-';
    --room;
  }
  for (int i = count - 1; i >= 0 && room > 0; --i, --room) *out++ = digits[i];
  *out = 0;
  return out;
}

const char16_t* Utf16Advance(const char16_t* cursor) {
  if (!IsSurrogate(cursor[0]) || cursor[1] == 0) return cursor + 1;
  return cursor + 2;
}

int32_t Utf16DecodeAt(const char16_t* cursor) {
  const char16_t unit = cursor[0];
  if (!IsSurrogate(unit)) return unit;
  if (unit >= 0xDC00) return -1;  // a low surrogate cannot start a pair
  const char16_t low = cursor[1];
  if (low < 0xDC00 || low > 0xDFFF) return -1;
  return (((unit & 0x3FF) << 10) | (low & 0x3FF)) + 0x10000;
}

uint32_t ParseDecimalUtf16(const char16_t* s) {
  if (s == nullptr) return 0;
  uint64_t value = 0;
  for (; *s != 0; ++s) {
    const int digit = DigitValue(*s);
    if (digit < 0) break;
    // Once saturated the value stays there; later digits are still consumed.
    value = value * 10 + static_cast<uint64_t>(digit);
    if (value > UINT32_MAX) value = UINT32_MAX;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace scryva
