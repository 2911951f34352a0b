// Outlines that are broken or built to hurt: each ends the outline task with runtime code 2
// (or 4 from the stack check) or loads fully, keeping the entries made so far, in memory
// bounded by the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/document/outline_fixture.h"

namespace scryva {
namespace {

using testing::ObjectList;
using testing::RunOutlineTaskOn;
using testing::WriteOutlineFile;

std::string Ref(int number) { return std::to_string(number) + " 0 R"; }

size_t CountLines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

class OutlineBadInputTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine_.Context(); }
  testing::TestEngine engine_;
};

TEST_F(OutlineBadInputTest, CirclesEndTheTaskWithTheEntriesMadeSoFar) {
  struct Case {
    const char* what;
    ObjectList objects;
    const char* listing;
  };
  const Case cases[] = {
      {"a Next chain that comes back",
       {{10, "<< /Title (A) /Next 11 0 R >>"},
        {11, "<< /Title (B) /Next 12 0 R >>"},
        {12, "<< /Title (C) /Next 11 0 R >>"}},
       "A\tclosed\nB\tclosed\nC\tclosed\n...\tclosed\n"},
      {"an item that is its own Next",
       {{10, "<< /Title (A) /Next 10 0 R >>"}},
       "A\tclosed\nA\tclosed\n...\tclosed\n"},
      {"a First that leads back to an ancestor",
       {{10, "<< /Title (A) /First 11 0 R /Count 1 >>"},
        {11, "<< /Title (B) /First 10 0 R /Count 1 >>"}},
       "A\topen\n\tB\topen\n\t\tA\topen\n\t\t\t...\tclosed\n"},
  };
  for (const Case& c : cases) {
    const testing::OutlineRun run = RunOutlineTaskOn(ctx(), WriteOutlineFile(c.objects));
    EXPECT_EQ(run.error, "velantria_runtime 2") << c.what;
    EXPECT_EQ(run.listing, c.listing) << c.what;
  }
}

TEST_F(OutlineBadInputTest, SubtreesSharedBetweenParentsDoNotMultiply) {
  // Forty levels of two siblings that share their children: read naively, 2^40 entries.
  ObjectList objects;
  for (int level = 0; level < 40; ++level) {
    const int a = 10 + 2 * level;
    const std::string children = level < 39 ? " /First " + Ref(a + 2) + " /Count 2" : "";
    objects.push_back({a, "<< /Title (a) /Next " + Ref(a + 1) + children + " >>"});
    objects.push_back({a + 1, "<< /Title (b)" + children + " >>"});
  }
  const testing::OutlineRun run = RunOutlineTaskOn(ctx(), WriteOutlineFile(objects));
  EXPECT_EQ(run.error, "velantria_runtime 2");
  EXPECT_LT(CountLines(run.listing), 200u);
}

TEST_F(OutlineBadInputTest, DeepNestingEndsAtTheStackCheck) {
  ObjectList objects;
  constexpr int kLevels = 10'000;
  for (int i = 0; i < kLevels; ++i) {
    const int number = 10 + i;
    objects.push_back({number, i + 1 < kLevels
                                   ? "<< /Title (x) /First " + Ref(number + 1) + " /Count 1 >>"
                                   : "<< /Title (x) >>"});
  }
  const testing::OutlineRun run = RunOutlineTaskOn(ctx(), WriteOutlineFile(objects));
  EXPECT_EQ(run.error, "velantria_runtime 4");
  EXPECT_GT(CountLines(run.listing), 10u);
  EXPECT_LT(CountLines(run.listing), static_cast<size_t>(kLevels));
}

TEST_F(OutlineBadInputTest, ManySiblingsLoadFully) {
  ObjectList objects;
  // 100,000 load the same way (scryva-tool outline on such a file); in the test heap each
  // takes tens of microseconds, so the test keeps to a tenth.
  constexpr int kSiblings = 10'000;
  for (int i = 0; i < kSiblings; ++i) {
    const int number = 10 + i;
    objects.push_back({number, i + 1 < kSiblings ? "<</Title(s)/Next " + Ref(number + 1) + ">>"
                                                 : "<</Title(s)>>"});
  }
  const testing::OutlineRun run = RunOutlineTaskOn(ctx(), WriteOutlineFile(objects));
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(CountLines(run.listing), static_cast<size_t>(kSiblings));
  EXPECT_EQ(run.listing.find("..."), std::string::npos);
}

TEST_F(OutlineBadInputTest, OddTitlesAreShownAsFarAsTheyGo) {
  struct Case {
    const char* what;
    std::string title;
    std::string shown;
  };
  const Case cases[] = {
      {"1 MB", "(" + std::string(1 << 20, 'm') + ")", std::string(255, 'm')},
      {"odd UTF-16 length", "<FEFF004100>", "A?"},
      {"lone high surrogate", "<FEFFD8000041>", "\uFFFD" "A"},
      {"lone low surrogate", "<FEFFDC00>", "\uFFFD"},
      {"escape never closed", "<FEFF001B0065006E>", ""},
      {"empty", "()", ""},
  };
  for (const Case& c : cases) {
    const testing::OutlineRun run =
        RunOutlineTaskOn(ctx(), WriteOutlineFile({{10, "<< /Title " + c.title + " >>"}}));
    EXPECT_EQ(run.error, "") << c.what;
    EXPECT_EQ(run.listing, c.shown + "\tclosed\n") << c.what;
  }
}

TEST_F(OutlineBadInputTest, EntriesOfTheWrongTypeAreMalformed) {
  const char* cases[] = {
      "<< /Title (A) /First 5 /Count 1 >>",
      "<< /Title (A) /Next (B) >>",
      "<< /Title (A) /First 11 0 R /Count /Open >>",
  };
  for (const char* body : cases) {
    const testing::OutlineRun run =
        RunOutlineTaskOn(ctx(), WriteOutlineFile({{10, body}, {11, "<< /Title (B) >>"}}));
    EXPECT_EQ(run.error, "velantria_runtime 2") << body;
  }
}

}  // namespace
}  // namespace scryva
