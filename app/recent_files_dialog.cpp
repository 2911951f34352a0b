#include "app/recent_files_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "app/dialog_templates.h"
#include "app/text_dialogs.h"
#include "platform/ui/controls/control_messages.h"
#include "platform/ui/controls/list_view.h"
#include "platform/ui/file_search.h"
#include "platform/ui/shell/shell_messages.h"
#include "runtime/utf16_text.h"
#include "viewer/open/open_command.h"

namespace scryva::app {
namespace {

inline constexpr int32_t kList = 1010;
inline constexpr int32_t kBrowse = 1011;
inline constexpr int32_t kPrompt = 1012;
inline constexpr int32_t kHint = 1013;
inline constexpr uint32_t kEnter = 0x0D;

// At least two digits: 5 is "05", 2006 stays "2006".
void AppendTwoDigits(HostString& out, int value) {
  char16_t digits[16];
  const char16_t* end = FormatIntUtf16(digits, value, 16);
  if (end - digits < 2) out.Append(u"0", 1);
  out.Append(digits, static_cast<int32_t>(end - digits));
}

std::u16string_view View(const HostString& text) {
  return {text.Characters(), static_cast<size_t>(text.Length())};
}

}  // namespace

HostString FormatFileDate(int64_t seconds) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  HostString out;
  if (localtime_r(&time, &parts) == nullptr) return out;
  AppendTwoDigits(out, parts.tm_mday);
  out.Append(u"/", 1);
  AppendTwoDigits(out, parts.tm_mon + 1);
  out.Append(u"/", 1);
  AppendTwoDigits(out, parts.tm_year + 1900);
  return out;
}

bool AppRecentFilesDialog::SetString(int32_t key, const char16_t* text) {
  if (key < 1201 || key > 1207) return false;
  texts_[static_cast<size_t>(key - 1201)].AssignText(text);
  return true;
}

void AppRecentFilesDialog::AddPath(const char16_t* path) {
  if (path_count_ >= static_cast<int32_t>(paths_.size())) return;
  paths_[static_cast<size_t>(path_count_++)].AssignText(path);
}

uint32_t AppRecentFilesDialog::TemplateId() { return kRecentFilesTemplate; }

void AppRecentFilesDialog::OnInitDialog() {
  DefaultInitDialog();
  // The fonts first: the columns are measured in the font the list draws with, else a font
  // that grows afterwards cuts off the longest name.
  size_t slot = 0;
  for (const int32_t id : {kPrompt, kHint, kBrowse, kList}) {
    ApplyMinimumFont(Item(id), slot++, kMinimumFontLanguages);
  }
  ui::WindowSystem& system = state_.system;
  const ui::Hwnd list = Item(kList);
  const ui::Hwnd browse = Item(kBrowse);
  const ui::Hwnd hint = Item(kHint);
  if (large_layout_) {
    SetItemText(kBrowse, texts_[3]);
    SetItemText(kHint, texts_[4]);
  } else {
    for (const ui::Hwnd hidden : {browse, hint}) {
      if (hidden) system.SetWindowPos(hidden, {}, {}, ui::SWP_HIDEWINDOW | ui::SWP_NOMOVE | ui::SWP_NOSIZE | ui::SWP_NOZORDER);
    }
  }
  SetItemText(kPrompt, texts_[5]);
  system.SendMessage(list, ui::LVM_DELETEALLITEMS);
  const int widths[3] = {75, 90, 75};
  for (int column = 0; column < 3; ++column) {
    ui::LvColumn heading;
    heading.mask = ui::LVCF_FMT | ui::LVCF_WIDTH | ui::LVCF_TEXT | ui::LVCF_SUBITEM;
    heading.fmt = ui::LVCFMT_LEFT;
    heading.cx = widths[column];
    std::u16string text(View(texts_[static_cast<size_t>(column)]));
    heading.pszText = text.data();
    heading.iSubItem = column;
    system.SendMessage(list, ui::LVM_INSERTCOLUMN, static_cast<uintptr_t>(column),
                       reinterpret_cast<intptr_t>(&heading));
  }
  std::array<intptr_t, 3> widest = {-1, -1, -1};
  for (int32_t place = 0; place < path_count_; ++place) {
    const HostString& path = paths_[static_cast<size_t>(place)];
    if (path.IsEmpty()) continue;
    const int32_t slash = path.FindLast(u'/');
    std::array<std::u16string, 3> texts;
    texts[0] = std::u16string(View(path).substr(static_cast<size_t>(slash + 1)));
    texts[1] = std::u16string(View(path).substr(0, static_cast<size_t>(slash + 1)));
    if (const auto data = ui::GetFileAttributes(View(path))) {
      texts[2] = std::u16string(View(FormatFileDate(data->accessed_seconds)));
    }
    for (size_t column = 0; column < 3; ++column) {
      widest[column] = std::max(widest[column],
                                system.SendMessage(list, ui::LVM_GETSTRINGWIDTH, 0,
                                                   reinterpret_cast<intptr_t>(texts[column].c_str())));
    }
    ui::LvItem item;
    item.mask = ui::LVIF_TEXT;
    item.iItem = place;
    item.pszText = texts[0].data();
    const auto index = system.SendMessage(list, ui::LVM_INSERTITEM, 0, reinterpret_cast<intptr_t>(&item));
    if (index < 0) continue;
    for (int column = 1; column < 3; ++column) {
      ui::LvItem sub;
      sub.iSubItem = column;
      sub.pszText = texts[static_cast<size_t>(column)].data();
      system.SendMessage(list, ui::LVM_SETITEMTEXT, static_cast<uintptr_t>(index),
                         reinterpret_cast<intptr_t>(&sub));
    }
  }
  const int margins[3] = {20, 30, 25};
  for (int column = 0; column < 3; ++column) {
    system.SendMessage(list, ui::LVM_SETCOLUMNWIDTH, static_cast<uintptr_t>(column),
                       widest[static_cast<size_t>(column)] + margins[column]);
  }
  if (system.SendMessage(list, ui::LVM_GETITEMCOUNT) > 0) {
    system.SetFocus(list);
    ui::LvItem state;
    state.state = state.stateMask = ui::LVIS_SELECTED | ui::LVIS_FOCUSED;
    system.SendMessage(list, ui::LVM_SETITEMSTATE, 0, reinterpret_cast<intptr_t>(&state));
    system.SendMessage(list, ui::LVM_SETSELECTIONMARK, 0, 0);
  } else if (large_layout_ && browse) {
    system.SetFocus(browse);
  }
  // The layout follows the prompt's font, which may have grown.
  ui::Rect client;
  if (system.GetClientRect(Window(), client)) OnSize(0, client.Width(), client.Height());
}

