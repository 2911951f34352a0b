#include "platform/file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

namespace scryva::platform {

bool Utf16PathToUtf8(std::u16string_view path, char* out, size_t capacity) {
  size_t used = 0;
  auto put = [&](uint32_t byte) {
    if (used + 1 >= capacity) return false;  // keep room for the NUL
    out[used++] = static_cast<char>(byte);
    return true;
  };
  for (size_t i = 0; i < path.size(); ++i) {
    uint32_t unit = path[i];
    uint32_t code = unit;
    if (unit == 0) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == path.size()) return false;
      const uint32_t low = path[i + 1];
      if (low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    }
    bool ok;
    if (code < 0x80) {
      ok = put(code);
    } else if (code < 0x800) {
      ok = put(0xC0 | (code >> 6)) && put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      ok = put(0xE0 | (code >> 12)) && put(0x80 | ((code >> 6) & 0x3F)) &&
           put(0x80 | (code & 0x3F));
    } else {
      ok = put(0xF0 | (code >> 18)) && put(0x80 | ((code >> 12) & 0x3F)) &&
           put(0x80 | ((code >> 6) & 0x3F)) && put(0x80 | (code & 0x3F));
    }
    if (!ok) return false;
  }
  if (capacity == 0) return false;
  out[used] = '\0';
  return true;
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

bool ReadOnlyFile::Open(std::u16string_view path) {
  Close();
  char utf8[PATH_MAX];
  if (!Utf16PathToUtf8(path, utf8, sizeof utf8)) return false;
  int descriptor;
  do {
    // Without O_NONBLOCK a named pipe would wait for a writer for ever.
    descriptor = ::open(utf8, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return false;
  // Only a regular file is read at offsets: a directory, pipe or device is not a document.
  struct stat status;
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return false;
  }
  descriptor_ = descriptor;
  return true;
}

PathState JudgePathAnswers(const PathAnswers& answers) {
  // A folder on the way that may not be searched hides whatever is behind it: the system
  // says EACCES for that as for the file itself.
  const auto refused = [](int error) { return error == EACCES || error == EPERM; };
  if (answers.stat_error != 0) {
    return refused(answers.stat_error) ? PathState::kPermissionDenied : PathState::kMissing;
  }
  if (!answers.regular) return PathState::kNotAFile;
  if (refused(answers.open_error)) return PathState::kPermissionDenied;
  // Gone between the two questions.
  if (answers.open_error == ENOENT) return PathState::kMissing;
  return PathState::kReadable;
}

PathState DiagnosePath(std::u16string_view path) {
  char utf8[PATH_MAX];
  if (!Utf16PathToUtf8(path, utf8, sizeof utf8)) return PathState::kMissing;
  PathAnswers answers;
  struct stat status;
  if (::stat(utf8, &status) != 0) {
    answers.stat_error = errno;
    return JudgePathAnswers(answers);
  }
  answers.regular = S_ISREG(status.st_mode);
  if (!answers.regular) return JudgePathAnswers(answers);
  int descriptor;
  do {
    descriptor = ::open(utf8, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    answers.open_error = errno;
  } else {
    ::close(descriptor);
  }
  return JudgePathAnswers(answers);
}

std::optional<size_t> ReadOnlyFile::ReadAt(uint64_t offset, void* buffer, size_t count) const {
  if (descriptor_ < 0) return std::nullopt;
  // Offsets past what off_t holds lie past the end of any file.
  if (offset > static_cast<uint64_t>(INT64_MAX)) return size_t{0};
  size_t done = 0;
  while (done < count) {
    const uint64_t at = offset + done;
    if (at > static_cast<uint64_t>(INT64_MAX)) break;
    const ssize_t got = ::pread(descriptor_, static_cast<char*>(buffer) + done, count - done,
                                static_cast<off_t>(at));
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;  // the end of the file
    done += static_cast<size_t>(got);
  }
  return done;
}

std::optional<uint64_t> ReadOnlyFile::Size() const {
  if (descriptor_ < 0) return std::nullopt;
  struct stat status;
  if (::fstat(descriptor_, &status) != 0 || status.st_size < 0) return std::nullopt;
  return static_cast<uint64_t>(status.st_size);
}

void ReadOnlyFile::Close() {
  if (descriptor_ >= 0) ::close(std::exchange(descriptor_, -1));
}

std::u16string ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::u16string();
  return self.parent_path().u16string();
}

}  // namespace scryva::platform
