#include "app/app_viewer_host.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "app/app_host_window.h"
#include "app/app_message_box.h"
#include "app/display_dialogs.h"
#include "app/file_browser_dialog.h"
#include "app/recent_files_dialog.h"
#include "app/text_dialogs.h"
#include "app/edit_window.h"
#include "app/menu_bar_builder.h"
#include "app/section_bitmap.h"
#include "app/tree_window.h"
#include "app/ui_language.h"
#include "app/window_timer.h"
#include "platform/ui/shell/full_screen.h"
#include "platform/ui/shell/input_panel.h"
#include "runtime/utf16_text.h"
#include "viewer/host/about_dialog.h"
#include "viewer/host/file_browser_dialog.h"
#include "viewer/host/find_dialog.h"
#include "viewer/host/go_to_page_dialog.h"
#include "viewer/host/message_box_prompt.h"
#include "viewer/host/password_dialog.h"
#include "viewer/host/properties_dialog.h"
#include "viewer/host/recent_files_dialog.h"
#include "viewer/host/zoom_dialog.h"

namespace scryva::app {
namespace {

inline constexpr uint32_t kViewerChildStyle = 0x56000000;
inline constexpr uint32_t kViewerTopStyle = 0x12000000;
inline constexpr uint32_t kScrollBarStyle = 0xB00000;
inline constexpr uint32_t kButtonStyle = 0x5001000B;

constexpr int32_t kProductVersion[] = {1, 0, 0, 0};
constexpr int32_t kEngineVersion[] = {1, 0, 0};

void AppendVersion(HostString& out, const int32_t* numbers, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) out.Append(u".", 1);
    char16_t digits[12];
    const char16_t* end = FormatIntUtf16(digits, numbers[i], 12);
    out.Append(digits, static_cast<int32_t>(end - digits));
  }
}

void AppendText(HostString& out, std::u16string_view text) {
  out.Append(text.data(), static_cast<int32_t>(text.size()));
}

}  // namespace

void AppViewerHost::AssertMainTask() const {
  // Engine tasks reach the host through the viewer's host calls, which run on the main task;
  // a call from a task's own stack is a programming error.
  [[maybe_unused]] const std::byte* here = platform::CurrentStackPosition();
  assert(!main_stack_.IsKnown() || (here >= main_stack_.low && here < main_stack_.high));
}

void BuildAboutText(HostString& out) {
  out.AssignText(nullptr);
  AppendText(out, u"Orvex Scryva Nove ");
  AppendVersion(out, kProductVersion, 4);
  AppendText(out, u"\r\nOrvex Scryva Core Engine ");
  AppendVersion(out, kEngineVersion, 3);
}

AppViewerHost::AppViewerHost(ShellState& state, std::optional<uint64_t> budget)
    : state_(state),
      recent_(state.registry),
      splash_(std::make_unique<SplashPopup>(state)),
      main_stack_(platform::CurrentThreadStackBounds()) {
  BuildAboutText(about_);
  // Read once: other tasks ask for it and must find it without the window system.
  dpi_ = state.system.GetBackend().Screen().dpi;
  // The viewer's page bitmaps come on top of the engine's needs: three screens of 32 bits.
  const uint64_t width = static_cast<uint64_t>(std::max(0, state.system.GetSystemMetrics(ui::SM_CXSCREEN)));
  const uint64_t height = static_cast<uint64_t>(std::max(0, state.system.GetSystemMetrics(ui::SM_CYSCREEN)));
  budget_ = budget ? *budget : HandheldMemoryBudget(width, height);
  state.host = this;
}

AppViewerHost::~AppViewerHost() {
  if (state_.host == this) state_.host = nullptr;
}

void AppViewerHost::ShowSplash(int32_t duration_ms, const char16_t* title) {
  AssertMainTask();
  splash_->Show(duration_ms, title);
}

namespace {

// A dialog object, or none when it cannot be made.
template <class Dialog, class... Arguments>
Dialog* MakeDialog(Arguments&&... arguments) {
  return new (std::nothrow) Dialog(std::forward<Arguments>(arguments)...);
}

}  // namespace

