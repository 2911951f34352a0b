#include "platform/ui/file_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/file.h"
#include "platform/ui/utf8_decode.h"

namespace scryva::ui {
namespace {

// UTF-16 from strict UTF-8; nothing for malformed bytes.
std::optional<std::u16string> FromUtf8(std::string_view s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const std::optional<size_t> length = AppendUtf8Sequence(s, i, out);
    if (!length) return std::nullopt;
    i += *length;
  }
  return out;
}

std::optional<std::string> ToUtf8(std::u16string_view path) {
  std::string out(path.size() * 3 + 1, '\0');
  if (!platform::Utf16PathToUtf8(path, out.data(), out.size())) return std::nullopt;
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

FileAttributeData FromStat(const struct stat& info, bool hidden) {
  FileAttributeData data;
  if (S_ISDIR(info.st_mode)) data.attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if ((info.st_mode & 0222) == 0) data.attributes |= FILE_ATTRIBUTE_READONLY;
  if (hidden) data.attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (data.attributes == 0) data.attributes = FILE_ATTRIBUTE_NORMAL;
  data.size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
  data.modified_seconds = static_cast<int64_t>(info.st_mtime);
  data.accessed_seconds = static_cast<int64_t>(info.st_atime);
  data.regular = S_ISREG(info.st_mode);
  data.device = static_cast<uint64_t>(info.st_dev);
  return data;
}

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace

std::optional<FileAttributeData> GetFileAttributes(std::u16string_view path) {
  const std::optional<std::string> utf8 = ToUtf8(path);
  if (!utf8 || utf8->empty()) return std::nullopt;
  struct stat info;
  if (::stat(utf8->c_str(), &info) != 0) return std::nullopt;
  const size_t slash = path.rfind(u'/');
  const std::u16string_view name =
      slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  return FromStat(info, !name.empty() && name[0] == u'.');
}

bool ForEachInFolder(std::u16string_view path, const std::function<bool(FoundFile&&)>& take) {
  const std::optional<std::string> utf8 = ToUtf8(path);
  if (!utf8) return false;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(utf8->empty() ? "/" : utf8->c_str()));
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::optional<std::u16string> wide = FromUtf8(name);
    if (!wide) continue;
    // Looked at relative to the open folder: no path is built, and none grows too long.
    struct stat info;
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, 0) != 0) continue;
    if (!take({std::move(*wide), FromStat(info, name[0] == '.')})) break;
  }
  return true;
}

std::optional<std::vector<FoundFile>> ListFolder(std::u16string_view path) {
  std::vector<FoundFile> out;
  if (!ForEachInFolder(path, [&](FoundFile&& found) {
        out.push_back(std::move(found));
        return true;
      })) {
    return std::nullopt;
  }
  std::sort(out.begin(), out.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return out;
}

}  // namespace scryva::ui
