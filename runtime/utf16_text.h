#pragma once
// Routines on NUL-terminated UTF-16 strings, the form of paths and user-interface text
// throughout the program. None allocates; a null pointer reads as an empty string.

#include <cstddef>
#include <cstdint>

namespace scryva {

// The number of code units before the terminator.
size_t Utf16Length(const char16_t* s);
// -1, 0 or 1, comparing code units as unsigned 16-bit values; a prefix orders first.
int CompareUtf16(const char16_t* a, const char16_t* b);
// Writes value in decimal into out, a buffer of `capacity` units, and returns the address of
// the terminator written. Nothing is written for a capacity of 0 or less (out is returned);
// otherwise the terminator always is, the '-' of a negative value when one more unit is
// free, and then as many leading digits as fit.
char16_t* FormatIntUtf16(char16_t* out, int32_t value, int capacity);
// The cursor moved by one code point: two units for a surrogate, except that a surrogate
// directly before the terminator moves by one, so the cursor never passes the terminator.
const char16_t* Utf16Advance(const char16_t* cursor);
// The code point at the cursor, or -1 for a surrogate that does not start a valid pair.
int32_t Utf16DecodeAt(const char16_t* cursor);
// The value of the leading decimal digits of s. Digits may come from any block of
// kDigitZeroTable, mixed; the first unit that is no digit ends the number. A value past
// 0xFFFFFFFF saturates there.
uint32_t ParseDecimalUtf16(const char16_t* s);

// The digit zero of each block of ten decimal digits that ParseDecimalUtf16 accepts, in search
// order: ASCII, Arabic-Indic, Extended Arabic-Indic, Devanagari, Bengali, Gurmukhi, Gujarati,
// Oriya, Telugu, Kannada, Malayalam, Thai, Lao, Tibetan, Myanmar, Khmer, Mongolian, Fullwidth.
// Tamil digits are not among them.
inline constexpr char16_t kDigitZeroTable[18] = {
    0x0030, 0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0C66,
    0x0CE6, 0x0D66, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10};

}  // namespace scryva
