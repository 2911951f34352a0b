#include "viewer/strings/ui_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace scryva::testing {
namespace {

size_t Count(std::u16string_view text, std::u16string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::u16string_view::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

TEST(UiStringsTest, EnglishTexts) {
  EXPECT_EQ(std::u16string(UiString(0, 0)), u"Open");
  EXPECT_EQ(std::u16string(UiString(0, 32)), u"About Orvex Scryva");
  EXPECT_EQ(std::u16string(UiString(0, 63)), u"Click \"Browse\" to open a different PDF file.");
  EXPECT_EQ(std::u16string(UiString(0, 74)), u"Found %d match(es)");
  EXPECT_EQ(std::u16string(UiString(0, 79)), u"Search Progress");
  EXPECT_EQ(std::u16string(UiString(0, 84)),
            u"This version of the Scryva does not support password protected files");
}

TEST(UiStringsTest, EveryLanguageHasEveryStringWithItsPlaceholders) {
  for (int32_t language = 0; language < kUiLanguageCount; ++language) {
    for (int32_t number = 0; number < kUiStringCount; ++number) {
      const std::u16string_view text = UiString(language, number);
      EXPECT_FALSE(text.empty()) << language << " " << number;
    }
    SCOPED_TRACE(language);
    EXPECT_EQ(Count(UiString(language, 74), u"%d"), 1u);
    EXPECT_EQ(Count(UiString(language, 76), u"%d"), 2u);
    // The file that did not open is named in its place.
    EXPECT_EQ(Count(UiString(language, kStrCannotOpenFile), u"%s"), 1u);
    EXPECT_EQ(std::u16string(UiString(language, 48)), UiString(0, 48));
    // The legal notice is a few lines.
    EXPECT_GE(Count(UiString(language, 47), u"\r\n"), 1u);
  }
}

// Each language is a translation: apart from words that many languages share ("OK", "PDF
// Version" spelled alike, "Zoom"...), its texts differ from the English ones.
TEST(UiStringsTest, NoColumnIsAnEnglishCopy) {
  for (int32_t language = 1; language < kUiLanguageCount; ++language) {
    int same = 0;
    for (int32_t number = 0; number < kUiStringCount; ++number) {
      if (number == 48) continue;
      if (std::u16string_view(UiString(language, number)) == UiString(0, number)) ++same;
    }
    EXPECT_LE(same, 8) << "language " << language;
  }
}

// The legal notice is translated whole: apart from the sentences that name the maker or the
// product (the copyright line keeps its formula), no English sentence of it stays in another
// language's notice, as "All rights reserved." once stayed in Japanese.
TEST(UiStringsTest, LegalNoticeKeepsNoEnglishSentence) {
  const std::u16string_view english = UiString(0, kStrLegalNotice);
  std::vector<std::u16string_view> sentences;
  size_t begin = 0;
  while (begin < english.size()) {
    while (begin < english.size() && (english[begin] == u' ' || english[begin] == u'\r' ||
                                      english[begin] == u'\n')) {
      ++begin;
    }
    size_t end = english.find(u'.', begin);
    end = end == std::u16string_view::npos ? english.size() : end + 1;
    const std::u16string_view sentence = english.substr(begin, end - begin);
    if (!sentence.empty() && sentence.find(u"Orvex") == std::u16string_view::npos) {
      sentences.push_back(sentence);
    }
    begin = end;
  }
  ASSERT_GE(sentences.size(), 2u);
  for (int32_t language = 1; language < kUiLanguageCount; ++language) {
    const std::u16string_view notice = UiString(language, kStrLegalNotice);
    for (const std::u16string_view sentence : sentences) {
      EXPECT_EQ(notice.find(sentence), std::u16string_view::npos)
          << "language " << language << " keeps \""
          << std::string(sentence.begin(), sentence.end()) << "\"";
    }
  }
}

TEST(UiStringsTest, OutOfRangeLanguageReadsEnglishAndNumberReadsEmpty) {
  EXPECT_EQ(std::u16string(UiString(26, 0)), u"Open");
  EXPECT_EQ(std::u16string(UiString(-1, 6)), u"Exit");
  EXPECT_EQ(std::u16string(UiString(0, kUiStringCount)), u"");
  EXPECT_EQ(std::u16string(UiString(0, -1)), u"");
}

}  // namespace
}  // namespace scryva::testing
