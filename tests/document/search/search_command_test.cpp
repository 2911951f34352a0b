// scryva-tool search, as the comparison script and the benchmark run it: one line per match in
// the order Find Next shows them, the count, and the error line for a string with nothing to
// search for.

#include <gtest/gtest.h>

#include <string>

#include "tests/document/search/search_fixture.h"
#include "scryva_build_paths.h"
#include "tests/document/tool_command_fixture.h"

#ifndef SCRYVA_TOOL_PATH
#define SCRYVA_TOOL_PATH ""
#endif

namespace scryva {
namespace {

class SearchCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_TOOL_PATH).empty()) GTEST_SKIP() << "no scryva-tool";
  }

  // Exit code, standard output, then standard error.
  std::string Run(const std::string& options) {
    const std::string bytes = testing::WriteSearchDocument(
        {testing::Line("Cat cat"), testing::Line("concatenate"), testing::Line("a cat")});
    return testing::RunToolOnBytes(scratch_, SCRYVA_TOOL_PATH, "search", bytes, options);
  }

  testing::ScratchDirectory scratch_;
};

TEST_F(SearchCommandTest, EveryMatchInTurnThenTheCount) {
  // Page, operator, string, glyph and character of the first and the last character.
  EXPECT_EQ(Run(" cat"),
            "0\n1 4.0.0.0 1 4.0.2.0\n1 4.0.4.0 1 4.0.6.0\n2 4.0.3.0 2 4.0.5.0\n"
            "3 4.0.2.0 3 4.0.4.0\nmatches: 4\n");
  EXPECT_EQ(Run(" cat --backwards"),
            "0\n3 4.0.2.0 3 4.0.4.0\n2 4.0.3.0 2 4.0.5.0\n1 4.0.4.0 1 4.0.6.0\n"
            "1 4.0.0.0 1 4.0.2.0\nmatches: 4\n");
  EXPECT_EQ(Run(" cat --word --case"), "0\n1 4.0.4.0 1 4.0.6.0\n3 4.0.2.0 3 4.0.4.0\nmatches: 2\n");
  EXPECT_EQ(Run(" dog"), "0\nmatches: 0\n");
}

TEST_F(SearchCommandTest, NothingToSearchForIsAnError) {
  EXPECT_EQ(Run(" ''"),
            "1\nerror: reading the search string of FILE: malformed data (velantria_runtime 2)\n");
  // A soft hyphen alone.
  EXPECT_EQ(Run(" \"$(printf '\\302\\255')\""),
            "1\nerror: reading the search string of FILE: malformed data (velantria_runtime 2)\n");
  EXPECT_EQ(Run(""),
            "2\nscryva-tool: search FILE TEXT [--case] [--word] [--backwards] [--password P] "
            "(run scryva-tool without arguments for help)\n");
}

}  // namespace
}  // namespace scryva
