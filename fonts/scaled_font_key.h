#pragma once
// The key of a font program's scaled instances.

#include "runtime/fixed_matrix.h"
#include "runtime/key_order.h"

namespace scryva {

// A glyph matrix; instances are found by its linear part alone, so two matrices that differ
// only in their translation share one instance.
struct ScaledFontKey {
  FixedMatrix matrix;
};

// a, b, c, d as signed values, lexicographically, a first.
template <>
struct KeyOrder<ScaledFontKey> {
  constexpr int operator()(const ScaledFontKey& key, const ScaledFontKey& other) const {
    const Fixed k[4] = {key.matrix.a, key.matrix.b, key.matrix.c, key.matrix.d};
    const Fixed o[4] = {other.matrix.a, other.matrix.b, other.matrix.c, other.matrix.d};
    for (int i = 0; i < 4; ++i) {
      if (k[i] != o[i]) return k[i] < o[i] ? -1 : 1;
    }
    return 0;
  }
};

}  // namespace scryva
