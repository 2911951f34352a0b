#pragma once
// Running the black-box reference tools (qpdf, pdfimages, mutool, ...) from tests, and
// scratch files for their input and output.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scryva::testing {

// True when `program` is found on the PATH.
bool ToolAvailable(const std::string& program);

struct CommandResult {
  int exit_code = -1;
  std::string output;  // standard output
};

// Runs a shell command line; standard error is discarded unless the command redirects it.
CommandResult RunCommand(const std::string& command_line);

// Runs a shell command line with `input` on its standard input: its standard output, or
// nothing when it fails.
std::optional<std::vector<uint8_t>> RunWithInput(const std::string& command_line,
                                                 const std::vector<uint8_t>& input);

// Quotes a string for a POSIX shell.
std::string ShellQuote(const std::string& text);

// A directory that is removed with everything in it when the object goes.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The whole content of a file (empty when it cannot be read).
std::string ReadFileBytes(const std::string& path);

// The lines a program wrote to standard error, less the font configuration's chatter, each
// ended by a newline.
std::string OwnErrorLines(const std::string& text);

}  // namespace scryva::testing
