#pragma once
// Files made for one test and removed after it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace scryva::testing {

// A file in the test's temporary directory, created with the given bytes (or empty) and
// removed when the object goes. The path is also offered in UTF-16, the engine's form.
class TempFile {
 public:
  explicit TempFile(std::string_view name, std::string_view contents = {}) {
    path_ = ::testing::TempDir() + "scryva_" + std::to_string(::getpid()) + "_" + std::string(name);
    const int fd = ::open(path_.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    EXPECT_GE(fd, 0) << path_;
    if (fd < 0) return;
    if (!contents.empty()) {
      EXPECT_EQ(::write(fd, contents.data(), contents.size()),
                static_cast<ssize_t>(contents.size()));
    }
    ::close(fd);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { ::unlink(path_.c_str()); }

  const std::string& Path() const { return path_; }
  // ASCII paths only, which is what TempDir gives.
  std::u16string Utf16Path() const { return std::u16string(path_.begin(), path_.end()); }

  // Makes the file `size` bytes long without writing them (a sparse file).
  bool Truncate(uint64_t size) const { return ::truncate(path_.c_str(), static_cast<off_t>(size)) == 0; }
  bool WriteAt(uint64_t offset, std::string_view bytes) const {
    const int fd = ::open(path_.c_str(), O_WRONLY);
    if (fd < 0) return false;
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    ::close(fd);
    return written == static_cast<ssize_t>(bytes.size());
  }

 private:
  std::string path_;
};

}  // namespace scryva::testing
