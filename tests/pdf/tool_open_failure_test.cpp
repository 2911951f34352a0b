// Every scryva-tool command that opens a document says why a file did not open in one line,
// "error: cannot open FILE: REASON", through the one open the commands share: the same reason
// from each command, nothing on standard output, exit status 1, and no picture left behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scryva_build_paths.h"
#include "tests/support/external_tools.h"
#include "tests/support/unopenable_files.h"

#ifndef SCRYVA_TOOL_PATH
#define SCRYVA_TOOL_PATH ""
#endif

namespace scryva {
namespace {

using testing::ShellQuote;

// A document command and what follows FILE; OUT and DIR stand for where it would write.
struct DocumentCommand {
  const char* name;
  const char* rest;
};
constexpr DocumentCommand kDocumentCommands[] = {
    {"info", ""},
    {"object", " 1"},
    {"stream", " 1"},
    {"stream", " --each DIR"},
    {"check", ""},
    {"hints", ""},
    {"pages", ""},
    {"content", " 1"},
    {"fonts", ""},
    {"render", " 1 -o OUT"},
    {"text", ""},
    {"search", " word"},
    {"select", " 1 0 0 300 300 -o OUT"},
    {"select", " 1 --each"},
    {"layout", ""},
    {"reflow", " 1 --blocks"},
    {"reflow", " 1 --width 200 -o OUT"},
    {"outline", ""},
};

std::string Substitute(std::string text, const std::string& name, const std::string& value) {
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
    text.replace(at, name.size(), value);
    at += value.size();
  }
  return text;
}

TEST(ToolOpenFailureTest, EveryDocumentCommandSaysWhyTheFileDidNotOpen) {
  const std::string tool = SCRYVA_TOOL_PATH;
  if (tool.empty()) GTEST_SKIP() << "no scryva-tool";
  testing::ScratchDirectory scratch;
  const std::optional<std::string> unprivileged = testing::UnprivilegedPrefix(tool);
  const std::string out = scratch.File("out.png");
  const std::string each = scratch.File("each");
  ASSERT_TRUE(std::filesystem::create_directory(each));
  const std::string err = scratch.File("stderr");
  for (const testing::UnopenableFile& file : testing::MakeUnopenableFiles(scratch, unprivileged)) {
    for (const DocumentCommand& command : kDocumentCommands) {
      const std::string rest = Substitute(
          Substitute(command.rest, "OUT", ShellQuote(out)), "DIR", ShellQuote(each));
      const std::string password =
          file.password.empty() ? "" : " --password " + ShellQuote(file.password);
      const std::string line = (file.unprivileged ? *unprivileged : "") + ShellQuote(tool) + " " +
                               command.name + " " + ShellQuote(file.path) + rest + password +
                               " </dev/null 2>" + ShellQuote(err);
      SCOPED_TRACE(file.name + ": " + command.name + command.rest);
      const testing::CommandResult run = testing::RunCommand(line);
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(testing::ReadFileBytes(err),
                "error: cannot open " + file.path + ": " + testing::ToolReason(file) + "\n");
      EXPECT_EQ(run.output, "");
      EXPECT_FALSE(std::filesystem::exists(out));
      EXPECT_FALSE(std::filesystem::exists(out + ".partial"));
      EXPECT_TRUE(std::filesystem::is_empty(each));
    }
  }
}

}  // namespace
}  // namespace scryva
