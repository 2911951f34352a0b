#pragma once
// Files and folders as the shell sees them: attributes, sizes and times from stat, folder
// listings from opendir. Links are followed. A name starting with '.' is hidden; nothing is a
// system file; names that are not UTF-8 are left out of listings, because the shell could not
// name them back, and so are entries that cannot be looked at (a dangling link, a name in a
// folder that may be listed but not searched).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scryva::ui {

inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

struct FileAttributeData {
  uint32_t attributes = 0;
  uint64_t size = 0;
  int64_t modified_seconds = 0;  // since 1970
  int64_t accessed_seconds = 0;  // since 1970
  // A regular file (not a folder, device, FIFO or socket), after links are followed.
  bool regular = false;
  // The file system the entry lies on.
  uint64_t device = 0;
};

struct FoundFile {
  std::u16string name;
  FileAttributeData data;
};

// Nothing when the path does not name a file or folder (or is not valid UTF-16).
std::optional<FileAttributeData> GetFileAttributes(std::u16string_view path);
// The entries of a folder, "." and ".." left out, in name order; nothing when it cannot be
// read.
std::optional<std::vector<FoundFile>> ListFolder(std::u16string_view path);
// Hands the folder's entries ("." and ".." left out) to `take` in the order the system keeps
// them, until `take` answers false; false when the folder cannot be read.
bool ForEachInFolder(std::u16string_view path, const std::function<bool(FoundFile&&)>& take);

}  // namespace scryva::ui
