#pragma once
// Where the last lookup of a page by index left each level of the page tree.

#include <array>
#include <cstddef>
#include <cstdint>

#include "pdf/objects/pdf_value.h"

namespace scryva {

// At one level of the tree: the node (by reference; number 0 for none yet), the kid the last
// lookup went down, and the pages that the kids before it hold. A later lookup in the same
// node of a page at or past those starts at that kid: a node with thousands of kids (a flat
// tree) is then walked once when its pages are read in order, not once per page. The kids
// of a node are the same however it is reached, so the finger holds across lookups and
// across reloads of the node.
struct PageTreeFinger {
  PdfReference node{};
  size_t kid = 0;
  int64_t pages_before = 0;
};

// Levels below this have no finger: trees are rarely deeper than a handful of levels, and a
// deep level of a malformed tree is only slower.
inline constexpr size_t kPageTreeFingerLevels = 8;
using PageTreeFingers = std::array<PageTreeFinger, kPageTreeFingerLevels>;

}  // namespace scryva
