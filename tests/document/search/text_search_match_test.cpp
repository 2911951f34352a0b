// What a search finds in captured text: overlapping matches, whole words, words across line
// and page breaks, ligatures, quotes, case folding, duplicate and off-page strings, and words
// that only their position sets apart.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/document/search/search_fixture.h"

namespace scryva {
namespace {

using testing::Line;
using testing::SearchOptions;
using Log = std::vector<std::string>;

class TextSearchMatchTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine_.Context(); }
  // The texts of the matches found from the start to the end.
  Log Found(const std::vector<std::string>& pages, const std::u16string& text,
            const SearchOptions& options = {}) {
    Log log = testing::FindAll(ctx(), pages, text, options);
    EXPECT_FALSE(log.empty());
    if (!log.empty()) log.pop_back();  // the count, which equals the lines before it
    for (std::string& line : log) line.erase(0, 6);  // "match "
    return log;
  }
  testing::TestEngine engine_;
};

// Two strings of F2 (codes through its ToUnicode map) on one line.
std::string MappedLine(const std::string& hex) {
  return "BT /F2 12 Tf 72 700 Td <" + hex + "> Tj ET\n";
}

struct SearchMatchCase {
  const char* name;
  std::vector<std::string> pages;
  std::u16string text;
  SearchOptions options;
  Log expected;
};

TEST_F(TextSearchMatchTest, Table) {
  const SearchOptions word = testing::WholeWord();
  const SearchOptions with_case = testing::MatchCase();
  const std::vector<SearchMatchCase> cases = {
      {"overlapping", {Line("abab")}, u"ab", {}, {"ab", "ab"}},
      {"overlapping repeat", {Line("aaa")}, u"aa", {}, {"aa", "aa"}},
      {"inside words", {Line("cats concatenate")}, u"cat", {}, {"cat", "cat"}},
      {"whole word: not inside words", {Line("cats concatenate")}, u"cat", word, {}},
      {"whole word: before punctuation", {Line("a cat, (cat) cat")}, u"cat", word,
       {"cat", "cat", "cat"}},
      {"whole word: a phrase", {Line("the cat sat")}, u"cat sat", word, {"cat sat"}},
      {"across a line", {Line("the quick", 700) + Line("brown fox", 680)}, u"quick brown", {},
       {"quickbrown"}},
      {"a word broken at a line end", {Line("an exam-", 700) + Line("ple here", 680)},
       u"example", {}, {"exam-ple"}},
      {"the broken word with its hyphen", {Line("an exam-", 700) + Line("ple here", 680)},
       u"exam-ple", {}, {"exam-ple"}},
      {"a broken word is a whole word", {Line("an exam-", 700) + Line("ple here", 680)},
       u"example", word, {"exam-ple"}},
      {"a match ends at a held hyphen", {Line("an exam-", 700) + Line("ple here", 680)},
       u"exam-", {}, {"exam-"}},
      {"a word broken across a page", {Line("an exam-"), Line("ple here")}, u"example", {},
       {"exam-|ple"}},
      {"the hyphen ending a page is kept", {Line("an exam-"), Line("ple here")}, u"exam-ple",
       {}, {"exam-|ple"}},
      {"a dash inside a line stays", {Line("well-known")}, u"wellknown", {}, {}},
      {"across a page break, once", {Line("xx ab"), Line("cd yy")}, u"abcd", {}, {"ab|cd"}},
      {"ligature", {MappedLine("6361")}, u"fia", {}, {"fia"}},
      {"ligature in the pattern", {Line("find")}, u"\uFB01nd", {}, {"find"}},
      {"curly apostrophe", {MappedLine("616465")}, u"a't", {}, {"a?t"}},
      {"curly apostrophe both sides", {MappedLine("616465")}, u"a\u2019t", {}, {"a?t"}},
      {"Latin-1 capitals fold", {Line("CAF\\311")}, u"caf\u00E9", {}, {"CAF?"}},
      {"sharp s only matches itself", {Line("STRA\\337E")}, u"strasse", {}, {}},
      {"sharp s", {Line("STRA\\337E")}, u"stra\u00DFe", {}, {"STRA?E"}},
      {"beyond Latin-1 no folding", {MappedLine("6C")}, u"i", {}, {}},
      {"beyond Latin-1 itself", {MappedLine("6C")}, u"\u0130", {}, {"?"}},
      {"match case", {Line("Cat cat")}, u"cat", with_case, {"cat"}},
      {"match case keeps Latin-1", {Line("\\311\\351")}, u"\u00E9", with_case, {"?"}},
      {"above U+FFFF", {MappedLine("616D62")}, u"a\U0001D400b", {}, {"a?b"}},
      {"a string drawn twice is searched once",
       {"BT /F1 12 Tf 72 700 Td (bold) Tj ET BT /F1 12 Tf 72.2 700 Td (bold) Tj ET\n"}, u"bold",
       {}, {"bold"}},
      {"off the page", {"BT /F1 12 Tf -900 700 Td (gone) Tj ET\n" + Line("here")}, u"gone", {},
       {}},
      // Alef, bet, gimel (each 6.672 wide) placed one by one from the word's right end.
      {"a right-to-left word drawn a letter at a time",
       {"BT /F2 12 Tf 200 700 Td <6E> Tj -6.672 0 Td <6F> Tj -6.672 0 Td <70> Tj ET\n"},
       u"\u05D0\u05D1\u05D2", word, {"???"}},
      {"no space inside CJK across lines",
       {"BT /F2 12 Tf 72 700 Td <6A> Tj 0 -20 Td <6B> Tj ET\n"}, u"\u4E2D\u4E8C", {}, {"??"}},
  };
  for (const SearchMatchCase& c : cases) {
    EXPECT_EQ(Found(c.pages, c.text, c.options), c.expected) << c.name;
  }
}

