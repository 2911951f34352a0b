// scryva-tool stream: the decoded bytes of one stream on standard output, exactly; one error
// line for every failure.

#include <gtest/gtest.h>

#include <string>

#include "tests/pdf/objects/stream_encoders.h"
#include "scryva_build_paths.h"
#include "tests/support/external_tools.h"
#include "tests/support/test_pdf_writer.h"

#ifndef SCRYVA_TOOL_PATH
#define SCRYVA_TOOL_PATH ""
#endif

namespace scryva {
namespace {

using testing::RunCommand;
using testing::ShellQuote;

class StreamCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_TOOL_PATH).empty()) GTEST_SKIP() << "no scryva-tool";
    testing::TestPdfWriter writer;
    writer.AddSimpleDocument(1);
    // Bytes of every value, so that nothing is lost or translated on the way out.
    for (int i = 0; i < 3 * 256; ++i) binary_ += static_cast<char>(i % 256);
    writer.AddStream(20, "<< >>", binary_, /*flate=*/true);
    writer.AddStream(21, "<< /Filter [/ASCII85Decode /FlateDecode] >>",
                     testing::Ascii85Text(testing::DeflateText("ascii85 over flate")));
    writer.AddStream(22, "<< >>", "generation two", false);
    writer.AddObject(23, "<< /Not /AStream >>");
    writer.AddStream(24, "<< /Filter /NoSuchDecode >>", "x");
    writer.AddStream(25, "<< /Filter /FlateDecode >>", "not deflated at all");
    writer.AddObject(26, "<< /Length -3 >>\nstream\nabc\nendstream");
    document_ = scratch_.File("doc.pdf");
    writer.WriteTo(document_);
  }

  struct Run {
    int exit_code;
    std::string out;
    std::string err;
  };
  Run Stream(const std::string& arguments) {
    const std::string err = scratch_.File("stderr");
    const auto result = RunCommand(ShellQuote(SCRYVA_TOOL_PATH) + " stream " + arguments + " 2>" +
                                   ShellQuote(err));
    return {result.exit_code, result.output, testing::ReadFileBytes(err)};
  }
  // Exit 1 and the one line "error: the data of stream NUMBER of FILE: ENDING".
  bool IsOneErrorLine(const Run& run, const std::string& number, const std::string& ending) {
    return run.exit_code == 1 &&
           run.err == "error: the data of stream " + number + " of " + document_ + ": " + ending +
                          "\n";
  }

  testing::ScratchDirectory scratch_;
  std::string document_;
  std::string binary_;
};

TEST_F(StreamCommandTest, PrintsTheDecodedBytes) {
  const Run run = Stream(ShellQuote(document_) + " 20");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, binary_);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Stream(ShellQuote(document_) + " 21 0").out, "ascii85 over flate");
  EXPECT_EQ(Stream(ShellQuote(document_) + " 22 --password any").out, "generation two");
  // A stream whose Flate data is garbage ends quietly, as qpdf's does, with nothing.
  const Run garbage = Stream(ShellQuote(document_) + " 25");
  EXPECT_EQ(garbage.exit_code, 0);
  EXPECT_EQ(garbage.out, "");
}

TEST_F(StreamCommandTest, FailuresAreOneErrorLine) {
  const std::string malformed = "malformed data (velantria_runtime 2)";
  EXPECT_TRUE(IsOneErrorLine(Stream(ShellQuote(document_) + " 23"), "23", malformed));  // no stream
  EXPECT_TRUE(IsOneErrorLine(Stream(ShellQuote(document_) + " 99"), "99", malformed));  // no object
  // Another generation.
  EXPECT_TRUE(IsOneErrorLine(Stream(ShellQuote(document_) + " 20 1"), "20", malformed));
  EXPECT_TRUE(IsOneErrorLine(Stream(ShellQuote(document_) + " 24"), "24",
                             "unsupported (velantria_runtime 5)"));  // an unknown filter
  EXPECT_TRUE(IsOneErrorLine(Stream(ShellQuote(document_) + " 26"), "26", malformed));  // Length -3
  const std::string missing = scratch_.File("missing.pdf");
  const Run absent = Stream(ShellQuote(missing) + " 1");
  EXPECT_EQ(absent.exit_code, 1);
  EXPECT_EQ(absent.err, "error: cannot open " + missing + ": not found\n");
  // Usage errors exit 2.
  EXPECT_EQ(Stream(ShellQuote(document_)).exit_code, 2);
  EXPECT_EQ(Stream(ShellQuote(document_) + " x").exit_code, 2);
  EXPECT_EQ(Stream(ShellQuote(document_) + " 1 2 3").exit_code, 2);
  EXPECT_EQ(Stream(ShellQuote(document_) + " 20 --password").exit_code, 2);
}

// The decoded bytes of every stream of an RC4-encrypted file are qpdf's.
TEST_F(StreamCommandTest, EncryptedDocumentsDecryptWithTheirPassword) {
  if (!testing::ToolAvailable("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const std::string encrypted = scratch_.File("encrypted.pdf");
  // Its objects are not reachable from the catalog: qpdf is told to keep them.
  const auto made = RunCommand("qpdf --allow-weak-crypto --preserve-unreferenced --encrypt user "
                               "owner 128 --use-aes=n -- " +
                               ShellQuote(document_) + " " + ShellQuote(encrypted) + "; echo $?");
  ASSERT_TRUE(made.output == "0\n" || made.output == "3\n") << made.output;  // 3: warnings
  int streams = 0;
  for (int number = 1; number < 40; ++number) {
    const std::string shown = RunCommand("qpdf --password=user --show-object=" +
                                         std::to_string(number) + " " + ShellQuote(encrypted))
                                  .output;
    if (shown.rfind("Object is stream", 0) != 0) continue;
    const std::string theirs =
        RunCommand("qpdf --password=user --show-object=" + std::to_string(number) +
                   " --filtered-stream-data " + ShellQuote(encrypted) + " 2>/dev/null; echo \"<$?>\"")
            .output;
    if (theirs.size() < 4 || theirs.compare(theirs.size() - 4, 4, "<0>\n") != 0) continue;
    ++streams;
    const Run run = Stream(ShellQuote(encrypted) + " " + std::to_string(number) + " --password user");
    EXPECT_EQ(run.exit_code, 0) << number << ": " << run.err;
    EXPECT_EQ(run.out, theirs.substr(0, theirs.size() - 4)) << number;
  }
  EXPECT_GT(streams, 2);
}

}  // namespace
}  // namespace scryva
