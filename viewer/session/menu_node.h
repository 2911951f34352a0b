#pragma once
// One node of the menu tree that the viewer builds and the host turns into menus and soft keys.

#include <cstdint>

namespace scryva {

// The host walks the tree through the child and sibling links; the viewer keeps the nodes.
struct MenuNode {
  // 0 for a separator.
  uint32_t command = 0;
  // NUL-terminated; empty for a separator.
  const char16_t* text = u"";
  MenuNode* first_child = nullptr;
  MenuNode* next_sibling = nullptr;
  // Shown after the text on a keypad device; 0 when none.
  char16_t key = 0;
  bool grayed = false;
  bool checked = false;
};

}  // namespace scryva
