// How a headless run with a shot ends when the user acts before the screen is written: an Exit
// the user chose ends the run with 0 and the screen written; a second file that does not open
// (its password prompt cancelled, or no PDF at all) is named with its reason, and the run
// stands on the first file, which stays shown.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "scryva_build_paths.h"
#include "tests/support/external_tools.h"
#include "tests/support/test_pdf_writer.h"

#ifndef SCRYVA_PROGRAM_PATH
#define SCRYVA_PROGRAM_PATH ""
#endif

namespace scryva::shot_outcome {
namespace {

using testing::ShellQuote;

// Taps on the Smartphone's 240 x 320 screen, after the start's splash and open.
constexpr char kStarted[] = "wait 3000\n";
constexpr char kMenuExit[] = "tap 200 310\nwait 300\ntap 140 283\nwait 500\n";
// Menu, Open, Browse, the browser's root opened; then a tap on the file at `row` opens it.
constexpr char kBrowse[] =
    "tap 200 310\nwait 300\ntap 140 202\nwait 500\ntap 40 306\nwait 500\ntap 10 36\nwait 300\n";
// The file rows below the root, in name order.
constexpr char kBrokenRow[] = "tap 90 54\nwait 1000\n";
constexpr char kLockedRow[] = "tap 90 73\nwait 1000\n";
// The password prompt's right soft key: Cancel.
constexpr char kCancel[] = "key 0x71\nwait 1000\n";
// A step that writes a screen of its own: it runs only if the program is still running.
constexpr char kMarker[] = "wait 500\nshot still_running\n";

bool Exists(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

class ProgramShotOutcomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_PROGRAM_PATH).empty()) GTEST_SKIP() << "no orvex-scryva";
    ASSERT_EQ(::mkdir(Folder().c_str(), 0755), 0);
    scryva::testing::TestPdfWriter writer;
    writer.AddSimpleDocument(2, "[0 0 300 400]");
    writer.SetTrailer("/Root 1 0 R");
    writer.WriteTo(Shown());
  }

  // The browser's root: the shown file and the ones a test opens after it.
  std::string Folder() const { return scratch_.File("files"); }
  std::string Shown() const { return Folder() + "/shown.pdf"; }

  struct Run {
    int exit_code = -1;
    std::string errors;
    bool shot = false;
    bool still_running = false;
  };

  Run Start(const std::string& file, const std::string& script) {
    const std::string script_path = scratch_.File("steps.txt");
    WriteFile(script_path, script);
    const std::string shots = scratch_.File("shots");
    testing::RunCommand("rm -rf " + ShellQuote(shots) + " && mkdir " + ShellQuote(shots));
    const std::string errors = scratch_.File("stderr");
    Run run;
    run.exit_code = testing::RunCommand(
        "HOME=" + ShellQuote(scratch_.Path()) + " " + ShellQuote(SCRYVA_PROGRAM_PATH) +
        " --headless --platform smartphone --browse-root " + ShellQuote(Folder()) +
        " --script " + ShellQuote(script_path) + " --shot " + ShellQuote(shots + "/out.png") +
        (file.empty() ? "" : " " + ShellQuote(file)) + " </dev/null 2>" + ShellQuote(errors)).exit_code;
    run.errors = testing::OwnErrorLines(testing::ReadFileBytes(errors));
    run.shot = Exists(shots + "/out.png");
    run.still_running = Exists(shots + "/still_running.png");
    return run;
  }

  testing::ScratchDirectory scratch_;
};

TEST_F(ProgramShotOutcomeTest, AnExitTheUserChoseEndsWithZeroAndTheScreenWritten) {
  struct Case {
    const char* name;
    bool with_file;
    std::string script;
  };
  const Case cases[] = {
      {"Menu, Exit with the file shown", true,
       std::string(kStarted) + kMenuExit + kMarker},
      // No file: the start offers the file browser, whose right soft key is Exit.
      {"Exit in the start's browser", false, std::string(kStarted) + "tap 190 306\n" + kMarker},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Run run = Start(c.with_file ? Shown() : "", c.script);
    EXPECT_FALSE(run.still_running) << "the exit was not reached";
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.shot);
    EXPECT_EQ(run.errors, "");
  }
}

TEST_F(ProgramShotOutcomeTest, ASecondFileThatDoesNotOpenIsNamedAndTheRunStands) {
  struct Case {
    const char* name;
    std::string file;
    std::string script;
    const char* reason;
  };
  std::vector<Case> cases;
  WriteFile(Folder() + "/broken.pdf", "plain text, no PDF\n");
  cases.push_back({"no PDF", Folder() + "/broken.pdf",
                   std::string(kStarted) + kBrowse + kBrokenRow, "not a PDF"});
  if (testing::ToolAvailable("qpdf")) {
    const std::string locked = Folder() + "/locked.pdf";
    EXPECT_EQ(testing::RunCommand("qpdf --allow-weak-crypto --encrypt secret owner 128 "
                                  "--use-aes=n -- " + ShellQuote(Shown()) + " " +
                                  ShellQuote(locked) + "; echo $?").output,
              "0\n");
    cases.push_back({"password prompt cancelled", locked,
                     std::string(kStarted) + kBrowse + kLockedRow + kCancel,
                     "needs a password"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Run run = Start(Shown(), c.script);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.errors, "orvex-scryva: cannot open " + c.file + ": " + c.reason + "\n");
    EXPECT_TRUE(run.shot);
  }
}

}  // namespace
}  // namespace scryva::shot_outcome
