#include "platform/ui/file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/file.h"

namespace scryva::ui {
namespace {

// UTF-16 from strict UTF-8; nothing for malformed bytes.
std::optional<std::u16string> FromUtf8(std::string_view s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    uint32_t cp;
    size_t length;
    if (b < 0x80) {
      cp = b;
      length = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1Fu;
      length = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0Fu;
      length = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07u;
      length = 4;
    } else
      return std::nullopt;
    if (i + length > s.size()) return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
      const auto t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xC0) != 0x80) return std::nullopt;
      cp = cp << 6 | (t & 0x3Fu);
    }
    static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += length;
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

std::optional<std::vector<FoundFile>> ListFolder(std::u16string_view path) {
  const std::optional<std::string> utf8 = ToUtf8(path);
  if (!utf8) return std::nullopt;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(utf8->empty() ? "/" : utf8->c_str()));
  if (!dir) return std::nullopt;
  std::vector<FoundFile> out;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::optional<std::u16string> wide = FromUtf8(name);
    if (!wide) continue;
    struct stat info;
    const std::string full =
        *utf8 + (utf8->empty() || utf8->back() != '/' ? "/" : "") + std::string(name);
    if (::stat(full.c_str(), &info) != 0) continue;
    out.push_back({std::move(*wide), FromStat(info, name[0] == '.')});
  }
  std::sort(out.begin(), out.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return out;
}

}  // namespace scryva::ui
