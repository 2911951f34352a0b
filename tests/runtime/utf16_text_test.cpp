#include "runtime/utf16_text.h"

#include <gtest/gtest.h>

#include <string>

namespace scryva {
namespace {

TEST(Utf16TextTest, Length) {
  EXPECT_EQ(Utf16Length(nullptr), 0u);
  EXPECT_EQ(Utf16Length(u""), 0u);
  EXPECT_EQ(Utf16Length(u"abc"), 3u);
  EXPECT_EQ(Utf16Length(u"\xD83D\xDE00"), 2u);  // code units, not code points
}

TEST(Utf16TextTest, Compare) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int expected;
  };
  const Case cases[] = {
      {nullptr, u"", 0},   {nullptr, nullptr, 0}, {u"", u"a", -1},   {nullptr, u"a", -1},
      {u"a", nullptr, 1},  {u"ab", u"abc", -1},   {u"b", u"abc", 1}, {u"abc", u"abc", 0},
      {u"\xFFFF", u"a", 1},  // unsigned units: U+FFFF orders last
      {u"\xD800", u"\xFF21", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareUtf16(c.a, c.b), c.expected);
    EXPECT_EQ(CompareUtf16(c.b, c.a), -c.expected);
  }
}

TEST(Utf16TextTest, FormatInt) {
  struct Case {
    int32_t value;
    int capacity;
    std::u16string expected;
  };
  const Case cases[] = {
      {0, 5, u"0"},
      {-5, 2, u"-"},  // the digit does not fit
      {-5, 3, u"-5"},
      {12345, 4, u"123"},  // the leading digits are kept
      {12345, 1, u""},
      {42, 10, u"42"},
      {INT32_MAX, 11, u"2147483647"},
      {INT32_MIN, 12, u"-2147483648"},
      {INT32_MIN, 4, u"-21"},
  };
  for (const Case& c : cases) {
    std::u16string buffer(16, u'#');
    char16_t* end = FormatIntUtf16(buffer.data(), c.value, c.capacity);
    EXPECT_EQ(std::u16string(buffer.data()), c.expected) << c.value << " in " << c.capacity;
    EXPECT_EQ(end, buffer.data() + c.expected.size()) << c.value;
    EXPECT_EQ(*end, 0);
    // Nothing is written past the buffer.
    EXPECT_EQ(buffer.substr(c.capacity), std::u16string(16 - c.capacity, u'#')) << c.value;
  }
  char16_t untouched[2] = {u'#', u'#'};
  EXPECT_EQ(FormatIntUtf16(untouched, 7, 0), untouched);
  EXPECT_EQ(FormatIntUtf16(untouched, 7, -3), untouched);
  EXPECT_EQ(untouched[0], u'#');
}

TEST(Utf16TextTest, AdvanceAndDecode) {
  struct Case {
    std::u16string text;
    size_t step;
    int32_t code_point;
  };
  const Case cases[] = {
      {u"ab", 1, u'a'},
      {u"\xFFFF", 1, 0xFFFF},
      {u"\xD83D\xDE00x", 2, 0x1F600},
      {u"\xDBFF\xDFFFx", 2, 0x10FFFF},
      {u"\xDE00x", 2, -1},      // a lone low surrogate is skipped with the unit after it
      {u"\xD83Dx", 2, -1},      // so is a high surrogate before a non-surrogate
      {u"\xD83D\xD83D", 2, -1},
      {u"\xD83D", 1, -1},       // never past the terminator
      {u"\xDE00", 1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16Advance(c.text.c_str()), c.text.c_str() + c.step) << c.text.size();
    EXPECT_EQ(Utf16DecodeAt(c.text.c_str()), c.code_point) << c.text.size();
  }
  // Stepping through a string with a lone high surrogate at its end stops at the terminator.
  const char16_t* text = u"a\xD83D\xDE00\xD800";
  const char16_t* cursor = text;
  int steps = 0;
  while (*cursor != 0) {
    cursor = Utf16Advance(cursor);
    ++steps;
  }
  EXPECT_EQ(cursor, text + 4);
  EXPECT_EQ(steps, 3);
}

TEST(Utf16TextTest, ParseDecimal) {
  struct Case {
    const char16_t* text;
    uint32_t expected;
  };
  const Case cases[] = {
      {nullptr, 0},
      {u"", 0},
      {u"42", 42},
      {u"x1", 0},
      {u"\u0661\u06623x", 123},            // Arabic-Indic one and two, ASCII three
      {u"\u0E55\u096D\u1811", 571},        // Thai, Devanagari, Mongolian
      {u"\uFF19\uFF10\u06F5", 905},        // Fullwidth and Extended Arabic-Indic
      {u"\u0F29\u1049\u17E9\u0ED9\u0D6F", 99999},  // Tibetan, Myanmar, Khmer, Lao, Malayalam
      {u"\u09EF\u0A6F\u0AEF\u0B6F\u0C6F\u0CEF", 999999},  // Bengali to Kannada
      {u"7\u0BE7", 7},                     // Tamil digits are not accepted
      {u"1\u066A", 1},                     // one past the Arabic-Indic block
      {u"4294967295", 4294967295u},
      {u"4294967296", 4294967295u},        // saturates instead of wrapping to 0
      {u"4294967297", 4294967295u},        // ... or to 1
      {u"99999999999999999999123", 4294967295u},
      {u"0000000000000000000012", 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDecimalUtf16(c.text), c.expected);
  }
}

}  // namespace
}  // namespace scryva
