#pragma once
// The program's resources by number: strings, bitmaps, dialog templates, soft-key bars and
// the menu skeletons behind them. The program fills the table from its own C++ tables; a
// number that was never added answers none.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dib.h"

namespace scryva::ui {

// One control of a dialog template; position and size in dialog units. Every control is made
// visible; a dialog hides the ones it does not want in WM_INITDIALOG.
struct DialogItemTemplate {
  std::u16string class_name;
  std::u16string text;
  uint16_t id = 0;
  uint32_t style = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t cx = 0;
  int16_t cy = 0;
};

// A dialog: its window style, rectangle in dialog units, title, font (points) and controls.
struct DialogTemplate {
  uint32_t style = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t cx = 0;
  int16_t cy = 0;
  std::u16string title;
  std::u16string font_face = u"Tahoma";
  int16_t point_size = 8;
  std::vector<DialogItemTemplate> items;
};

// An item of a menu skeleton; one with children is a popup.
struct MenuTemplateItem {
  std::u16string text;
  uint32_t id = 0;
  uint32_t flags = 0;
  std::vector<MenuTemplateItem> children;
};

struct MenuTemplate {
  std::vector<MenuTemplateItem> items;
};

// One button of a soft-key bar: image (I_IMAGENONE), command, state, style, string number and
// the index of its popup among the menu skeleton's popups (-1 for none).
struct MenuBarButton {
  int32_t image = -2;
  uint32_t command = 0;
  uint8_t state = 0;
  uint8_t style = 0;
  uint32_t string_id = 0;
  int32_t popup_index = -1;
};

struct MenuBarResource {
  uint32_t menu_id = 0;
  std::vector<MenuBarButton> buttons;
};

class ResourceTable {
 public:
  void AddString(uint32_t id, std::u16string text) { strings_[id] = std::move(text); }
  void AddDialog(uint32_t id, DialogTemplate dialog) { dialogs_[id] = std::move(dialog); }
  void AddMenu(uint32_t id, MenuTemplate menu) { menus_[id] = std::move(menu); }
  void AddMenuBar(uint32_t id, MenuBarResource bar) { bars_[id] = std::move(bar); }
  void AddBitmap(uint32_t id, std::shared_ptr<const Dib> bitmap) { bitmaps_[id] = std::move(bitmap); }

  const std::u16string* FindString(uint32_t id) const { return Find(strings_, id); }
  const DialogTemplate* FindDialog(uint32_t id) const { return Find(dialogs_, id); }
  const MenuTemplate* FindMenu(uint32_t id) const { return Find(menus_, id); }
  const MenuBarResource* FindMenuBar(uint32_t id) const { return Find(bars_, id); }
  const Dib* FindBitmap(uint32_t id) const {
    const auto it = bitmaps_.find(id);
    return it == bitmaps_.end() ? nullptr : it->second.get();
  }
  // LoadString: copies at most capacity - 1 units and the terminator; 0 when missing.
  int LoadString(uint32_t id, char16_t* buffer, int capacity) const;

 private:
  template <typename Map>
  static const typename Map::mapped_type* Find(const Map& map, uint32_t id) {
    const auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
  }

  std::map<uint32_t, std::u16string> strings_;
  std::map<uint32_t, DialogTemplate> dialogs_;
  std::map<uint32_t, MenuTemplate> menus_;
  std::map<uint32_t, MenuBarResource> bars_;
  std::map<uint32_t, std::shared_ptr<const Dib>> bitmaps_;
};

}  // namespace scryva::ui
