#include "app/recent_files.h"

#include <vector>

#include "app/shell_settings.h"
#include "platform/ui/file_search.h"
#include "platform/ui/registry.h"

namespace scryva::app {
namespace {

std::u16string IndexName(int index) {
  return std::u16string(1, static_cast<char16_t>(u'0' + index));
}

// The settings' own limit on what one entry may hold.
constexpr uint32_t kLongestEntryBytes = 1u << 20;

}  // namespace

void ReadRecentFile(ui::Registry& registry, int index, HostString& out) {
  out.Assign(nullptr, 0);
  if (index < 0 || index >= kRecentFileCount) return;
  ui::Hkey key;
  if (registry.CreateKey(ui::HKEY_CURRENT_USER, kRecentFilesKeyPath, ui::KEY_ALL_ACCESS, key) !=
      ui::ERROR_SUCCESS) {
    return;
  }
  uint32_t type = 0, size = 0;
  const std::u16string name = IndexName(index);
  if (registry.QueryValue(key, name, &type, nullptr, &size) == ui::ERROR_SUCCESS &&
      type == ui::REG_SZ && size <= kLongestEntryBytes) {
    std::vector<char16_t> text(size / 2 + 1, 0);
    uint32_t read = size;
    if (registry.QueryValue(key, name, &type, reinterpret_cast<uint8_t*>(text.data()), &read) ==
        ui::ERROR_SUCCESS) {
      text[read / 2] = 0;
      if (text[0] != 0 && ui::GetFileAttributes(text.data()).has_value())
        out.AssignText(text.data());
    }
  }
  registry.CloseKey(key);
}

void WriteRecentFile(ui::Registry& registry, int index, const HostString& text) {
  if (index < 0 || index >= kRecentFileCount) return;
  ui::Hkey key;
  if (registry.CreateKey(ui::HKEY_CURRENT_USER, kRecentFilesKeyPath, ui::KEY_ALL_ACCESS, key) !=
      ui::ERROR_SUCCESS) {
    return;
  }
  registry.SetValue(key, IndexName(index), ui::REG_SZ,
                    reinterpret_cast<const uint8_t*>(text.Characters()),
                    static_cast<uint32_t>(text.Length() + 1) * 2);
  registry.CloseKey(key);
}

void RecentFiles::Add(const char16_t* path) {
  HostString fresh;
  fresh.AssignText(path);
  HostString current;
  const HostString empty;
  for (int i = 0; i < kRecentFileCount; ++i) {
    ReadRecentFile(registry_, i, current);
    if (current.Equals(fresh)) WriteRecentFile(registry_, i, empty);
  }
  for (int i = 0; !fresh.IsEmpty() && i < kRecentFileCount; ++i) {
    ReadRecentFile(registry_, i, current);
    WriteRecentFile(registry_, i, fresh);
    fresh = std::move(current);
    current = HostString();
  }
}

const char16_t* RecentFiles::Get(int index) {
  ReadRecentFile(registry_, index, last_);
  return last_.Characters();
}

}  // namespace scryva::app
