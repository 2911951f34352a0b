// The test PDF writer's files must be valid PDF, or every fixture built on it proves nothing:
// qpdf, as an independent reader, checks them.

#include "tests/support/test_pdf_writer.h"

#include <gtest/gtest.h>

#include "tests/support/external_tools.h"

namespace scryva::testing {
namespace {

class TestPdfWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ToolAvailable("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  }
  std::string Check(TestPdfWriter& writer) {
    const std::string path = scratch.File("out.pdf");
    writer.WriteTo(path);
    return RunCommand("qpdf --check " + ShellQuote(path) + " 2>&1").output;
  }
  ScratchDirectory scratch;
};

TEST_F(TestPdfWriterTest, SimpleDocumentIsValid) {
  TestPdfWriter writer;
  writer.AddSimpleDocument(3);
  const std::string report = Check(writer);
  EXPECT_NE(report.find("No syntax or stream encoding errors"), std::string::npos) << report;
  EXPECT_EQ(RunCommand("qpdf --show-npages " + ShellQuote(scratch.File("out.pdf"))).output, "3\n");
}

TEST_F(TestPdfWriterTest, IncrementalUpdateAndPrefixAreValid) {
  TestPdfWriter writer;
  writer.SetPrefix("junk before the header\n");
  writer.AddSimpleDocument(1);
  writer.AddStream(10, "<< >>", "q Q", /*flate=*/true);
  writer.EndSection();
  writer.AddObject(10, "(replaced)");
  writer.AddObject(11, "42");
  writer.EndSection();
  const std::string report = Check(writer);
  EXPECT_NE(report.find("No syntax or stream encoding errors"), std::string::npos) << report;
  const std::string path = ShellQuote(scratch.File("out.pdf"));
  EXPECT_EQ(RunCommand("qpdf --show-object=10 " + path).output, "(replaced)\n");
  EXPECT_EQ(RunCommand("qpdf --show-object=11 " + path).output, "42\n");
}

}  // namespace
}  // namespace scryva::testing
