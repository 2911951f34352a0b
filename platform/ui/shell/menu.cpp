// Menus and their items; the handles carry a generation like window handles do.
#include "platform/ui/shell/menu.h"

#include <algorithm>

namespace scryva::ui {

Hmenu Shell::NewMenu(bool popup) {
  uint32_t index;
  if (!free_menu_slots_.empty()) {
    index = free_menu_slots_.back();
    free_menu_slots_.pop_back();
  } else {
    if (menus_.size() >= kMaxSlots) return {};
    index = static_cast<uint32_t>(menus_.size());
    menus_.emplace_back();
    menu_generations_.push_back(0);
  }
  uint32_t& generation = menu_generations_[index];
  generation = (generation + 1) & 0xFFFFFF;
  if (generation == 0) generation = 1;
  auto record = std::make_unique<MenuRecord>();
  record->handle =
      Hmenu{MakeSlotHandle(HandleKind::kMenu, system_.SystemNumber(), generation, index)};
  record->popup = popup;
  const Hmenu handle = record->handle;
  menus_[index] = std::move(record);
  return handle;
}

Shell::MenuRecord* Shell::FindMenu(Hmenu menu) {
  if (!IsSlotHandleOf(menu.value, HandleKind::kMenu, system_.SystemNumber())) return nullptr;
  const uint32_t index = SlotHandleIndex(menu.value);
  if (index >= menus_.size() || !menus_[index]) return nullptr;
  MenuRecord* record = menus_[index].get();
  return record->handle == menu ? record : nullptr;
}

bool Shell::FreeMenu(Hmenu menu) {
  MenuRecord* record = FindMenu(menu);
  if (!record) return false;
  // Submenus go with their menu; a list of handles guards against a menu reached twice.
  std::vector<Hmenu> subs;
  for (const MenuItem& item : record->items) {
    if (item.flags & MF_POPUP) subs.push_back(item.submenu);
  }
  const uint32_t index = SlotHandleIndex(menu.value);
  menus_[index].reset();
  free_menu_slots_.push_back(index);
  for (const Hmenu sub : subs) FreeMenu(sub);
  return true;
}

size_t Shell::LiveMenuCount() const {
  return static_cast<size_t>(
      std::count_if(menus_.begin(), menus_.end(), [](const auto& m) { return m != nullptr; }));
}

Hmenu CreateMenu(Shell& shell) { return shell.NewMenu(false); }
Hmenu CreatePopupMenu(Shell& shell) { return shell.NewMenu(true); }

bool DestroyMenu(Shell& shell, Hmenu menu) { return shell.FreeMenu(menu); }

bool IsMenu(Shell& shell, Hmenu menu) { return shell.FindMenu(menu) != nullptr; }

namespace {

// Is `sub` the menu itself or one of the menus it holds? Appending it would make a cycle.
bool Reaches(Shell& shell, Hmenu from, Hmenu sub, int depth = 0) {
  if (from == sub) return true;
  Shell::MenuRecord* record = shell.FindMenu(from);
  if (!record || depth > 64) return false;
  for (const MenuItem& item : record->items) {
    if ((item.flags & MF_POPUP) && Reaches(shell, item.submenu, sub, depth + 1)) return true;
  }
  return false;
}

MenuItem* ItemOf(Shell& shell, Hmenu menu, uint32_t item, uint32_t flags, size_t* position) {
  Shell::MenuRecord* record = shell.FindMenu(menu);
  if (!record) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= record->items.size()) return nullptr;
    if (position) *position = item;
    return &record->items[item];
  }
  for (size_t i = 0; i < record->items.size(); ++i) {
    MenuItem& it = record->items[i];
    if (!(it.flags & MF_POPUP) && it.id == item) {
      if (position) *position = i;
      return &it;
    }
  }
  return nullptr;
}

}  // namespace

bool AppendMenu(Shell& shell, Hmenu menu, uint32_t flags, uintptr_t id_or_popup,
                std::u16string_view label) {
  Shell::MenuRecord* record = shell.FindMenu(menu);
  if (!record) return false;
  MenuItem item;
  item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
  if (flags & MF_POPUP) {
    const Hmenu sub{static_cast<uint64_t>(id_or_popup)};
    // A submenu must exist, belong to no other item and not hold this menu.
    if (!shell.FindMenu(sub) || Reaches(shell, sub, menu)) return false;
    for (const MenuItem& other : record->items) {
      if ((other.flags & MF_POPUP) && other.submenu == sub) return false;
    }
    item.submenu = sub;
    item.flags &= ~MF_SEPARATOR;
  } else {
    item.id = id_or_popup;
  }
  if (!(item.flags & MF_SEPARATOR)) item.text = std::u16string(label);
  record = shell.FindMenu(menu);
  record->items.push_back(std::move(item));
  return true;
}

bool DeleteMenu(Shell& shell, Hmenu menu, uint32_t item, uint32_t flags) {
  size_t position = 0;
  MenuItem* found = ItemOf(shell, menu, item, flags, &position);
  if (!found) return false;
  const Hmenu sub = (found->flags & MF_POPUP) ? found->submenu : Hmenu{};
  Shell::MenuRecord* record = shell.FindMenu(menu);
  record->items.erase(record->items.begin() + static_cast<ptrdiff_t>(position));
  if (sub) shell.FreeMenu(sub);
  return true;
}

uint32_t EnableMenuItem(Shell& shell, Hmenu menu, uint32_t item, uint32_t flags) {
  MenuItem* found = ItemOf(shell, menu, item, flags, nullptr);
  if (!found) return kMenuItemFailed;
  const uint32_t previous = found->flags & (MF_GRAYED | MF_DISABLED);
  found->flags = (found->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

uint32_t CheckMenuItem(Shell& shell, Hmenu menu, uint32_t item, uint32_t flags) {
  MenuItem* found = ItemOf(shell, menu, item, flags, nullptr);
  if (!found) return kMenuItemFailed;
  const uint32_t previous = found->flags & MF_CHECKED;
  found->flags = (found->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

int GetMenuItemCount(Shell& shell, Hmenu menu) {
  Shell::MenuRecord* record = shell.FindMenu(menu);
  return record ? static_cast<int>(record->items.size()) : -1;
}

Hmenu GetSubMenu(Shell& shell, Hmenu menu, int position) {
  Shell::MenuRecord* record = shell.FindMenu(menu);
  if (!record || position < 0 || static_cast<size_t>(position) >= record->items.size()) return {};
  const MenuItem& item = record->items[static_cast<size_t>(position)];
  return (item.flags & MF_POPUP) ? item.submenu : Hmenu{};
}

bool GetMenuItem(Shell& shell, Hmenu menu, int position, MenuItem& out) {
  Shell::MenuRecord* record = shell.FindMenu(menu);
  if (!record || position < 0 || static_cast<size_t>(position) >= record->items.size())
    return false;
  out = record->items[static_cast<size_t>(position)];
  return true;
}

}  // namespace scryva::ui
