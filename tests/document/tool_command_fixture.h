#pragma once
// Running a scryva-tool command on a file that a test wrote, as the corpus checks run it.

#include <cstdio>
#include <string>

#include "tests/support/external_tools.h"

namespace scryva::testing {

// Writes `bytes` to a file in `scratch` and runs `tool COMMAND FILE OPTIONS`: the exit code,
// a line break, standard output, then standard error with the file's path shown as FILE.
inline std::string RunToolOnBytes(const ScratchDirectory& scratch, const std::string& tool,
                                  const std::string& command, const std::string& bytes,
                                  const std::string& options = "") {
  const std::string file = scratch.File(command + ".pdf");
  const std::string err = scratch.File("stderr");
  FILE* out = std::fopen(file.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  const auto result = RunCommand(ShellQuote(tool) + " " + command + " " + ShellQuote(file) +
                                 options + " 2>" + ShellQuote(err));
  std::string errors = ReadFileBytes(err);
  const size_t path = errors.find(file);
  if (path != std::string::npos) errors.replace(path, file.size(), "FILE");
  return std::to_string(result.exit_code) + "\n" + result.output + errors;
}

}  // namespace scryva::testing
