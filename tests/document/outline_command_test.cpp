// scryva-tool outline, as the corpus check and the benchmark run it: the bookmark tree as the
// outline task leaves it, then one error line when the task ended in an error.

#include <gtest/gtest.h>

#include <string>

#include "tests/document/outline_fixture.h"
#include "scryva_build_paths.h"
#include "tests/document/tool_command_fixture.h"

#ifndef SCRYVA_TOOL_PATH
#define SCRYVA_TOOL_PATH ""
#endif

namespace scryva {
namespace {

class OutlineCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_TOOL_PATH).empty()) GTEST_SKIP() << "no scryva-tool";
  }

  std::string Run(const testing::ObjectList& objects, const std::string& options = "") {
    return testing::RunToolOnBytes(scratch_, SCRYVA_TOOL_PATH, "outline",
                                   testing::WriteOutlineFile(objects), options);
  }

  testing::ScratchDirectory scratch_;
};

const testing::ObjectList kOutline = {
    {10, "<< /Title (Intro) /Next 11 0 R >>"},
    {11, "<< /Title <FEFF00C9007400E9> /First 12 0 R /Last 13 0 R /Count 2 >>"},
    {12, "<< /Title (One) /Next 13 0 R /First 14 0 R /Count -1 >>"},
    {13, "<< /Title (Two) >>"},
    {14, "<< /Title (Deep) >>"},
};

TEST_F(OutlineCommandTest, OneLinePerEntryIndentedByDepth) {
  const std::string expected =
      "0\n"
      "Intro\tclosed\n"
      "\u00C9t\u00E9\topen\n"
      "\tOne\tclosed\n"
      "\t\tDeep\tclosed\n"
      "\tTwo\tclosed\n";
  EXPECT_EQ(Run(kOutline), expected);
  EXPECT_EQ(Run(kOutline, " --round-trip"), expected);
}

TEST_F(OutlineCommandTest, AnErrorFollowsTheEntriesMadeSoFar) {
  testing::ObjectList broken = kOutline;
  broken[3] = {13, "<< /Tilte (Two) >>"};
  EXPECT_EQ(Run(broken),
            "1\nIntro\tclosed\n\u00C9t\u00E9\topen\n\tOne\tclosed\n\t\t...\tclosed\n"
            "\t...\tclosed\n"
            "error: loading the outline of FILE: malformed data (velantria_runtime 2)\n");
  EXPECT_EQ(Run(kOutline, " --bogus").substr(0, 2), "2\n");
}

}  // namespace
}  // namespace scryva