AboutDialog* AppViewerHost::CreateAboutDialog() { return MakeDialog<AppAboutDialog>(state_); }
RecentFilesDialog* AppViewerHost::CreateRecentFilesDialog(bool large_layout) {
  return MakeDialog<AppRecentFilesDialog>(state_, large_layout);
}
FileBrowserDialog* AppViewerHost::CreateFileBrowserDialog() {
  return MakeDialog<AppFileBrowserDialog>(state_);
}
FindDialog* AppViewerHost::CreateFindDialog() { return MakeDialog<AppFindDialog>(state_); }
GoToPageDialog* AppViewerHost::CreateGoToPageDialog() {
  return MakeDialog<AppGoToPageDialog>(state_);
}
ZoomDialog* AppViewerHost::CreateZoomDialog() { return MakeDialog<AppZoomDialog>(state_); }
PasswordDialog* AppViewerHost::CreatePasswordDialog() {
  return MakeDialog<AppPasswordDialog>(state_);
}
PropertiesDialog* AppViewerHost::CreatePropertiesDialog() {
  return MakeDialog<AppPropertiesDialog>(state_);
}
MessageBoxPrompt* AppViewerHost::CreateMessageBox() { return MakeDialog<AppMessageBox>(state_); }

void AppViewerHost::Quit() {
  AssertMainTask();
  state_.system.PostQuitMessage(0);
}

void AppViewerHost::DestroyAboutDialog(AboutDialog* dialog) {
  AssertMainTask();
  delete dialog;
}
void AppViewerHost::DestroyRecentFilesDialog(RecentFilesDialog* dialog) {
  AssertMainTask();
  delete dialog;
}
void AppViewerHost::DestroyFileBrowserDialog(FileBrowserDialog* dialog) {
  AssertMainTask();
  delete dialog;
}
void AppViewerHost::DestroyFindDialog(FindDialog* dialog) {
  AssertMainTask();
  delete dialog;
}
void AppViewerHost::DestroyGoToPageDialog(GoToPageDialog* dialog) {
  AssertMainTask();
  delete dialog;
}
void AppViewerHost::DestroyZoomDialog(ZoomDialog* dialog) {
  AssertMainTask();
  delete dialog;
}
void AppViewerHost::DestroyPasswordDialog(PasswordDialog* dialog) {
  AssertMainTask();
  delete dialog;
}
void AppViewerHost::DestroyPropertiesDialog(PropertiesDialog* dialog) {
  AssertMainTask();
  delete dialog;
}
void AppViewerHost::DestroyMessageBox(MessageBoxPrompt* prompt) {
  AssertMainTask();
  delete prompt;
}

HostWindow* AppViewerHost::MakeWindow(AppHostWindow* object, std::u16string_view class_name,
                                      uint32_t style, HostWindow* parent) {
  std::unique_ptr<AppHostWindow> window(object);
  auto* parent_object = dynamic_cast<AppHostWindow*>(parent);
  if (parent != nullptr && parent_object == nullptr) return nullptr;
  if (!window->Create(class_name, style, parent_object)) return nullptr;
  return window.release();
}

HostWindow* AppViewerHost::CreateViewerWindow(HostWindow* parent, bool scroll_bars) {
  AssertMainTask();
  uint32_t style = parent != nullptr ? kViewerChildStyle : kViewerTopStyle;
  if (scroll_bars) style |= kScrollBarStyle;
  return MakeWindow(new AppHostWindow(state_), kMainClassName, style, parent);
}

void AppViewerHost::DestroyWindow(HostWindow* window) {
  AssertMainTask();
  delete window;
}

HostWindow* AppViewerHost::CreateTreeWindow(HostWindow* parent) {
  AssertMainTask();
  return MakeWindow(new TreeWindow(state_), u"SysTreeView32", kTreeWindowStyle, parent);
}

void AppViewerHost::DestroyTreeWindow(HostWindow* window) {
  AssertMainTask();
  delete window;
}

void AppViewerHost::ApplyTitle() {
  AssertMainTask();
  AppHostWindow* main = MainWindowObject(state_);
  if (!title_.IsEmpty() && main != nullptr) main->SetText(title_.Characters());
}

