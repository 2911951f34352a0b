#include "platform/ui/shell/resources.h"

#include <algorithm>

namespace scryva::ui {

int ResourceTable::LoadString(uint32_t id, char16_t* buffer, int capacity) const {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = 0;
  const std::u16string* text = FindString(id);
  if (!text) return 0;
  const size_t n = std::min(text->size(), static_cast<size_t>(capacity - 1));
  std::copy_n(text->begin(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

}  // namespace scryva::ui
