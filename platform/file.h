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

// `path` in UTF-8 with a terminating NUL, written into `out` (which has room for
// `capacity` bytes). False when the path holds an unpaired surrogate or a NUL, or does not
// fit.
bool Utf16PathToUtf8(std::u16string_view path, char* out, size_t capacity);

// The folder that holds the running program's executable, '/'-separated, without a final
// '/'; empty when the system cannot say.
std::u16string ExecutableFolder();

}  // namespace scryva::platform
