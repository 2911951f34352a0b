#include "app/dialog_base.h"

#include <algorithm>

#include "app/app_host_window.h"
#include "app/help.h"
#include "app/label_fit.h"
#include "app/menu_bar_builder.h"
#include "app/ui_language.h"
#include "platform/ui/controls/control_messages.h"
#include "platform/ui/shell/dialog.h"
#include "platform/ui/shell/full_screen.h"
#include "platform/ui/shell/input_panel.h"
#include "platform/ui/shell/menu_bar.h"
#include "viewer/session/busy_state.h"
#include "viewer/session/menu_node.h"

namespace scryva::app {
namespace {

inline constexpr uint32_t kSizeMinimised = 1;
inline constexpr uint32_t kSizeMaxShow = 3;
inline constexpr uint32_t kSizeMaxHide = 4;
inline constexpr uint32_t kCommandFromAccelerator = 0x1000;
// SHCMBM_OVERRIDEKEY's mask and value for Back: no default action, notify the window.
inline constexpr intptr_t kBackToWindow = 0x30003;
inline constexpr intptr_t kBackToBar = 0x3;
// An input panel whose top lies closer than this below the work area's top leaves no room
// for the dialog: it goes down instead of coming back.
inline constexpr int32_t kPanelRoom = 150;

bool HasText(const MenuNode* node) {
  return node != nullptr && node->text != nullptr && node->text[0] != 0;
}

}  // namespace

void SwitchInputPanel(ui::Shell& shell, bool on) {
  ui::SipInfo sip;
  if (!ui::SHSipInfo(shell, ui::SPI_GETSIPINFO, 0, &sip)) return;
  const bool is_on = (sip.fdwFlags & ui::SIPF_ON) != 0;
  if (is_on == on) return;
  sip.fdwFlags = on ? (sip.fdwFlags | ui::SIPF_ON) : (sip.fdwFlags & ~ui::SIPF_ON);
  ui::SHSipInfo(shell, ui::SPI_SETSIPINFO, 0, &sip);
}

void SetSmallDialogFlag(ShellState& state, bool small) {
  state.small_dialogs = small && state.platform == kPlatformSmartphone &&
                        GetUiLanguage(state.registry,
                                      state.system.GetUserDefaultUILanguage()) == 0x411;
}

bool GetSmallDialogFlag(const ShellState& state) { return state.small_dialogs; }

DialogBase::~DialogBase() {
  if (window_ && state_.system.IsWindow(window_)) {
    state_.system.SetUserData(window_, nullptr);
    state_.system.DestroyWindow(window_);
  }
  for (ui::Hgdi& font : font_slots_) {
    if (font) state_.system.Graphics().DeleteObject(font);
  }
}

int DialogBase::UiLanguage() const {
  return GetUiLanguage(state_.registry, state_.system.GetUserDefaultUILanguage());
}

void DialogBase::SetDialogTitle(const char16_t* text) {
  title_.AssignText(text);
  if (window_ && state_.system.IsWindow(window_)) {
    state_.system.SetWindowText(window_, {title_.Characters(), static_cast<size_t>(title_.Length())});
  }
}

bool DialogBase::CancelRun() {
  if (window_ && state_.system.IsWindow(window_)) End(ui::IDCANCEL);
  return true;
}

int32_t DialogBase::RunModal() {
  ViewerContext* context = state_.context;
  if (context != nullptr) ViewerBeginModalUi(*context);
  intptr_t code = 0;
  if (const ui::DialogTemplate* dialog = state_.resources.FindDialog(TemplateId())) {
    AppHostWindow* main = context != nullptr ? MainWindowObject(state_) : nullptr;
    initialised_ = false;
    code = ui::DialogBoxIndirectParam(state_.shell, *dialog, main != nullptr ? main->Handle() : ui::Hwnd{},
                                      &DialogBase::DialogProc, reinterpret_cast<intptr_t>(this));
    if (!initialised_) code = 0;
  }
  if (context != nullptr) ViewerEndModalUi(*context);
  if (code == ui::IDOK) return kDialogOk;
  // A dialog that never came up, or that a quit closed, gave no answer: cancel.
  if (code == ui::IDCANCEL || code == 0) return kDialogCancel;
  return static_cast<int32_t>(code);
}

bool DialogBase::CreateModeless() {
  ViewerContext* context = state_.context;
  if (context != nullptr) ViewerBeginModalUi(*context);
  ui::Hwnd made;
  if (const ui::DialogTemplate* dialog = state_.resources.FindDialog(TemplateId())) {
    made = ui::CreateDialogIndirectParam(state_.shell, *dialog, {}, &DialogBase::DialogProc,
                                         reinterpret_cast<intptr_t>(this));
  }
  if (context != nullptr) ViewerEndModalUi(*context);
  return static_cast<bool>(made);
}

void DialogBase::End(intptr_t code) {
  if (state_.platform == kPlatformPocketPC) SwitchInputPanel(state_.shell, false);
  ui::EndDialog(state_.shell, window_, code);
}

void DialogBase::DefaultInitDialog() {
  ui::WindowSystem& system = state_.system;
  const int platform = state_.platform;
  const bool pocket_pc = platform == kPlatformPocketPC;
  const bool soft_keys = soft_keys_ != nullptr &&
                         (!pocket_pc || (HasText(soft_keys_) && HasText(soft_keys_->next_sibling)));
  if (!title_.IsEmpty()) {
    system.SetWindowText(window_, {title_.Characters(), static_cast<size_t>(title_.Length())});
  }
  system.SetForegroundWindow(window_);

  ui::ShInitDlgInfo info;
  info.hDlg = window_;
  if (pocket_pc) {
    info.dwFlags = ui::SHIDIF_SIZEDLGFULLSCREEN | ui::SHIDIF_EMPTYMENU;
    if (!soft_keys) info.dwFlags |= ui::SHIDIF_DONEBUTTON;
    if (input_panel_dialog_) {
      ui::Rect work;
      ui::SystemParametersInfo(state_.shell, ui::SPI_GETWORKAREA, 0, &work);
      ui::SipInfo sip;
      ui::SHSipInfo(state_.shell, ui::SPI_GETSIPINFO, 0, &sip);
      if (sip.rcSipRect.top - work.top < kPanelRoom) {
        info.dwFlags |= ui::SHIDIF_SIPDOWN;
      } else {
        show_panel_again_ = true;
      }
    } else {
      info.dwFlags |= ui::SHIDIF_SIPDOWN;
    }
  } else {
    info.dwFlags = ui::SHIDIF_SIZEDLGFULLSCREEN;
  }
  ui::SHInitDialog(state_.shell, info);

  ui::ShMenuBarInfo bar;
  bar.hwndParent = window_;
  bar.dwFlags = pocket_pc && !input_panel_dialog_ ? ui::SHCMBF_HIDESIPBUTTON : 0;
  bar.nToolBarId = ChooseSoftKeyBar(soft_keys_, !soft_keys);
  bar.hInstRes = &state_.resources;
  if (!ui::SHCreateMenuBar(state_.shell, bar)) {
    End(ui::IDCANCEL);
    return;
  }
  menu_bar_ = bar.hwndMB;
  if (soft_keys) FillMenuBar(state_, menu_bar_, soft_keys_, nullptr);
  // The set-up may have focused a text field before its dialog had a bar to tell.
  const ui::Hwnd focus = system.GetFocus();
  if (focus && system.GetParent(focus) == window_) {
    FollowTextFieldFocus(static_cast<int32_t>(system.GetId(focus)), true);
  }
}

void DialogBase::ApplyMinimumFont(ui::Hwnd control, size_t slot, uint32_t language_flags) {
  if (!control || slot >= font_slots_.size()) return;
  uint32_t needed = 0;
  switch (UiLanguage()) {
    case 0x404:
    case 0xC04:
      needed = 0x10;
      break;
    case 0x411:
      needed = 0x20;
      break;
    case 0x412:
      needed = 0x40;
      break;
    case 0x804:
      needed = 0x8;
      break;
    default:
      break;
  }
  if (needed != 0 && (language_flags & needed) == 0) return;
  ui::WindowSystem& system = state_.system;
  const ui::Hgdi font{static_cast<uint64_t>(system.SendMessage(control, ui::WM_GETFONT))};
  platform::LogFont logical;
  if (!font || !system.Graphics().GetFont(font, logical)) return;
  // Character heights (negative) of 12 pixels or more and cell heights of 10 or more stay.
  if (logical.height <= -12 || logical.height >= 10 || logical.height == 0) return;
  logical.height = logical.height < 0 ? -12 : 10;
  const ui::Hgdi larger = system.Graphics().CreateFontIndirect(logical);
  if (!larger) return;
  if (font_slots_[slot]) system.Graphics().DeleteObject(font_slots_[slot]);
  font_slots_[slot] = larger;
  system.SendMessage(control, ui::WM_SETFONT, static_cast<uintptr_t>(larger.value), 0);
}

void DialogBase::StretchToDialogWidth(ui::Hwnd control) {
  ui::WindowSystem& system = state_.system;
  ui::Rect client, at;
  if (!control || !system.GetClientRect(window_, client) || !system.GetWindowRect(control, at)) return;
  const ui::Point top_left = system.ScreenToClient(window_, {at.left, at.top});
  const int32_t width = client.Width() - 2 * top_left.x;
  system.MoveWindow(control, {top_left.x, top_left.y, top_left.x + width, top_left.y + at.Height()},
                    true);
}

ui::Hwnd DialogBase::Item(int32_t id) const { return ui::GetDlgItem(state_.system, window_, id); }

void DialogBase::SetItemText(int32_t id, const HostString& text) {
  if (const ui::Hwnd item = Item(id)) {
    state_.system.SetWindowText(item, {text.Characters(), static_cast<size_t>(text.Length())});
  }
}

void DialogBase::ReadItemText(int32_t id, HostString& out) const {
  // One more unit than is kept tells whether the limit cuts a pair of surrogates.
  char16_t buffer[kDialogTextLimit + 2] = {};
  const ui::Hwnd item = Item(id);
  int32_t length = 0;
  if (item) length = std::max(0, state_.system.GetWindowText(item, buffer, kDialogTextLimit + 2));
  length = std::min(length, kDialogTextLimit);
  // A first half at the end has lost its second half to the limit (typing stops between the
  // two halves of a character as well): it goes, so that the text stays whole characters.
  if (length > 0 && buffer[length - 1] >= 0xD800 && buffer[length - 1] < 0xDC00) --length;
  buffer[length] = 0;
  out.AssignText(buffer);
}

void DialogBase::PrepareEdit(int32_t id, const HostString& text) {
  const ui::Hwnd edit = Item(id);
  if (!edit) return;
  ui::WindowSystem& system = state_.system;
  system.SendMessage(edit, ui::EM_LIMITTEXT, kDialogTextLimit);
  SetItemText(id, text);
  system.SetFocus(edit);
  if (system.GetFocus() == edit) FollowTextFieldFocus(id, true);
  system.SendMessage(edit, ui::EM_SETSEL, 4096, 0);
  system.SendMessage(edit, ui::EM_SCROLLCARET);
}

void DialogBase::HandleCommand(uintptr_t wParam) {
  const uint32_t id = ui::LowWord(wParam);
  const uint32_t code = ui::HighWord(wParam);
  if ((code == 0 || code == kCommandFromAccelerator) &&
      (id == ui::IDOK || id == ui::IDCANCEL)) {
    End(id);
    return;
  }
  if (code == ui::EN_SETFOCUS || code == ui::EN_KILLFOCUS) {
    FollowTextFieldFocus(static_cast<int32_t>(id), code == ui::EN_SETFOCUS);
  }
}

void DialogBase::FollowTextFieldFocus(int32_t id, bool focused) {
  if (!IsSmartphone() || !IsTextField(id) || !menu_bar_) return;
  // While a text field has the focus, Back deletes characters instead of closing the dialog.
  state_.system.SendMessage(menu_bar_, ui::SHCMBM_OVERRIDEKEY, ui::VK_TBACK,
                            focused ? kBackToWindow : kBackToBar);
}

void DialogBase::BackInTextField(const ui::Msg& msg) {
  ui::WindowSystem& system = state_.system;
  const ui::Hwnd focus = system.GetFocus();
  // Back in an empty field has nothing left to delete: it leaves the dialog, as Back does
  // everywhere else on the handheld, so that no field holds the user in its dialog.
  const bool pressed = (ui::LowWord(static_cast<uintptr_t>(msg.lParam)) & ui::MOD_KEYUP) == 0;
  if (pressed && focus && system.GetParent(focus) == window_ &&
      system.GetWindowTextLength(focus) == 0) {
    End(ui::IDCANCEL);
    return;
  }
  ui::SHSendBackToFocusWindow(state_.shell, msg.id, msg.wParam, msg.lParam);
}

void DialogBase::HandleWindowPosChanged(intptr_t flags) {
  if ((flags & ui::SWP_SHOWWINDOW) == 0 || !show_panel_again_) return;
  show_panel_again_ = false;
  if (!state_.splash_pending) SwitchInputPanel(state_.shell, true);
}

intptr_t DialogBase::DialogProc(ui::WindowSystem& system, ui::Hwnd window, const ui::Msg& msg) {
  if (msg.id == ui::WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<DialogBase*>(msg.lParam);
    if (dialog == nullptr) return 0;
    system.SetUserData(window, dialog);
    dialog->window_ = window;
    dialog->initialised_ = true;
    dialog->OnInitDialog();
    // The labels have their texts now: each gets the room its text needs.
    if (system.IsWindow(window)) FitLabelsToText(system, window);
    return 0;
  }
  auto* dialog = static_cast<DialogBase*>(system.GetUserData(window));
  if (dialog == nullptr || dialog->window_ != window) return 0;
  switch (msg.id) {
    case ui::WM_DESTROY:
      dialog->OnDestroy();
      return 0;
    case ui::WM_NCDESTROY:
      system.SetUserData(window, nullptr);
      dialog->window_ = {};
      dialog->menu_bar_ = {};
      return 0;
    case ui::WM_SIZE: {
      const auto type = static_cast<uint32_t>(msg.wParam);
      if (type == kSizeMinimised) {
        dialog->End(ui::IDCANCEL);
      } else if (type != kSizeMaxShow && type != kSizeMaxHide) {
        dialog->OnSize(type, static_cast<int32_t>(ui::LowWord(static_cast<uintptr_t>(msg.lParam))),
                       static_cast<int32_t>(ui::HighWord(static_cast<uintptr_t>(msg.lParam))));
        FitLabelsToText(system, window);
      }
      return 0;
    }
    case ui::WM_PAINT:
      dialog->OnPaint();
      return 0;
    case ui::WM_ERASEBKGND:
      return dialog->OnEraseBackground(ui::Hdc{msg.wParam}) ? 1 : 0;
    case ui::WM_SETTINGCHANGE:
      // A screen of another size: the dialog fills it again, as the main window does.
      if (msg.wParam == ui::SETTINGCHANGE_RESET) dialog->state_.shell.FollowScreen();
      dialog->OnSettingChange(msg.wParam, msg.lParam);
      return 0;
    case ui::WM_WINDOWPOSCHANGED:
      dialog->HandleWindowPosChanged(msg.lParam);
      return 0;
    case ui::WM_NOTIFY:
      dialog->OnNotify(msg.wParam, msg.lParam);
      return 0;
    case ui::WM_HELP:
      ShowHelp(dialog->state_);
      return 1;
    case ui::WM_KEYDOWN:
      dialog->OnKeyDown(static_cast<uint32_t>(msg.wParam));
      return 0;
    case ui::WM_COMMAND:
      if (!dialog->OnCommand(msg.wParam, msg.lParam)) dialog->HandleCommand(msg.wParam);
      return 1;
    case ui::WM_TIMER:
      dialog->OnTimer(msg.wParam);
      return 0;
    case ui::WM_HSCROLL:
      dialog->OnHScroll(ui::LowWord(msg.wParam), ui::HighWord(msg.wParam),
                        ui::Hwnd{static_cast<uint64_t>(msg.lParam)});
      return 0;
    case ui::WM_HOTKEY:
      if (dialog->IsSmartphone() &&
          ui::HighWord(static_cast<uintptr_t>(msg.lParam)) == ui::VK_TBACK) {
        dialog->BackInTextField(msg);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace scryva::app
