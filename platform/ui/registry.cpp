#include "platform/ui/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/ui/handles.h"
#include "platform/ui/utf8_decode.h"
#include "platform/ui/messages.h"

namespace scryva::ui {

struct Registry::Value {
  std::u16string name;
  uint32_t type = REG_NONE;
  std::vector<uint8_t> data;
};

struct Registry::Key {
  std::u16string name;
  std::vector<std::unique_ptr<Key>> subkeys;
  std::vector<Value> values;
};

struct Registry::OpenHandle {
  Key* key = nullptr;
  uint32_t access = 0;
};

namespace {

char16_t Fold(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

// Text form: UTF-8, with \\, \", \n, \r, \t and \uXXXX (control characters and surrogates
// without a partner), so that any UTF-16 text comes back unit for unit.
void AppendEscaped(std::string& out, std::u16string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      const uint32_t cp =
          0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      ++i;
    } else if (c == u'\\' || c == u'"') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == u'\n') {
      out += "\\n";
    } else if (c == u'\r') {
      out += "\\r";
    } else if (c == u'\t') {
      out += "\\t";
    } else if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF)) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at `at` (which must be '"'); moves `at` past the closing quote.
std::optional<std::u16string> ReadQuoted(std::string_view line, size_t& at) {
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  std::u16string out;
  size_t i = at + 1;
  while (i < line.size()) {
    const auto b = static_cast<uint8_t>(line[i]);
    if (b == '"') {
      at = i + 1;
      return out;
    }
    if (b == '\\') {
      if (i + 1 >= line.size()) return std::nullopt;
      const char e = line[i + 1];
      if (e == '\\' || e == '"')
        out.push_back(static_cast<char16_t>(e));
      else if (e == 'n')
        out.push_back(u'\n');
      else if (e == 'r')
        out.push_back(u'\r');
      else if (e == 't')
        out.push_back(u'\t');
      else if (e == 'u') {
        if (i + 6 > line.size()) return std::nullopt;
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
          const int d = HexDigit(line[i + 2 + k]);
          if (d < 0) return std::nullopt;
          v = v << 4 | static_cast<uint32_t>(d);
        }
        out.push_back(static_cast<char16_t>(v));
        i += 6;
        continue;
      } else {
        return std::nullopt;
      }
      i += 2;
      continue;
    }
    // UTF-8 sequence; anything malformed rejects the line.
    const std::optional<size_t> length = AppendUtf8Sequence(line, i, out);
    if (!length) return std::nullopt;
    i += *length;
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> ReadHexBytes(std::string_view s) {
  std::vector<uint8_t> out;
  if (s.empty()) return out;
  size_t i = 0;
  for (;;) {
    if (i + 2 > s.size()) return std::nullopt;
    const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    i += 2;
    if (i == s.size()) return out;
    if (s[i] != ',') return std::nullopt;
    ++i;
  }
}

std::u16string_view RootName(int root) {
  return root == 0 ? u"HKEY_CURRENT_USER" : u"HKEY_LOCAL_MACHINE";
}

}  // namespace

Registry::Registry(SettingsSink* sink)
    : current_user_(std::make_unique<Key>()),
      local_machine_(std::make_unique<Key>()),
      sink_(sink) {}

Registry::~Registry() = default;

Registry::Key* Registry::Resolve(Hkey h, uint32_t* access) const {
  if (h == HKEY_CURRENT_USER || h == HKEY_LOCAL_MACHINE) {
    if (access) *access = KEY_ALL_ACCESS;
    return h == HKEY_CURRENT_USER ? current_user_.get() : local_machine_.get();
  }
  if (!IsSlotHandleOf(h.value, HandleKind::kSettingsKey, 0)) return nullptr;
  const uint32_t index = SlotHandleIndex(h.value);
  if (index >= handles_.size() || !handles_[index].key) return nullptr;
  if (generations_[index] != SlotHandleGeneration(h.value)) return nullptr;
  if (access) *access = handles_[index].access;
  return handles_[index].key;
}

Registry::Key* Registry::Walk(Key* from, std::u16string_view path, bool create, bool* created) {
  Key* at = from;
  size_t start = 0;
  while (start <= path.size() && at) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    const std::u16string_view part = path.substr(start, end - start);
    if (!part.empty()) {
      Key* next = nullptr;
      for (const auto& k : at->subkeys) {
        if (SameName(k->name, part)) next = k.get();
      }
      if (!next && create) {
        auto made = std::make_unique<Key>();
        made->name = std::u16string(part);
        next = made.get();
        at->subkeys.push_back(std::move(made));
        if (created) *created = true;
      }
      at = next;
    }
    if (end == path.size()) break;
    start = end + 1;
  }
  return at;
}

Hkey Registry::AddHandle(Key* key, uint32_t access) {
  for (size_t i = 0; i < handles_.size(); ++i) {
    if (!handles_[i].key) {
      handles_[i] = {key, access};
      return Hkey{MakeSlotHandle(HandleKind::kSettingsKey, 0, generations_[i],
                                  static_cast<uint32_t>(i))};
    }
  }
  if (handles_.size() >= kMaxSlots) return {};
  handles_.push_back({key, access});
  generations_.push_back(1);
  return Hkey{MakeSlotHandle(HandleKind::kSettingsKey, 0, 1,
                              static_cast<uint32_t>(handles_.size() - 1))};
}

