// scryva-tool pages, as the corpus check and the benchmark run it: one exact line per page,
// and one error line (after the pages already listed) when a page cannot be read.

#include <gtest/gtest.h>

#include <string>

#include "tests/document/page_tree_fixture.h"
#include "scryva_build_paths.h"
#include "tests/document/tool_command_fixture.h"

#ifndef SCRYVA_TOOL_PATH
#define SCRYVA_TOOL_PATH ""
#endif

namespace scryva {
namespace {

class PagesCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_TOOL_PATH).empty()) GTEST_SKIP() << "no scryva-tool";
  }

  // Exit code, standard output, then standard error.
  std::string Run(const testing::ObjectList& objects, const std::string& options = "") {
    return testing::RunToolOnBytes(scratch_, SCRYVA_TOOL_PATH, "pages",
                                   testing::WriteTree(objects), options);
  }

  testing::ScratchDirectory scratch_;
};

TEST_F(PagesCommandTest, OneLinePerPage) {
  const testing::ObjectList tree = {
      {2, "<< /Type /Pages /Kids [3 0 R 12 0 R] /Count 3 /MediaBox [0 0 595.28 841.89] "
          "/Rotate 90 >>"},
      {3, "<< /Type /Pages /Kids [10 0 R 11 0 R] /Count 2 /Parent 2 0 R >>"},
      {10, "<< /Type /Page /Parent 3 0 R >>"},
      {11, "<< /Type /Page /Parent 3 0 R /CropBox [-10 20.5 300 900] /Rotate -90 >>", },
      {12, "<< /Type /Page /Parent 2 0 R /MediaBox [612 792 0 0] /Rotate 0 >>"},
  };
  const std::string expected =
      "0\n"
      "0 10 0 0 0 595.28 841.89 90\n"
      "1 11 0 0 20.5 300 841.89 270\n"
      "2 12 0 0 0 612 792 0\n";
  EXPECT_EQ(Run(tree), expected);
  EXPECT_EQ(Run(tree, " --round-trip"), expected);
}

TEST_F(PagesCommandTest, AnUnreadablePageEndsTheListWithOneErrorLine) {
  const testing::ObjectList tree = {
      {2, "<< /Type /Pages /Kids [10 0 R 11 0 R] /Count 2 >>"},
      {10, "<< /Type /Page /Parent 2 0 R >>"},
      {11, "<< /Type /Page /Parent 2 0 R /Rotate 45 >>"},
  };
  EXPECT_EQ(Run(tree),
            "1\n0 10 0 0 0 612 792 0\n"
            "error: reading the boxes of page 1 of FILE: malformed data (velantria_runtime 2)\n");
  // A page whose parent does not hold it is found by index, but not back from its reference.
  const testing::ObjectList stray = {
      {2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>"},
      {3, "<< /Type /Pages /Kids [] /Count 0 >>"},
      {10, "<< /Type /Page /Parent 3 0 R >>"},
  };
  EXPECT_EQ(Run(stray), "0\n0 10 0 0 0 612 792 0\n");
  EXPECT_EQ(Run(stray, " --round-trip"),
            "1\nerror: finding the index of page 0 of FILE: malformed data (velantria_runtime 2)\n");
  EXPECT_EQ(Run({}, " --bogus").substr(0, 2), "2\n");
}

}  // namespace
}  // namespace scryva
