#include "tests/support/external_tools.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace scryva::testing {

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

bool ToolAvailable(const std::string& program) {
  return RunCommand("command -v " + ShellQuote(program) + " >/dev/null 2>&1").exit_code == 0;
}

CommandResult RunCommand(const std::string& command_line) {
  CommandResult result;
  const std::string line = "(" + command_line + ") 2>/dev/null";
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::optional<std::vector<uint8_t>> RunWithInput(const std::string& command_line,
                                                 const std::vector<uint8_t>& input) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("input");
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return std::nullopt;
  const bool written = input.empty() || fwrite(input.data(), 1, input.size(), file) == input.size();
  if (fclose(file) != 0 || !written) return std::nullopt;
  const CommandResult result = RunCommand("(" + command_line + ") <" + ShellQuote(path));
  if (result.exit_code != 0) return std::nullopt;
  return std::vector<uint8_t>(result.output.begin(), result.output.end());
}

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "scryva-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  fclose(file);
  return bytes;
}

std::string OwnErrorLines(const std::string& text) {
  std::istringstream lines(text);
  std::string own;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.rfind("Fontconfig", 0) != 0) own += line + "\n";
  }
  return own;
}

}  // namespace scryva::testing
