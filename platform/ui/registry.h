#pragma once
// The settings store in place of the handheld's registry: a tree of keys with named values,
// names compared without regard to case, typed values (REG_SZ, REG_DWORD, REG_BINARY, others
// kept as bytes). It lives in memory and is written through a SettingsSink after each change
// (a file of UTF-8 text lines on the desktop; nothing when headless).
//
// The calls answer as the platform's do: a result code, ERROR_MORE_DATA with the needed size
// when a buffer is short, keys created on the way when asked, checked key handles.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/messages.h"

namespace scryva::ui {

inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;

inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

inline constexpr uint32_t ERROR_ACCESS_DENIED = 5;

struct Hkey {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(const Hkey&, const Hkey&) = default;
};
inline constexpr Hkey HKEY_CURRENT_USER{0x80000001};
inline constexpr Hkey HKEY_LOCAL_MACHINE{0x80000002};

// Where the text form goes after a change.
class SettingsSink {
 public:
  virtual ~SettingsSink() = default;
  virtual bool SaveSettings(std::string_view text) = 0;
};

class Registry {
 public:
  explicit Registry(SettingsSink* sink = nullptr);
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // Replaces the tree with the text form. Lines that cannot be read are skipped (values under
  // a damaged key line with them); the rest loads. Returns the number of lines skipped.
  size_t Load(std::string_view text);
  std::string Serialize() const;

  uint32_t OpenKey(Hkey parent, std::u16string_view path, uint32_t access, Hkey& out);
  // Opens the key, making it and the keys on the way when missing.
  uint32_t CreateKey(Hkey parent, std::u16string_view path, uint32_t access, Hkey& out,
                     bool* created = nullptr);
  uint32_t CloseKey(Hkey key);
  // `type`, `data` and `size` may each be absent. With data, `size` is the buffer's size in and
  // the value's size out; a short buffer gets ERROR_MORE_DATA and is not written.
  uint32_t QueryValue(Hkey key, std::u16string_view name, uint32_t* type, uint8_t* data,
                      uint32_t* size);
  uint32_t SetValue(Hkey key, std::u16string_view name, uint32_t type, const uint8_t* data,
                    uint32_t size);
  uint32_t DeleteValue(Hkey key, std::u16string_view name);
  size_t OpenKeyCount() const;

 private:
  struct Key;
  struct Value;
  struct OpenHandle;
  Key* Resolve(Hkey h, uint32_t* access = nullptr) const;
  Key* Walk(Key* from, std::u16string_view path, bool create, bool* created);
  Hkey AddHandle(Key* key, uint32_t access);
  void Flush();

  std::unique_ptr<Key> current_user_;
  std::unique_ptr<Key> local_machine_;
  std::vector<OpenHandle> handles_;
  std::vector<uint32_t> generations_;
  SettingsSink* sink_;
};

// Settings kept in a file: read once, written whole after each change.
class SettingsFile : public SettingsSink {
 public:
  explicit SettingsFile(std::string path) : path_(std::move(path)) {}
  std::optional<std::string> Read() const;
  bool SaveSettings(std::string_view text) override;

 private:
  std::string path_;
};

// The settings file of the desktop: $XDG_CONFIG_HOME/orvex-scryva/registry, or
// ~/.config/orvex-scryva/registry.
std::string SettingsFilePath();
// Writes the file whole or not at all: a temporary file beside it, flushed, then renamed over
// it. The folder is made when missing.
bool WriteFileAtomically(const std::string& path, std::string_view text);
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace scryva::ui
