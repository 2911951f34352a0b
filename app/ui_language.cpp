#include "app/ui_language.h"

#include <cstring>
#include <initializer_list>

#include "app/shell_settings.h"
#include "platform/ui/registry.h"

namespace scryva::app {
namespace {

struct LanguageEntry {
  std::initializer_list<int> ids;
};

// In the order of the viewer's string table: English, Japanese, Chinese (simplified, Hong
// Kong, traditional), French, German, Spanish, Italian, Swedish, Danish, Norwegian, Finnish,
// Portuguese (Portugal), Turkish, Hungarian, Dutch, Czech, Slovak, Polish, Greek, Portuguese
// (Brazil), Romanian, Russian, Arabic, Korean.
const LanguageEntry kLanguages[26] = {
    {{0x409, 0x809, 0x1009, 0x1409, 0xC09, 0x1809, 0x1C09}},
    {{0x411}},
    {{0x804, 0x1004}},
    {{0xC04}},
    {{0x404}},
    {{0x40C, 0x80C, 0x100C, 0xC0C, 0x140C}},
    {{0x407, 0x807, 0xC07, 0x1007, 0x1407}},
    {{0xC0A, 0x80A, 0x40A}},
    {{0x410}},
    {{0x41D}},
    {{0x406}},
    {{0x414}},
    {{0x40B}},
    {{0x816}},
    {{0x41F}},
    {{0x40E}},
    {{0x413, 0x813}},
    {{0x405}},
    {{0x41B}},
    {{0x415}},
    {{0x408}},
    {{0x416}},
    {{0x418}},
    {{0x419}},
    {{0x401, 0x801, 0xC01, 0x1001, 0x1401, 0x1801, 0x1C01, 0x2001, 0x2401, 0x2801, 0x2C01, 0x3001,
      0x3401, 0x3801, 0x3C01, 0x4001}},
    {{0x412}},
};

}  // namespace

int GetUiLanguage(ui::Registry& registry, uint16_t system_language) {
  int language = system_language;
  ui::Hkey key;
  if (registry.OpenKey(ui::HKEY_CURRENT_USER, kAppKeyPath, ui::KEY_READ, key) !=
      ui::ERROR_SUCCESS) {
    return language;
  }
  // Any type is accepted; a value shorter than four bytes is zero-extended rather than read
  // together with whatever the buffer held.
  uint8_t bytes[4] = {0, 0, 0, 0};
  uint32_t size = sizeof bytes;
  if (registry.QueryValue(key, kLanguageOverrideValue, nullptr, bytes, &size) ==
      ui::ERROR_SUCCESS) {
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    if (value != 0) language = static_cast<int>(value);
  }
  registry.CloseKey(key);
  return language;
}

int GetLanguageIndex(int language) {
  int candidate = 0;
  for (int index = 0; index < 26; ++index) {
    for (const int id : kLanguages[index].ids) {
      if (id == language) return index;
      if ((id & 0x1FF) == (language & 0x1FF)) candidate = index;
    }
  }
  return candidate;
}

}  // namespace scryva::app