void AppRecentFilesDialog::OnSize(uint32_t, int32_t width, int32_t height) {
  ui::WindowSystem& system = state_.system;
  int32_t line = 12;
  platform::LogFont logical;
  const ui::Hgdi font{static_cast<uint64_t>(system.SendMessage(Item(kPrompt), ui::WM_GETFONT))};
  if (font && system.Graphics().GetFont(font, logical)) line = std::abs(logical.height) + 2;
  const int language = UiLanguage();
  if (language == 0x411) line += 3;
  const bool narrow = width / std::max(1, line) < 22 || GetSmallDialogFlag(state_);
  int32_t prompt_height = narrow ? 2 * line : line;
  if (language == 0x408 && width < 400) prompt_height = 2 * line;
  ui::Rect browse_rect;
  const ui::Hwnd browse = Item(kBrowse);
  if (browse) system.GetWindowRect(browse, browse_rect);
  const int32_t browse_width = browse_rect.Width();
  const int32_t hint_height = std::max(narrow ? 4 * line : 2 * line, browse_rect.Height());
  const auto place = [&](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (const ui::Hwnd control = Item(id)) {
      system.MoveWindow(control, {x, y, x + std::max(0, w), y + std::max(0, h)}, true);
    }
  };
  place(kPrompt, 5, 5, width - 10, prompt_height + 3);
  place(kHint, 5, height - hint_height - 5, width - browse_width - 9, hint_height);
  if (large_layout_) {
    place(kBrowse, width - browse_width - 5, height - hint_height - 5, browse_width,
          browse_rect.Height());
  }
  int32_t list_height = height - prompt_height - 15;
  if (large_layout_) list_height -= hint_height + 5;
  place(kList, 5, prompt_height + 10, width - 10, list_height);
}

bool AppRecentFilesDialog::HasSelection() const {
  return state_.system.SendMessage(Item(kList), ui::LVM_GETNEXTITEM, static_cast<uintptr_t>(-1),
                                   ui::LVNI_SELECTED) >= 0;
}

void AppRecentFilesDialog::ChooseSelected() {
  if (HasSelection()) End(ui::IDOK);
}

void AppRecentFilesDialog::OnKeyDown(uint32_t key) {
  if (key != kEnter) return;
  const ui::Hwnd focus = state_.system.GetFocus();
  if (focus && focus == Item(kList)) {
    ChooseSelected();
  } else if (focus && focus == Item(kBrowse)) {
    End(kDialogBrowse);
  }
}

void AppRecentFilesDialog::OnNotify(uintptr_t, intptr_t lParam) {
  const auto* header = reinterpret_cast<const ui::NmHdr*>(lParam);
  if (header == nullptr || header->idFrom != static_cast<uintptr_t>(kList)) return;
  if (header->code == ui::NM_RETURN || header->code == ui::NM_CLICK) ChooseSelected();
}

bool AppRecentFilesDialog::OnCommand(uintptr_t wParam, intptr_t) {
  // While the splash still covers the screen, nothing the user did was meant for this list.
  if (state_.splash_pending) return true;
  if (ui::HighWord(wParam) != 0) return false;
  switch (ui::LowWord(wParam)) {
    case kBrowse:
    case kBrowseCommand:
      End(kDialogBrowse);
      return true;
    case ui::IDOK:
    case kAcceptCommand:
    case kOpenCommand:
      ChooseSelected();
      return true;
    case kDismissCommand:
      End(kDialogCancel);
      return true;
    case kExitCommand:
      End(kDialogOtherChoice);
      return true;
    default:
      return false;
  }
}

HostString AppRecentFilesDialog::ItemText(int index, int column) const {
  HostString out;
  for (int capacity = 256; capacity <= (1 << 20); capacity *= 2) {
    std::vector<char16_t> buffer(static_cast<size_t>(capacity), 0);
    ui::LvItem item;
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = capacity;
    const intptr_t copied = state_.system.SendMessage(Item(kList), ui::LVM_GETITEMTEXT,
                                                      static_cast<uintptr_t>(index),
                                                      reinterpret_cast<intptr_t>(&item));
    if (copied < capacity - 1) {
      out.Assign(buffer.data(), static_cast<int32_t>(copied));
      break;
    }
  }
  return out;
}

void AppRecentFilesDialog::OnDestroy() {
  selected_.AssignText(nullptr);
  const intptr_t index = state_.system.SendMessage(Item(kList), ui::LVM_GETNEXTITEM,
                                                   static_cast<uintptr_t>(-1), ui::LVNI_SELECTED);
  if (index < 0) return;
  selected_ = ItemText(static_cast<int>(index), 1);
  const HostString name = ItemText(static_cast<int>(index), 0);
  selected_.Append(name.Characters(), name.Length());
}

}  // namespace scryva::app
