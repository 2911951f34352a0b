#include "tests/support/external_tool.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace scryva::testing {

bool HasTool(const std::string& program) {
  const std::string command = "command -v " + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::optional<std::vector<uint8_t>> RunTool(const std::string& command,
                                            const std::vector<uint8_t>& input) {
  TempFile in("in");
  TempFile out("out");
  in.Write(input);
  const std::string line = "(" + command + ") <'" + in.Path() + "' >'" + out.Path() + "' 2>/dev/null";
  if (std::system(line.c_str()) != 0) return std::nullopt;
  std::ifstream file(out.Path(), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

TempFile::TempFile(const std::string& name) {
  std::string pattern = (std::filesystem::temp_directory_path() / "scryva-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  directory_ = pattern;
  path_ = directory_ + "/" + name;
}

TempFile::~TempFile() {
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void TempFile::Write(const std::vector<uint8_t>& bytes) const {
  std::ofstream file(path_, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace scryva::testing