uint32_t Registry::OpenKey(Hkey parent, std::u16string_view path, uint32_t access, Hkey& out) {
  out = {};
  Key* from = Resolve(parent);
  if (!from) return ERROR_INVALID_HANDLE;
  Key* key = Walk(from, path, false, nullptr);
  if (!key) return ERROR_FILE_NOT_FOUND;
  out = AddHandle(key, access);
  return out ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

uint32_t Registry::CreateKey(Hkey parent, std::u16string_view path, uint32_t access, Hkey& out,
                             bool* created) {
  out = {};
  if (created) *created = false;
  Key* from = Resolve(parent);
  if (!from) return ERROR_INVALID_HANDLE;
  bool made = false;
  Key* key = Walk(from, path, true, &made);
  if (!key) return ERROR_FILE_NOT_FOUND;
  if (created) *created = made;
  if (made) Flush();
  out = AddHandle(key, access);
  return out ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

uint32_t Registry::CloseKey(Hkey key) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  if (!Resolve(key)) return ERROR_INVALID_HANDLE;
  const uint32_t index = SlotHandleIndex(key.value);
  handles_[index] = {};
  generations_[index] = (generations_[index] + 1) & 0xFFFFFF;
  if (generations_[index] == 0) generations_[index] = 1;
  return ERROR_SUCCESS;
}

size_t Registry::OpenKeyCount() const {
  return static_cast<size_t>(std::count_if(handles_.begin(), handles_.end(),
                                           [](const OpenHandle& h) { return h.key != nullptr; }));
}

uint32_t Registry::QueryValue(Hkey key, std::u16string_view name, uint32_t* type, uint8_t* data,
                              uint32_t* size) {
  Key* k = Resolve(key);
  if (!k) return ERROR_INVALID_HANDLE;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  const auto v = std::find_if(k->values.begin(), k->values.end(),
                              [name](const Value& value) { return SameName(value.name, name); });
  if (v == k->values.end()) return ERROR_FILE_NOT_FOUND;
  if (type) *type = v->type;
  const uint32_t needed = static_cast<uint32_t>(v->data.size());
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed > 0) std::memcpy(data, v->data.data(), needed);
  if (size) *size = needed;
  return ERROR_SUCCESS;
}

uint32_t Registry::SetValue(Hkey key, std::u16string_view name, uint32_t type, const uint8_t* data,
                            uint32_t size) {
  uint32_t access = 0;
  Key* k = Resolve(key, &access);
  if (!k) return ERROR_INVALID_HANDLE;
  if ((access & 0x2) == 0) return ERROR_ACCESS_DENIED;  // KEY_SET_VALUE
  if (size > 0 && !data) return ERROR_INVALID_PARAMETER;
  auto v = std::find_if(k->values.begin(), k->values.end(),
                        [name](const Value& value) { return SameName(value.name, name); });
  if (v == k->values.end()) {
    k->values.push_back({std::u16string(name), type, {}});
    v = k->values.end() - 1;
  }
  v->type = type;
  v->data.assign(data, data ? data + size : data);
  Flush();
  return ERROR_SUCCESS;
}

uint32_t Registry::DeleteValue(Hkey key, std::u16string_view name) {
  uint32_t access = 0;
  Key* k = Resolve(key, &access);
  if (!k) return ERROR_INVALID_HANDLE;
  if ((access & 0x2) == 0) return ERROR_ACCESS_DENIED;
  const auto v = std::find_if(k->values.begin(), k->values.end(),
                              [name](const Value& value) { return SameName(value.name, name); });
  if (v == k->values.end()) return ERROR_FILE_NOT_FOUND;
  k->values.erase(v);
  Flush();
  return ERROR_SUCCESS;
}

void Registry::Flush() {
  if (sink_) sink_->SaveSettings(Serialize());
}

std::string Registry::Serialize() const {
  std::string out = "# Orvex Scryva settings\n";
  struct Frame {
    const Key* key;
    std::u16string path;
  };
  for (int root = 0; root < 2; ++root) {
    std::vector<Frame> stack{
        {root == 0 ? current_user_.get() : local_machine_.get(), std::u16string(RootName(root))}};
    while (!stack.empty()) {
      const Frame frame = std::move(stack.back());
      stack.pop_back();
      out += "[\"";
      AppendEscaped(out, frame.path);
      out += "\"]\n";
      for (const Value& v : frame.key->values) {
        out.push_back('"');
        AppendEscaped(out, v.name);
        out += "\"=";
        if (v.type == REG_SZ && v.data.size() % 2 == 0) {
          std::u16string text(v.data.size() / 2, u'\0');
          if (!v.data.empty()) std::memcpy(text.data(), v.data.data(), v.data.size());
          out += "sz:\"";
          AppendEscaped(out, text);
          out += "\"\n";
          continue;
        }
        if (v.type == REG_DWORD && v.data.size() == 4) {
          uint32_t d;
          std::memcpy(&d, v.data.data(), 4);
          char buffer[16];
          std::snprintf(buffer, sizeof buffer, "dword:%08X\n", d);
          out += buffer;
          continue;
        }
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "hex(%u):", v.type);
        out += buffer;
        for (size_t i = 0; i < v.data.size(); ++i) {
          std::snprintf(buffer, sizeof buffer, i ? ",%02X" : "%02X", v.data[i]);
          out += buffer;
        }
        out.push_back('\n');
      }
      for (auto it = frame.key->subkeys.rbegin(); it != frame.key->subkeys.rend(); ++it) {
        stack.push_back({it->get(), frame.path + u"\\" + (*it)->name});
      }
    }
  }
  return out;
}

