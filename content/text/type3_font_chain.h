#pragma once
// The Type 3 fonts whose glyph procedures are being drawn, innermost first.

#include <cstdint>

#include "runtime/key_order.h"

namespace scryva {

// Glyph procedures may show text in other Type 3 fonts. A procedure that shows text in a
// font already being drawn would nest without end, so such text draws nothing, and so does
// any text nested deeper than kMaxType3Nesting fonts.
struct Type3FontChain {
  RefKey font;  // FontDictionaryKey of the font dictionary
  const Type3FontChain* outer = nullptr;
  int32_t depth = 1;
};

inline constexpr int32_t kMaxType3Nesting = 8;

// Whether text in the font with `key` may be drawn inside `chain` (null: at the top).
inline bool MayDrawType3Font(const Type3FontChain* chain, const RefKey& key) {
  if (chain == nullptr) return true;
  if (chain->depth >= kMaxType3Nesting) return false;
  for (const Type3FontChain* c = chain; c != nullptr; c = c->outer) {
    if (c->font == key) return false;
  }
  return true;
}

}  // namespace scryva