// Producers that set words apart by moving the text position instead of showing a space.
TEST_F(TextSearchMatchTest, WordsSetApartByPositionAreSeparatedBySpaces) {
  const std::vector<std::string> offsets = {
      "BT /F1 12 Tf 72 700 Td [(trace) -333 (trees) -333 (grow)] TJ ET\n"};
  const std::vector<std::string> moves = {
      "BT /F1 12 Tf 72 700 Td (trace) Tj 33 0 Td (trees) Tj 33 0 Td (grow) Tj ET\n"};
  for (const auto& pages : {offsets, moves}) {
    EXPECT_EQ(Found(pages, u"trace trees"), (Log{"tracetrees"}));
    EXPECT_EQ(Found(pages, u"trees", testing::WholeWord()), (Log{"trees"}));
    EXPECT_EQ(Found(pages, u"tracetrees"), (Log{}));
  }
  // Kerning is no word gap.
  EXPECT_EQ(Found({"BT /F1 12 Tf 72 700 Td [(tra) 40 (ce)] TJ ET\n"}, u"trace"), (Log{"trace"}));
  // A hyphen before the gap stays a plain dash, with the space after it.
  EXPECT_EQ(Found({"BT /F1 12 Tf 72 700 Td [(pre-) -333 (war)] TJ ET\n"}, u"pre- war"),
            (Log{"pre-war"}));
}

// A word that ends a page other than the last is a whole word.
TEST_F(TextSearchMatchTest, AWholeWordEndingAPageIsFound) {
  EXPECT_EQ(Found({Line("a cat"), Line("dog")}, u"cat", testing::WholeWord()), (Log{"cat"}));
  EXPECT_EQ(Found({Line("a cat"), Line("dog")}, u"dog", testing::WholeWord()), (Log{"dog"}));
}

// A word broken at a line's end by a soft hyphen (a producer's own hyphenation): the hyphen
// gives no character and the word runs on into the next line without a space.
TEST_F(TextSearchMatchTest, AWordBrokenByASoftHyphenAtALineEndIsFound) {
  // "aa" and a soft hyphen, then "bc" on the line below; the soft hyphen mid-line before it.
  const std::string broken = "BT /F2 12 Tf 72 700 Td <616166> Tj 0 -20 Td <6269> Tj ET\n";
  const std::string in_array =
      "BT /F2 12 Tf 72 700 Td [<61> -20 <6166>] TJ 0 -20 Td [<6269>] TJ ET\n";
  const std::string mid_line = "BT /F2 12 Tf 72 700 Td <616661> Tj 0 -20 Td <6269> Tj ET\n";
  EXPECT_EQ(Found({broken}, u"aabc"), (Log{"aabc"}));
  EXPECT_EQ(Found({broken}, u"aabc", testing::WholeWord()), (Log{"aabc"}));
  EXPECT_EQ(Found({in_array}, u"aabc"), (Log{"aabc"}));
  // Not at the operation's end, it breaks no word: the lines stay apart.
  EXPECT_EQ(Found({mid_line}, u"aab"), (Log{}));
  EXPECT_EQ(Found({mid_line}, u"aa bc"), (Log{"aabc"}));
}

TEST_F(TextSearchMatchTest, ControlsAndSoftHyphensHideNoMatch) {
  EXPECT_EQ(Found({Line("ab\\tc")}, u"abc"), (Log{"ab?c"}));
  EXPECT_EQ(Found({MappedLine("61666162")}, u"aab"), (Log{"aab"}));
  EXPECT_EQ(Found({Line("abc")}, u"a\u00ADbc"), (Log{"abc"}));
}

}  // namespace
}  // namespace scryva
