// The classes the reflow's line builder reads off each captured character: a line may break
// after spaces and most punctuation, never inside "3.14", "1,000", "12:30" or "don't", after
// every CJK character (kana and Hangul too, though they are word characters).

#include <gtest/gtest.h>

#include <cstdint>

#include "document/text/capture_char_class.h"

namespace scryva {
namespace {

struct ClassCase {
  uint32_t c;
  bool visible, dash, cjk, break_after, may_break_before, may_break_after;
};

TEST(CaptureCharClassTest, EachCharacterAlone) {
  const ClassCase cases[] = {
      // c        visible dash   cjk    break  before after
      {'a',       true,  false, false, false, true,  true},
      {'7',       true,  false, false, false, true,  true},
      {' ',       false, false, false, true,  true,  true},
      {0x00A0,    false, false, false, true,  true,  true},   // no-break space
      {'.',       true,  false, false, false, false, true},   // "3.14"
      {',',       true,  false, false, false, false, true},   // "1,000"
      {':',       true,  false, false, false, false, true},   // "12:30"
      {0x0027,    true,  false, false, false, true,  true},   // "don't"
      {0x2019,    true,  false, false, false, false, true},   // "don’t"
      {';',       true,  false, false, true,  false, true},
      {'!',       true,  false, false, true,  false, true},
      {'-',       true,  true,  false, true,  false, true},
      {0x2014,    true,  true,  false, true,  false, false},  // em dash
      {'(',       true,  false, false, true,  true,  false},
      {')',       true,  false, false, true,  false, true},
      {'$',       true,  false, false, true,  true,  false},
      {0x3042,    true,  false, true,  true,  true,  true},   // hiragana
      {0x3041,    true,  false, true,  true,  false, true},   // small hiragana a
      {0x30A2,    true,  false, true,  true,  true,  true},   // katakana, a word character
      {0x30C3,    true,  false, true,  true,  false, true},   // small katakana tu
      {0xAC00,    true,  false, true,  true,  true,  true},   // Hangul syllable
      {0x4E00,    true,  false, true,  true,  true,  true},
      {0x3002,    true,  false, true,  true,  false, true},   // ideographic full stop
      {0x300C,    true,  false, true,  true,  true,  false},  // corner bracket
      {0xFF0C,    true,  false, true,  true,  false, true},   // fullwidth comma
      {0x1F600,   true,  false, false, true,  true,  true},
      {0x20000,   true,  false, true,  true,  true,  true},
  };
  for (const ClassCase& k : cases) {
    CaptureCharClass item;
    ClassifyCaptureChar(item, k.c);
    SCOPED_TRACE(::testing::Message() << "U+" << std::hex << k.c);
    EXPECT_EQ(item.visible, k.visible);
    EXPECT_EQ(item.dash, k.dash);
    EXPECT_EQ(item.cjk, k.cjk);
    EXPECT_EQ(item.break_after, k.break_after);
    EXPECT_EQ(item.may_break_before, k.may_break_before);
    EXPECT_EQ(item.may_break_after, k.may_break_after);
  }
}

TEST(CaptureCharClassTest, AnItemOfSeveralCharactersKeepsWhatEachSet) {
  // A CJK character earlier in the item makes the joining punctuation after it a break.
  CaptureCharClass cjk_then_stop;
  ClassifyCaptureChar(cjk_then_stop, 0x4E00);
  ClassifyCaptureChar(cjk_then_stop, '.');
  EXPECT_TRUE(cjk_then_stop.break_after);
  EXPECT_FALSE(cjk_then_stop.may_break_before);

  // A break set by one character is not taken back by a later joining one, nor a cleared
  // may-break flag by a later character that allows it.
  CaptureCharClass space_then_stop;
  ClassifyCaptureChar(space_then_stop, ' ');
  ClassifyCaptureChar(space_then_stop, '.');
  ClassifyCaptureChar(space_then_stop, 'a');
  EXPECT_TRUE(space_then_stop.break_after);
  EXPECT_TRUE(space_then_stop.visible);
  EXPECT_FALSE(space_then_stop.may_break_before);

  // The "fi" of a ligature: a word character twice, nothing to break at.
  CaptureCharClass ligature;
  ClassifyCaptureChar(ligature, 'f');
  ClassifyCaptureChar(ligature, 'i');
  EXPECT_FALSE(ligature.break_after);
  EXPECT_TRUE(ligature.visible);
}

}  // namespace
}  // namespace scryva
