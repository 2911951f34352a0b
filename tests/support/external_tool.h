#pragma once
// Running reference tools (python3, cjpeg, djpeg, qpdf, ...) from tests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scryva::testing {

// True when `program` is found on the PATH.
bool HasTool(const std::string& program);

// Runs `command` through the shell with `input` on its standard input; its standard output,
// or nothing when it exits with a failure.
std::optional<std::vector<uint8_t>> RunTool(const std::string& command,
                                            const std::vector<uint8_t>& input = {});

// A file in a fresh temporary directory that is removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& name);
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  const std::string& Path() const { return path_; }
  void Write(const std::vector<uint8_t>& bytes) const;

 private:
  std::string directory_;
  std::string path_;
};

}  // namespace scryva::testing
