#pragma once
// The base of every dialog the shell makes for the viewer: made from a template of the
// program's resources, run modal (or, for the splash, modeless), with the platform's messages
// routed to the dialog's own handlers, its soft keys, the handheld's dialog set-up, and the
// platform's end codes turned into the results the viewer understands.

#include <array>
#include <cstdint>

#include "app/host_string.h"
#include "app/shell_state.h"
#include "platform/ui/handles.h"
#include "platform/ui/window_system.h"
#include "viewer/host/dialog_interface.h"

namespace scryva {
struct MenuNode;
}

namespace scryva::app {

// ApplyMinimumFont's language flags: which languages' labels are enlarged. Every dialog
// passes the same set: Chinese (traditional and simplified) and the others that are not
// Japanese or Korean.
inline constexpr uint32_t kMinimumFontLanguages = 0x1D;
// The longest text a dialog's edit takes, in UTF-16 units.
inline constexpr int32_t kDialogTextLimit = 256;

class DialogBase {
 public:
  explicit DialogBase(ShellState& state) : state_(state) {}
  DialogBase(const DialogBase&) = delete;
  DialogBase& operator=(const DialogBase&) = delete;
  virtual ~DialogBase();

  // The message table: each dialog overrides what it needs.
  virtual uint32_t TemplateId() = 0;
  virtual void OnInitDialog() { DefaultInitDialog(); }
  virtual void OnDestroy() {}
  virtual void OnSize(uint32_t /*type*/, int32_t /*width*/, int32_t /*height*/) {}
  virtual void OnKeyDown(uint32_t /*key*/) {}
  virtual void OnHScroll(uint32_t /*code*/, uint32_t /*position*/, ui::Hwnd /*control*/) {}
  virtual void OnNotify(uintptr_t /*wParam*/, intptr_t /*lParam*/) {}
  virtual bool OnCommand(uintptr_t /*wParam*/, intptr_t /*lParam*/) { return false; }
  virtual bool OnEraseBackground(ui::Hdc /*dc*/) { return false; }
  virtual void OnPaint() {}
  virtual void OnTimer(uintptr_t /*timer*/) {}
  virtual void OnSettingChange(uintptr_t /*wParam*/, intptr_t /*lParam*/) {}
  virtual bool IsTextField(int32_t /*id*/) { return false; }

  // The common operations behind the viewer's dialog interface.
  void SetDialogTitle(const char16_t* text);
  bool CancelRun();
  void KeepSoftKeys(const MenuNode* root) { soft_keys_ = root; }
  // Runs modal and answers a result: IDOK is kDialogOk, IDCANCEL kDialogCancel, other codes
  // pass unchanged. A run that could not start, or that a quit ended, answers kDialogCancel:
  // the viewer would otherwise show its next dialog at once, without end.
  int32_t RunModal();
  // Shows the dialog without waiting; false when it could not be made.
  bool CreateModeless();
  // Ends the dialog with the platform code; on a Pocket PC the input panel goes down first.
  void End(intptr_t code);

  ui::Hwnd Window() const { return window_; }
  ui::Hwnd MenuBar() const { return menu_bar_; }
  ShellState& State() { return state_; }

  // The window procedure of every dialog of the shell.
  static intptr_t DialogProc(ui::WindowSystem& system, ui::Hwnd window, const ui::Msg& msg);

 protected:
  // The base set-up every OnInitDialog starts with: title, the handheld's sizing and input
  // panel, and the soft-key bar (a bar that cannot be made cancels the dialog).
  void DefaultInitDialog();
  // Gives the control a font at least 12 pixels high in the languages that need it; the font
  // is kept in `slot` and deleted with the dialog.
  void ApplyMinimumFont(ui::Hwnd control, size_t slot, uint32_t language_flags);
  // Widens the control so that its right margin equals its left one.
  void StretchToDialogWidth(ui::Hwnd control);

  ui::Hwnd Item(int32_t id) const;
  void SetItemText(int32_t id, const HostString& text);
  // The control's text, at most kDialogTextLimit units (a pair of surrogates is never cut),
  // up to its first NUL.
  void ReadItemText(int32_t id, HostString& out) const;
  // Limits the edit to kDialogTextLimit units, fills it, focuses it and selects it all.
  void PrepareEdit(int32_t id, const HostString& text);
  bool IsSmartphone() const { return state_.platform == kPlatformSmartphone; }
  int UiLanguage() const;

  ShellState& state_;
  ui::Hwnd window_;
  ui::Hwnd menu_bar_;
  HostString title_;
  const MenuNode* soft_keys_ = nullptr;
  bool input_panel_dialog_ = false;
  bool show_panel_again_ = false;

 private:
  // IDOK and IDCANCEL end the dialog; a text field's focus moves the Back key.
  void HandleCommand(uintptr_t wParam);
  // On a Smartphone, Back goes to a focused text field and back to the bar when it leaves.
  void FollowTextFieldFocus(int32_t id, bool focused);
  // Back that a focused text field took over: it deletes a character, or leaves the dialog
  // when the field is empty.
  void BackInTextField(const ui::Msg& msg);
  void HandleWindowPosChanged(intptr_t flags);

  std::array<ui::Hgdi, 5> font_slots_{};
  bool initialised_ = false;
};

// The six operations every dialog answers to the viewer, over a DialogBase; `Interface` is the
// viewer's dialog interface of the dialog.
template <class Interface>
class ShellDialog : public Interface, public DialogBase {
 public:
  explicit ShellDialog(ShellState& state) : DialogBase(state) {}

  void SetTitle(const char16_t* text) override { SetDialogTitle(text); }
  bool SetString(int32_t, const char16_t*) override { return false; }
  bool CanCancel() override { return true; }
  bool Cancel() override { return CancelRun(); }
  void SetSoftKeyMenu(const MenuNode* root) override { KeepSoftKeys(root); }
  int32_t Run() override { return RunModal(); }
};

// Switches the input panel on or off when it is not already.
void SwitchInputPanel(ui::Shell& shell, bool on);

// The splash's measurement of the screen: small dialogs are the compact templates of a
// Japanese Smartphone whose work area is less than 105 dialog units high.
void SetSmallDialogFlag(ShellState& state, bool small);
bool GetSmallDialogFlag(const ShellState& state);

}  // namespace scryva::app
