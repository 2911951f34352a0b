#include "app/display_dialogs.h"

#include <algorithm>

#include "app/dialog_templates.h"
#include "app/text_dialogs.h"
#include "platform/ui/controls/control_messages.h"
#include "runtime/utf16_text.h"

namespace scryva::app {
namespace {

inline constexpr int32_t kTrackbar = 1031;
inline constexpr int32_t kCurrentValue = 1032;

void AppendNumber(HostString& out, int32_t value) {
  char16_t digits[25];
  const char16_t* end = FormatIntUtf16(digits, value, 25);
  out.Append(digits, static_cast<int32_t>(end - digits));
}

}  // namespace

bool AppZoomDialog::SetString(int32_t key, const char16_t* text) {
  if (key != 1501) return false;
  label_.AssignText(text);
  return true;
}

void AppZoomDialog::SetValues(int32_t count, const int32_t* values, int32_t current_index,
                              int32_t current_value) {
  count_ = std::max(0, count);
  values_ = values;
  index_ = current_index;
  value_ = current_value;
}

uint32_t AppZoomDialog::TemplateId() {
  return GetSmallDialogFlag(state_) ? kCompactZoomTemplate : kZoomTemplate;
}

void AppZoomDialog::ShowCurrentValue() {
  HostString text;
  AppendNumber(text, value_);
  text.Append(u" %", 2);
  SetItemText(kCurrentValue, text);
}

// On a narrow screen the template's slider would push its highest value past the dialog's
// edge: the slider narrows so that the value ends as far from the right edge as the lowest
// value starts from the left (moving it moves its buddies).
void AppZoomDialog::FitSliderToWidth(ui::Hwnd trackbar) {
  ui::WindowSystem& system = state_.system;
  ui::Rect client, slider, lowest, highest;
  if (!system.GetClientRect(window_, client) || !system.GetWindowRect(trackbar, slider) ||
      !system.GetWindowRect(Item(1033), lowest) || !system.GetWindowRect(Item(1034), highest)) {
    return;
  }
  const ui::Point slider_at = system.ScreenToClient(window_, {slider.left, slider.top});
  const ui::Point lowest_at = system.ScreenToClient(window_, {lowest.left, lowest.top});
  const int32_t room = client.Width() - lowest_at.x - highest.Width() - slider_at.x;
  if (room >= slider.Width() || room <= 0) return;
  system.MoveWindow(trackbar, {slider_at.x, slider_at.y, slider_at.x + room,
                               slider_at.y + slider.Height()}, true);
}

void AppZoomDialog::OnInitDialog() {
  DefaultInitDialog();
  SetItemText(1030, label_);
  const bool have_values = values_ != nullptr && count_ > 0;
  if (have_values) {
    HostString lowest, highest;
    AppendNumber(lowest, values_[0]);
    AppendNumber(highest, values_[count_ - 1]);
    SetItemText(1033, lowest);
    SetItemText(1034, highest);
  }
  ShowCurrentValue();
  ui::WindowSystem& system = state_.system;
  const ui::Hwnd trackbar = Item(kTrackbar);
  if (trackbar) {
    system.SendMessage(trackbar, ui::TBM_SETBUDDY, 1, static_cast<intptr_t>(Item(1033).value));
    system.SendMessage(trackbar, ui::TBM_SETBUDDY, 0, static_cast<intptr_t>(Item(1034).value));
    FitSliderToWidth(trackbar);
    const int32_t last = std::max(0, count_ - 1);
    system.SendMessage(trackbar, ui::TBM_SETRANGE, 1,
                       static_cast<intptr_t>(ui::MakeWParam(0, static_cast<uint32_t>(last))));
    system.SendMessage(trackbar, ui::TBM_SETTICFREQ, 1);
    system.SendMessage(trackbar, ui::TBM_SETLINESIZE, 0, 1);
    system.SendMessage(trackbar, ui::TBM_SETPOS, 1, index_);
    index_ = static_cast<int32_t>(system.SendMessage(trackbar, ui::TBM_GETPOS));
    system.SetFocus(trackbar);
  }
  ApplyMinimumFont(Item(1030), 0, kMinimumFontLanguages);
  ApplyMinimumFont(Item(kCurrentValue), 1, kMinimumFontLanguages);
}

void AppZoomDialog::OnHScroll(uint32_t, uint32_t, ui::Hwnd control) {
  // Without steps the slider changes nothing; with them its position picks one, kept within
  // the array whatever the control answers. A thumb let go where it was keeps the value, which
  // may lie between two steps.
  if (values_ == nullptr || count_ <= 0 || !control || control != Item(kTrackbar)) return;
  const intptr_t position = state_.system.SendMessage(control, ui::TBM_GETPOS);
  const auto index = static_cast<int32_t>(std::clamp<intptr_t>(position, 0, count_ - 1));
  if (index == index_) return;
  index_ = index;
  value_ = values_[index];
  ShowCurrentValue();
}

bool AppZoomDialog::OnCommand(uintptr_t wParam, intptr_t) {
  return EndOnCommand(*this, wParam, kAcceptCommand, kDismissCommand);
}

bool AppPropertiesDialog::SetString(int32_t key, const char16_t* text) {
  if (key < 1401 || key > 1410) return false;
  const auto index = static_cast<size_t>((key - 1401) / 2);
  if ((key - 1401) % 2 == 0) {
    labels_[index].AssignText(text);
    return true;
  }
  values_[index].AssignText(text);
  // A value that comes while the dialog is up shows at once.
  if (Window() && state_.system.IsWindow(Window())) {
    SetItemText(1060 + static_cast<int32_t>(index), values_[index]);
  }
  return true;
}

uint32_t AppPropertiesDialog::TemplateId() {
  return GetSmallDialogFlag(state_) ? kCompactPropertiesTemplate : kPropertiesTemplate;
}

void AppPropertiesDialog::OnInitDialog() {
  DefaultInitDialog();
  for (int32_t i = 0; i < 5; ++i) {
    SetItemText(1065 + i, labels_[static_cast<size_t>(i)]);
    ApplyMinimumFont(Item(1065 + i), static_cast<size_t>(i), kMinimumFontLanguages);
    SetItemText(1060 + i, values_[static_cast<size_t>(i)]);
  }
}

void AppPropertiesDialog::OnSize(uint32_t, int32_t width, int32_t) {
  ui::WindowSystem& system = state_.system;
  for (int32_t i = 0; i < 5; ++i) {
    const ui::Hwnd edit = Item(1060 + i);
    ui::Rect at;
    if (!edit || !system.GetWindowRect(edit, at)) continue;
    const ui::Point top_left = system.ScreenToClient(Window(), {at.left, at.top});
    const int32_t edit_width = std::max(0, width - top_left.x - 10);
    system.MoveWindow(edit, {top_left.x, top_left.y, top_left.x + edit_width, top_left.y + at.Height()},
                      true);
  }
}

bool AppPropertiesDialog::OnCommand(uintptr_t wParam, intptr_t) {
  return EndOnCommand(*this, wParam, kAcceptCommand, 0);
}

bool AppAboutDialog::SetString(int32_t key, const char16_t* text) {
  if (key != kAboutBodyKey) return false;
  body_.AssignText(text);
  return true;
}

uint32_t AppAboutDialog::TemplateId() {
  if (GetSmallDialogFlag(state_)) return kCompactAboutTemplate;
  return IsSmartphone() ? kSmartphoneAboutTemplate : kAboutTemplate;
}

void AppAboutDialog::OnInitDialog() {
  DefaultInitDialog();
  SetItemText(1080, body_);
  // The text shows from its start, nothing selected.
  const ui::Hwnd edit = Item(1080);
  state_.system.SendMessage(edit, ui::EM_SETSEL, 0, 0);
  state_.system.SendMessage(edit, ui::EM_SCROLLCARET);
}

void AppAboutDialog::OnSize(uint32_t, int32_t width, int32_t height) {
  if (const ui::Hwnd edit = Item(1080)) {
    state_.system.MoveWindow(edit, {4, 4, std::max(4, width - 4), std::max(4, height - 4)}, true);
  }
}

bool AppAboutDialog::OnCommand(uintptr_t wParam, intptr_t) {
  return EndOnCommand(*this, wParam, kAcceptCommand, 0);
}

}  // namespace scryva::app
