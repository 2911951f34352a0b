#pragma once
// The shell's side of the viewer's host interface: windows, bitmaps, timers, the menu bar and
// full screen, the screen, the language, the recent files, the cursor, the About text and the
// memory budget, over the window system. Made before the viewer's context and destroyed
// after it.

#include <cstdint>
#include <memory>
#include <optional>

#include "app/host_string.h"
#include "app/recent_files.h"
#include "app/shell_state.h"
#include "app/splash_popup.h"
#include "app/memory_budget.h"
#include "platform/task_stack.h"
#include "viewer/host/viewer_host.h"

namespace scryva::app {

class AppViewerHost final : public ViewerHost {
 public:
  // `budget` replaces the computed memory budget when given.
  AppViewerHost(ShellState& state, std::optional<uint64_t> budget = std::nullopt);
  ~AppViewerHost() override;

  void ShowSplash(int32_t duration_ms, const char16_t* title) override;
  void Quit() override;

  AboutDialog* CreateAboutDialog() override;
  void DestroyAboutDialog(AboutDialog* dialog) override;
  RecentFilesDialog* CreateRecentFilesDialog(bool large_layout) override;
  void DestroyRecentFilesDialog(RecentFilesDialog* dialog) override;
  FileBrowserDialog* CreateFileBrowserDialog() override;
  void DestroyFileBrowserDialog(FileBrowserDialog* dialog) override;
  FindDialog* CreateFindDialog() override;
  void DestroyFindDialog(FindDialog* dialog) override;
  GoToPageDialog* CreateGoToPageDialog() override;
  void DestroyGoToPageDialog(GoToPageDialog* dialog) override;
  ZoomDialog* CreateZoomDialog() override;
  void DestroyZoomDialog(ZoomDialog* dialog) override;
  PasswordDialog* CreatePasswordDialog() override;
  void DestroyPasswordDialog(PasswordDialog* dialog) override;
  PropertiesDialog* CreatePropertiesDialog() override;
  void DestroyPropertiesDialog(PropertiesDialog* dialog) override;
  MessageBoxPrompt* CreateMessageBox() override;
  void DestroyMessageBox(MessageBoxPrompt* prompt) override;

  HostWindow* CreateViewerWindow(HostWindow* parent, bool scroll_bars) override;
  void DestroyWindow(HostWindow* window) override;
  HostWindow* CreateTreeWindow(HostWindow* parent) override;
  void DestroyTreeWindow(HostWindow* window) override;
  void ApplyTitle() override;
  void SetTitle(const char16_t* text) override;
  void SetMenuBar(const MenuNode* root, int32_t menu_bar_id) override;
  HostWindow* CreateButtonWindow(HostWindow* parent) override;
  void DestroyButtonWindow(HostWindow* window) override;
  HostWindow* CreateEditWindow(HostWindow* parent) override;
  void DestroyEditWindow(HostWindow* window) override;
  OffscreenBitmap* CreateOffscreenBitmap(int32_t width, int32_t height) override;
  void DestroyOffscreenBitmap(OffscreenBitmap* bitmap) override;
  HostTimer* CreateTimer(int32_t period_ms, void* user_data, HostTimerCallback callback) override;
  void DestroyTimer(HostTimer* timer) override;

  IntRect GetUsableScreenRect() override;
  int32_t GetLanguageIndex() override;
  bool IsInputPending() override;
  void AddRecentFile(const char16_t* path) override;
  const char16_t* GetRecentFile(int32_t index) override;
  void SetBusyCursor(bool busy) override;
  void SuspendFullScreen(bool keep) override;
  void ResumeFullScreen(bool keep) override;
  const char16_t* GetAboutText() override { return about_.Characters(); }
  uint64_t GetMemoryBudget() override { return budget_; }
  int32_t GetScreenDpi() override { return dpi_; }
  void OpenRemoteDocument(const char16_t*) override {}
  void OpenUri(const char16_t*) override {}

  SplashPopup& Splash() { return *splash_; }

  // The bar height that SetMenuBar last measured (0 before), for the usable screen.
  int32_t MenuBarHeight() const { return menu_bar_height_; }
  const char16_t* Title() const { return title_.Characters(); }

 private:
  HostWindow* MakeWindow(AppHostWindow* object, std::u16string_view class_name, uint32_t style,
                         HostWindow* parent);
  // Every entry but the screen's density and the bitmaps' own reads runs on the main task.
  void AssertMainTask() const;

  ShellState& state_;
  RecentFiles recent_;
  HostString about_;
  HostString title_;
  std::unique_ptr<SplashPopup> splash_;
  int32_t menu_bar_height_ = 0;
  int32_t dpi_ = 96;
  uint64_t budget_ = kBaseMemoryBudget;
  platform::StackBounds main_stack_;
};

// The About text: product and version, a line break, engine and version.
void BuildAboutText(HostString& out);

}  // namespace scryva::app
