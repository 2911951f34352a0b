#pragma once
// One element of a TJ array as its readers meet it.

#include <cstdint>

#include "runtime/fixed.h"

namespace scryva {

// A number (an adjustment in thousandths of text space) or a string.
struct TextArrayElement {
  static constexpr int32_t kNumber = 3;
  static constexpr int32_t kString = 5;
  int32_t type = kNumber;
  Fixed number = 0;
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
};

}  // namespace scryva
