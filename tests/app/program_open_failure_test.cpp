// The program and the developer tool give one reason for a file that does not open: the
// program's line "orvex-scryva: cannot open FILE: REASON" (a headless run with a shot, as
// scripts and checks run it, the password typed into its prompt) names what the tool's line
// "error: cannot open FILE: REASON" names.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "scryva_build_paths.h"
#include "tests/support/external_tools.h"
#include "tests/support/unopenable_files.h"

#ifndef SCRYVA_TOOL_PATH
#define SCRYVA_TOOL_PATH ""
#endif
#ifndef SCRYVA_PROGRAM_PATH
#define SCRYVA_PROGRAM_PATH ""
#endif

namespace scryva {
namespace {

using testing::ShellQuote;

// The open waits for the start timer and the splash on the program's virtual clock.
constexpr char kPasswordScript[] = "wait 4000\ntype %s\nkey return\nwait 2000\n";

// What follows "PREFIX FILE: " on the one line `text` holds; "" when it holds another.
std::string ReasonAfter(const std::string& text, const std::string& prefix) {
  if (text.rfind(prefix, 0) != 0 || text.empty() || text.back() != '\n') return "";
  if (text.find('\n') != text.size() - 1) return "";
  return text.substr(prefix.size(), text.size() - prefix.size() - 1);
}

TEST(ProgramOpenFailureTest, TheProgramGivesTheToolsReason) {
  const std::string tool = SCRYVA_TOOL_PATH;
  const std::string program = SCRYVA_PROGRAM_PATH;
  if (tool.empty() || program.empty()) GTEST_SKIP() << "no scryva-tool or no orvex-scryva";
  testing::ScratchDirectory scratch;
  std::optional<std::string> unprivileged = testing::UnprivilegedPrefix(program);
  if (unprivileged && !testing::UnprivilegedPrefix(tool)) unprivileged.reset();
  // Where a run of either user writes: its shot, its script, the font cache of its home.
  const std::string runs = scratch.File("runs");
  ASSERT_EQ(::mkdir(runs.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(runs.c_str(), 0777), 0);
  const std::string err = scratch.File("stderr");
  for (const testing::UnopenableFile& file : testing::MakeUnopenableFiles(scratch, unprivileged)) {
    SCOPED_TRACE(file.name);
    const std::string as = file.unprivileged ? *unprivileged : "";
    const std::string password =
        file.password.empty() ? "" : " --password " + ShellQuote(file.password);
    const testing::CommandResult told = testing::RunCommand(
        as + ShellQuote(tool) + " info " + ShellQuote(file.path) + password + " 2>" +
        ShellQuote(err));
    EXPECT_EQ(told.exit_code, 1);
    std::string tool_reason = ReasonAfter(testing::ReadFileBytes(err),
                                          "error: cannot open " + file.path + ": ");
    EXPECT_EQ(tool_reason, testing::ToolReason(file));
    const std::string hint = " (give it with --password)";
    if (tool_reason.ends_with(hint)) tool_reason.resize(tool_reason.size() - hint.size());

    std::string script;
    if (!file.password.empty()) {
      script = runs + "/password.script";
      FILE* out = std::fopen(script.c_str(), "w");
      ASSERT_NE(out, nullptr);
      std::fprintf(out, kPasswordScript, file.password.c_str());
      std::fclose(out);
      script = " --script " + ShellQuote(script);
    }
    const std::string shot = runs + "/shot.png";
    std::remove(shot.c_str());
    const testing::CommandResult shown = testing::RunCommand(
        "HOME=" + ShellQuote(runs) + " " + as + ShellQuote(program) +
        " --headless --keyboard --screen 240x320 " + ShellQuote(file.path) + " --shot " +
        ShellQuote(shot) + script + " </dev/null 2>" + ShellQuote(err));
    EXPECT_EQ(shown.exit_code, 1);
    const std::string program_reason = ReasonAfter(
        testing::OwnErrorLines(testing::ReadFileBytes(err)), "orvex-scryva: cannot open " + file.path + ": ");
    EXPECT_EQ(program_reason, file.reason);
    EXPECT_EQ(program_reason, tool_reason);
    // The screen is still written.
    struct stat status;
    EXPECT_EQ(::stat(shot.c_str(), &status), 0);
  }
}

}  // namespace
}  // namespace scryva
