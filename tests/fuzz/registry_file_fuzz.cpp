// Fuzzes the settings file reader: damaged lines are skipped, the rest loads, and what loads
// is written back out the same way.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ui/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scryva::ui;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Registry registry;
  registry.Load(text);
  const std::string once = registry.Serialize();
  Registry again;
  // What was written reads back whole and writes out unchanged.
  if (again.Load(once) != 0 || again.Serialize() != once) std::abort();
  Hkey key;
  if (registry.CreateKey(HKEY_CURRENT_USER, u"Software\\Orvex\\OrvexScryvaNove.25\\RecentFiles",
                         KEY_ALL_ACCESS, key) == ERROR_SUCCESS) {
    uint8_t buffer[8];
    uint32_t type = 0, length = sizeof buffer;
    registry.QueryValue(key, u"0", &type, buffer, &length);
    registry.CloseKey(key);
  }
  return 0;
}
