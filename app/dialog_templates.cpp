#include "app/dialog_templates.h"

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/controls/list_view.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/messages.h"

namespace scryva::app {
namespace {

using ui::DialogItemTemplate;
using ui::DialogTemplate;

inline constexpr int16_t kRegularPoints = 8;
inline constexpr int16_t kCompactPoints = 7;
// The width that fits a 240-pixel screen in 8-point units, with a margin of 4 each side.
inline constexpr int16_t kWidth = 134;
inline constexpr int16_t kInner = kWidth - 8;

constexpr uint32_t kStatic = ui::SS_LEFT;
constexpr uint32_t kEdit = ui::WS_BORDER | ui::WS_TABSTOP | ui::ES_AUTOHSCROLL;
constexpr uint32_t kCheckBox = ui::BS_AUTOCHECKBOX | ui::WS_TABSTOP;

DialogItemTemplate Item(const char16_t* class_name, uint16_t id, uint32_t style, int16_t x,
                        int16_t y, int16_t cx, int16_t cy, const char16_t* text = u"") {
  return {class_name, text, id, style, x, y, cx, cy};
}

DialogTemplate Dialog(int16_t cx, int16_t cy, int16_t points,
                      std::vector<DialogItemTemplate> items) {
  DialogTemplate dialog;
  dialog.style = ui::WS_POPUP;
  dialog.cx = cx;
  dialog.cy = cy;
  dialog.point_size = points;
  dialog.items = std::move(items);
  return dialog;
}

DialogTemplate FileBrowser() {
  const uint32_t tree = ui::TVS_HASBUTTONS | ui::TVS_HASLINES | ui::TVS_LINESATROOT |
                        ui::TVS_SHOWSELALWAYS | ui::TVS_DISABLEDRAGDROP | ui::WS_TABSTOP |
                        ui::WS_BORDER;
  return Dialog(kWidth, 150, kRegularPoints,
                {Item(ui::kTreeViewClass, 1000, tree, 0, 0, kWidth, 150)});
}

DialogTemplate RecentFiles() {
  // Columns as wide as their widest text may pass the list's width (a long file name on a
  // small screen): the list then scrolls sideways.
  const uint32_t list = ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS |
                        ui::LVS_NOSORTHEADER | ui::WS_BORDER | ui::WS_TABSTOP | ui::WS_HSCROLL;
  return Dialog(164, 180, kRegularPoints,
                {Item(ui::kStaticClass, 1012, kStatic, 3, 7, 150, 12),
                 Item(ui::kListViewClass, 1010, list, 2, 18, 157, 114),
                 Item(ui::kButtonClass, 1011, ui::BS_PUSHBUTTON | ui::WS_TABSTOP, 111, 136, 50, 16),
                 Item(ui::kStaticClass, 1013, kStatic, 3, 136, 105, 40)});
}

DialogTemplate Find(int16_t points) {
  return Dialog(kWidth, 80, points,
                {Item(ui::kStaticClass, 1020, kStatic, 4, 4, kInner, 10),
                 Item(ui::kEditClass, 1021, kEdit, 4, 16, kInner, 13),
                 Item(ui::kButtonClass, 1022, kCheckBox, 4, 34, kInner, 11),
                 Item(ui::kButtonClass, 1023, kCheckBox, 4, 47, kInner, 11),
                 Item(ui::kButtonClass, 1024, kCheckBox, 4, 60, kInner, 11)});
}

DialogTemplate Zoom(int16_t points) {
  const uint32_t trackbar = ui::TBS_HORZ | ui::TBS_AUTOTICKS | ui::WS_TABSTOP;
  return Dialog(kWidth, 64, points,
                {Item(ui::kStaticClass, 1030, kStatic, 4, 4, kInner, 10),
                 Item(ui::kStaticClass, 1033, ui::SS_RIGHT, 4, 22, 18, 10),
                 Item(ui::kTrackbarClass, 1031, trackbar, 24, 18, 86, 18),
                 Item(ui::kStaticClass, 1034, kStatic, 112, 22, 20, 10),
                 Item(ui::kStaticClass, 1032, ui::SS_CENTER, 4, 42, kInner, 10)});
}

DialogTemplate Password() {
  return Dialog(kWidth, 48, kRegularPoints,
                {Item(ui::kStaticClass, 1040, kStatic, 4, 4, kInner, 20),
                 Item(ui::kEditClass, 1041, kEdit | ui::ES_PASSWORD, 4, 26, kInner, 13)});
}

DialogTemplate GoToPage(int16_t points) {
  return Dialog(kWidth, 50, points,
                {Item(ui::kStaticClass, 1050, kStatic, 4, 4, kInner, 10),
                 Item(ui::kEditClass, 1051, kEdit | ui::ES_NUMBER, 4, 16, 60, 13),
                 Item(ui::kStaticClass, 1053, kStatic, 4, 34, 60, 10),
                 Item(ui::kStaticClass, 1052, kStatic, 66, 34, 60, 10, u"1")});
}

DialogTemplate Properties(int16_t points) {
  // A label and its value on one row, so that all five fit a Smartphone's screen.
  std::vector<DialogItemTemplate> items;
  const uint32_t value = ui::WS_BORDER | ui::ES_READONLY | ui::ES_AUTOHSCROLL;
  for (int16_t i = 0; i < 5; ++i) {
    const auto top = static_cast<int16_t>(4 + 16 * i);
    items.push_back(Item(ui::kStaticClass, static_cast<uint16_t>(1065 + i), kStatic, 4,
                         static_cast<int16_t>(top + 2), 44, 10));
    items.push_back(Item(ui::kEditClass, static_cast<uint16_t>(1060 + i), value, 50, top,
                         kWidth - 54, 12));
  }
  return Dialog(kWidth, 88, points, std::move(items));
}

DialogTemplate About(int16_t points) {
  const uint32_t body = ui::ES_MULTILINE | ui::ES_READONLY | ui::ES_AUTOVSCROLL | ui::WS_VSCROLL;
  return Dialog(kWidth, 140, points, {Item(ui::kEditClass, 1080, body, 4, 4, kInner, 132)});
}

DialogTemplate Splash() {
  DialogTemplate dialog = Dialog(114, 117, kRegularPoints, {});
  dialog.style = ui::WS_POPUP | ui::WS_VISIBLE;
  return dialog;
}

}  // namespace

void AddDialogTemplates(ui::ResourceTable& resources) {
  resources.AddDialog(kFileBrowserTemplate, FileBrowser());
  resources.AddDialog(kRecentFilesTemplate, RecentFiles());
  resources.AddDialog(kFindTemplate, Find(kRegularPoints));
  resources.AddDialog(kCompactFindTemplate, Find(kCompactPoints));
  resources.AddDialog(kZoomTemplate, Zoom(kRegularPoints));
  resources.AddDialog(kCompactZoomTemplate, Zoom(kCompactPoints));
  resources.AddDialog(kPasswordTemplate, Password());
  resources.AddDialog(kGoToPageTemplate, GoToPage(kRegularPoints));
  resources.AddDialog(kCompactGoToPageTemplate, GoToPage(kCompactPoints));
  resources.AddDialog(kPropertiesTemplate, Properties(kRegularPoints));
  resources.AddDialog(kCompactPropertiesTemplate, Properties(kCompactPoints));
  resources.AddDialog(kAboutTemplate, About(10));
  resources.AddDialog(kSmartphoneAboutTemplate, About(9));
  resources.AddDialog(kCompactAboutTemplate, About(7));
  resources.AddDialog(kSplashTemplate, Splash());
}

}  // namespace scryva::app
