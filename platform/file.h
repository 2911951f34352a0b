#pragma once
// Files read by offset: the only place the engine opens and reads files.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scryva::platform {

// A file opened for reading. Paths come in UTF-16 (the engine's text form) and are handed to
// the system in UTF-8. Reads name their 64-bit offset, so there is no file position to keep
// in step, and a read never moves anything another read depends on.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ~ReadOnlyFile() { Close(); }

  // False when the path is not valid UTF-16 (an unpaired surrogate, an embedded NUL), is too
  // long for the system, or the file cannot be opened for reading.
  bool Open(std::u16string_view path);
  bool IsOpen() const { return descriptor_ >= 0; }
  // Up to `count` bytes at `offset`, as many as the file holds there: fewer only at the end
  // of the file, 0 at or past it. Interrupted and partial reads are resumed. Nothing when
  // the system reports an error.
  std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t count) const;
  // The file's size in bytes now; nothing when the system cannot say.
  std::optional<uint64_t> Size() const;
  // Harmless when closed.
  void Close();

 private:
  int descriptor_ = -1;
};

// Why a path does not open as a file to read, in the kinds a person can act on.
enum class PathState : uint8_t {
  kReadable,          // a regular file that opens for reading
  kMissing,           // names no file: nothing there, a folder on the way missing or not a
                      // folder, a name too long or not valid UTF-16
  kNotAFile,          // names a folder, a pipe, a device or a socket
  kPermissionDenied,  // the file, or a folder on the way, may not be read
};

// What the system answered about a path: `stat_error` is the errno of stat (0 when it
// succeeded, and then `regular` says whether it found a regular file), `open_error` the errno
// of opening it for reading (0 when it opened; not asked when stat failed or found no
// regular file).
struct PathAnswers {
  int stat_error = 0;
  bool regular = false;
  int open_error = 0;
};

// The state those answers show. Kept apart from asking, so that answers a test cannot make
// the system give (a refusal that root never meets) are judged the same way.
PathState JudgePathAnswers(const PathAnswers& answers);

// Asks the system about `path` (UTF-16, as ReadOnlyFile::Open takes it) and judges the
// answers. A fifo is opened without waiting for a writer, as Open does.
PathState DiagnosePath(std::u16string_view path);

// `path` in UTF-8 with a terminating NUL, written into `out` (which has room for
// `capacity` bytes). False when the path holds an unpaired surrogate or a NUL, or does not
// fit.
bool Utf16PathToUtf8(std::u16string_view path, char* out, size_t capacity);

// The folder that holds the running program's executable, '/'-separated, without a final
// '/'; empty when the system cannot say.
std::u16string ExecutableFolder();

}  // namespace scryva::platform
