// The commands that write a page picture with -o OUT (render, select, reflow) give it the name
// OUT only once it is whole: a run that fails leaves nothing there, no half picture beside it,
// and a file that was there as it was.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "scryva_build_paths.h"
#include "tests/support/external_tools.h"
#include "tests/support/test_pdf_writer.h"

#ifndef SCRYVA_TOOL_PATH
#define SCRYVA_TOOL_PATH ""
#endif

namespace scryva {
namespace {

using testing::ShellQuote;

class PictureOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_TOOL_PATH).empty()) GTEST_SKIP() << "no scryva-tool";
    testing::TestPdfWriter writer;
    writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R "
                        "/Resources << /Font << /F1 5 0 R >> >> >>");
    writer.AddStream(4, "<< >>", "BT /F1 24 Tf 20 40 Td (Selected) Tj ET");
    writer.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    writer.SetTrailer("/Root 1 0 R");
    file_ = scratch_.File("page.pdf");
    writer.WriteTo(file_);
  }

  // The tool's command line for `command` with FILE, PAGE and OUT in their places.
  std::string CommandLine(const std::string& command, int page, const std::string& out) const {
    std::string line = command;
    line.replace(line.find("FILE"), 4, ShellQuote(file_));
    line.replace(line.find("PAGE"), 4, std::to_string(page));
    line.replace(line.find("OUT"), 3, ShellQuote(out));
    return ShellQuote(SCRYVA_TOOL_PATH) + " " + line;
  }

  // Exit status and standard error of the command.
  std::pair<int, std::string> Run(const std::string& command, int page, const std::string& out) {
    const std::string err = scratch_.File("stderr");
    const auto run = testing::RunCommand(CommandLine(command, page, out) + " 2>" + ShellQuote(err));
    return {run.exit_code, testing::ReadFileBytes(err)};
  }

  testing::ScratchDirectory scratch_;
  std::string file_;
};

constexpr const char* kPictureCommands[] = {
    "render FILE PAGE -o OUT",
    "select FILE PAGE 0 0 200 100 -o OUT",
    "reflow FILE PAGE --width 200 -o OUT",
};

TEST_F(PictureOutputTest, OutTakesOnlyAWholePicture) {
  namespace fs = std::filesystem;
  for (const char* command : kPictureCommands) {
    SCOPED_TRACE(command);
    const std::string out = scratch_.File("out.png");
    fs::remove_all(out);
    // Written whole: under its name, nothing beside it.
    EXPECT_EQ(Run(command, 1, out).first, 0);
    EXPECT_TRUE(fs::is_regular_file(out));
    EXPECT_GT(fs::file_size(out), 8u);
    EXPECT_FALSE(fs::exists(out + ".partial"));

    // A page that does not draw leaves the file that was there.
    {
      FILE* old = std::fopen(out.c_str(), "wb");
      ASSERT_NE(old, nullptr);
      std::fputs("old", old);
      std::fclose(old);
    }
    EXPECT_EQ(Run(command, 5, out).first, 1);
    EXPECT_EQ(testing::ReadFileBytes(out), "old");
    EXPECT_FALSE(fs::exists(out + ".partial"));

    // A name that cannot take the picture: a folder, or in a folder that does not exist.
    fs::remove(out);
    ASSERT_TRUE(fs::create_directory(out));
    const std::string nowhere = scratch_.File("missing/out.png");
    for (const std::string& target : {out, nowhere}) {
      const auto [code, err] = Run(command, 1, target);
      EXPECT_EQ(code, 1) << target;
      EXPECT_EQ(err, "error: writing " + target + ": out of range (velantria_runtime 1)\n");
      EXPECT_FALSE(fs::exists(target + ".partial")) << target;
    }
    EXPECT_TRUE(fs::is_directory(out));
    EXPECT_TRUE(fs::is_empty(out));
    fs::remove(out);
  }
}

// A pipe or a device named as OUT (as sweeps name /dev/null) takes the picture as it comes
// and stays what it was: no temporary name is renamed over it.
TEST_F(PictureOutputTest, APipeTakesThePictureAndStaysAPipe) {
  namespace fs = std::filesystem;
  const std::string pipe = scratch_.File("pipe.png");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string got = scratch_.File("got.png");
  for (const char* command : kPictureCommands) {
    SCOPED_TRACE(command);
    fs::remove(got);
    // The reader gives up in time should the pipe be replaced and never written.
    const auto run = testing::RunCommand("timeout 20 cat " + ShellQuote(pipe) + " >" +
                                         ShellQuote(got) + " & " + CommandLine(command, 1, pipe) +
                                         " >/dev/null; code=$?; wait; echo $code");
    EXPECT_EQ(run.output, "0\n");
    EXPECT_EQ(testing::ReadFileBytes(got).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_FALSE(fs::exists(pipe + ".partial"));
  }
}

}  // namespace
}  // namespace scryva