size_t Registry::Load(std::string_view text) {
  current_user_ = std::make_unique<Key>();
  local_machine_ = std::make_unique<Key>();
  for (OpenHandle& h : handles_) h = {};  // keys of the old tree are gone
  for (uint32_t& g : generations_) g = (g + 1) & 0xFFFFFF ? (g + 1) & 0xFFFFFF : 1;
  size_t skipped = 0;
  Key* current = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      size_t at = 1;
      std::optional<std::u16string> path = ReadQuoted(line, at);
      current = nullptr;
      if (!path || at + 1 != line.size() || line[at] != ']') {
        ++skipped;
        continue;
      }
      const size_t slash = path->find(u'\\');
      const std::u16string_view root = std::u16string_view(*path).substr(0, slash);
      Key* base = SameName(root, RootName(0))   ? current_user_.get()
                  : SameName(root, RootName(1)) ? local_machine_.get()
                                                : nullptr;
      if (!base) {
        ++skipped;
        continue;
      }
      current = slash == std::u16string::npos
                    ? base
                    : Walk(base, std::u16string_view(*path).substr(slash + 1), true, nullptr);
      continue;
    }
    size_t at = 0;
    std::optional<std::u16string> name = ReadQuoted(line, at);
    if (!current || !name || at >= line.size() || line[at] != '=') {
      ++skipped;
      continue;
    }
    const std::string_view rest = line.substr(at + 1);
    Value value{*name, REG_NONE, {}};
    bool ok = false;
    if (rest.substr(0, 3) == "sz:") {
      size_t q = 3;
      std::optional<std::u16string> s = ReadQuoted(rest, q);
      if (s && q == rest.size()) {
        value.type = REG_SZ;
        value.data.resize(s->size() * 2);
        if (!s->empty()) std::memcpy(value.data.data(), s->data(), value.data.size());
        ok = true;
      }
    } else if (rest.substr(0, 6) == "dword:" && rest.size() > 6 && rest.size() <= 14) {
      uint32_t d = 0;
      ok = true;
      for (const char c : rest.substr(6)) {
        const int digit = HexDigit(c);
        if (digit < 0) ok = false;
        d = d << 4 | static_cast<uint32_t>(digit < 0 ? 0 : digit);
      }
      value.type = REG_DWORD;
      value.data.resize(4);
      std::memcpy(value.data.data(), &d, 4);
    } else if (rest.substr(0, 4) == "hex(") {
      const size_t close = rest.find("):");
      uint32_t type = 0;
      bool digits = close != std::string_view::npos && close > 4 && close <= 14;
      for (size_t i = 4; digits && i < close; ++i) {
        if (rest[i] < '0' || rest[i] > '9')
          digits = false;
        else
          type = type * 10 + static_cast<uint32_t>(rest[i] - '0');
      }
      if (digits) {
        std::optional<std::vector<uint8_t>> bytes = ReadHexBytes(rest.substr(close + 2));
        if (bytes) {
          value.type = type;
          value.data = std::move(*bytes);
          ok = true;
        }
      }
    }
    if (!ok) {
      ++skipped;
      continue;
    }
    auto existing = std::find_if(current->values.begin(), current->values.end(),
                                 [&](const Value& v) { return SameName(v.name, value.name); });
    if (existing != current->values.end())
      *existing = std::move(value);
    else
      current->values.push_back(std::move(value));
  }
  return skipped;
}

std::optional<std::string> SettingsFile::Read() const {
  return ReadWholeFile(path_);
}

bool SettingsFile::SaveSettings(std::string_view text) {
  return WriteFileAtomically(path_, text);
}

std::string SettingsFilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "") + "/.config";
  }
  return base + "/orvex-scryva/registry";
}

bool WriteFileAtomically(const std::string& path, std::string_view text) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    // Make the folders on the way; existing ones are fine.
    for (size_t at = path.find('/', 1); at != std::string::npos && at <= slash;
         at = path.find('/', at + 1)) {
      ::mkdir(path.substr(0, at).c_str(), 0700);
    }
  }
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t written = 0;
  bool ok = true;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    written += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      if (n < 0) return std::nullopt;
      return out;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace scryva::ui