void AppViewerHost::SetTitle(const char16_t* text) { title_.AssignText(text); }

void AppViewerHost::SetMenuBar(const MenuNode* root, int32_t) {
  AssertMainTask();
  ReplaceMainMenuBar(state_, root);
  menu_bar_height_ = state_.menu_bar_height;
}

HostWindow* AppViewerHost::CreateButtonWindow(HostWindow* parent) {
  AssertMainTask();
  return MakeWindow(new AppHostWindow(state_), u"BUTTON", kButtonStyle, parent);
}

void AppViewerHost::DestroyButtonWindow(HostWindow* window) {
  AssertMainTask();
  delete window;
}

HostWindow* AppViewerHost::CreateEditWindow(HostWindow* parent) {
  AssertMainTask();
  return MakeWindow(new EditWindow(state_), u"EDIT", kEditWindowStyle, parent);
}

void AppViewerHost::DestroyEditWindow(HostWindow* window) {
  AssertMainTask();
  delete window;
}

OffscreenBitmap* AppViewerHost::CreateOffscreenBitmap(int32_t width, int32_t height) {
  AssertMainTask();
  return SectionBitmap::Create(state_.system.Graphics(), width, height).release();
}

void AppViewerHost::DestroyOffscreenBitmap(OffscreenBitmap* bitmap) {
  AssertMainTask();
  delete bitmap;
}

HostTimer* AppViewerHost::CreateTimer(int32_t period_ms, void* user_data,
                                      HostTimerCallback callback) {
  return WindowTimer::Create(state_, period_ms, user_data, callback);
}

void AppViewerHost::DestroyTimer(HostTimer* timer) {
  AssertMainTask();
  delete timer;
}

IntRect AppViewerHost::GetUsableScreenRect() {
  AssertMainTask();
  ui::Rect work;
  ui::SystemParametersInfo(state_.shell, ui::SPI_GETWORKAREA, 0, &work);
  ui::SipInfo sip;
  if (ui::SHSipInfo(state_.shell, ui::SPI_GETSIPINFO, 0, &sip) &&
      (sip.fdwFlags & ui::SIPF_ON) != 0) {
    work.bottom -= sip.rcSipRect.bottom - sip.rcSipRect.top;
  }
  // The soft-key bar lies over the bottom of the work area on every device of this window
  // system, the Smartphone's too: the main window ends at its top, where the window's own
  // layout (ApplyFullScreenLayout) puts it, so that the first layout already fits.
  work.bottom -= menu_bar_height_;
  return {work.left, work.top, work.right, work.bottom};
}

int32_t AppViewerHost::GetLanguageIndex() {
  AssertMainTask();
  return app::GetLanguageIndex(
      GetUiLanguage(state_.registry, state_.system.GetUserDefaultUILanguage()));
}

bool AppViewerHost::IsInputPending() {
  AssertMainTask();
  const uint32_t kinds = ui::QS_KEY | ui::QS_MOUSEMOVE | ui::QS_MOUSEBUTTON;
  return ((state_.system.GetQueueStatus(kinds) >> 16) & kinds) != 0;
}

void AppViewerHost::AddRecentFile(const char16_t* path) { recent_.Add(path); }

const char16_t* AppViewerHost::GetRecentFile(int32_t index) { return recent_.Get(index); }

void AppViewerHost::SetBusyCursor(bool busy) {
  AssertMainTask();
  state_.system.SetCursor(busy ? ui::Cursor::kWait : ui::Cursor::kArrow);
}

void AppViewerHost::SuspendFullScreen(bool keep) {
  AssertMainTask();
  if (keep) return;
  ++state_.suspension_count;
  if (AppHostWindow* main = MainWindowObject(state_)) main->SuspendFullScreen();
}

void AppViewerHost::ResumeFullScreen(bool keep) {
  AssertMainTask();
  if (keep) return;
  // A busy period begun with keep and ended without would take the count below 0, and full
  // screen would never come back: it stops at 0.
  state_.suspension_count = std::max(0, state_.suspension_count - 1);
  if (AppHostWindow* main = MainWindowObject(state_)) main->ResumeFullScreen();
}

}  // namespace scryva::app
