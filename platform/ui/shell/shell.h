#pragma once
// The shell of the window system: what the handheld's shell library and menu manager add to
// the core: menus and the menu loop, the soft-key bar of each top-level window, the title
// strip with its Done button, full screen, the input panel and the dialog manager. One per
// window system, passed to whoever needs it; the window procedures of its windows find it
// through ShellOf.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/shell/resources.h"
#include "platform/ui/shell/shell_messages.h"
#include "platform/ui/window_system.h"

namespace scryva::ui {

// A menu: a checked handle as windows have.
struct Hmenu {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(const Hmenu&, const Hmenu&) = default;
};

struct MenuItem {
  uint32_t flags = 0;
  uintptr_t id = 0;
  Hmenu submenu;  // MF_POPUP items
  std::u16string text;
};

// The texts of the standard buttons in one language.
struct ShellButtonTexts {
  std::u16string ok = u"OK";
  std::u16string yes = u"Yes";
  std::u16string no = u"No";
  std::u16string done = u"ok";
};

struct ShellOptions {
  // Pixels at 96 dpi; the screen's dpi scales them. The title strip may be 0 high.
  int32_t title_strip_height = 26;
  int32_t menu_bar_height = 26;
  int32_t input_panel_height = 80;
  // Dialog base units (horizontal, vertical) instead of the ones the dialog font gives.
  std::optional<Size> dialog_base_units;
};

class Shell final : public ShellLink {
 public:
  Shell(WindowSystem& system, const ResourceTable& resources, ShellOptions options = {});
  ~Shell() override;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  WindowSystem& System() { return system_; }
  const ResourceTable& Resources() const { return resources_; }
  const ShellOptions& Options() const { return options_; }
  bool IsSmartphone() const { return smartphone_; }
  int32_t Scaled(int32_t pixels_at_96) const;
  int32_t MenuBarHeight() const { return Scaled(options_.menu_bar_height); }
  int32_t TitleStripHeight() const { return Scaled(options_.title_strip_height); }
  int32_t InputPanelHeight() const { return Scaled(options_.input_panel_height); }
  Rect ScreenRect() const;
  // The screen less the title strip; it stays when full screen hides the strip.
  Rect WorkArea() const;

  // The texts of the standard buttons by the system's language (English when none is set).
  void SetButtonTexts(uint16_t language, ShellButtonTexts texts) { texts_[language] = texts; }
  const ShellButtonTexts& ButtonTexts() const;

  // For tests: the next `count` SHCreateMenuBar calls fail.
  void FailMenuBars(int count) { failing_bars_ = count; }
  bool TakeMenuBarFailure();

  // ShellLink.
  bool FilterInput(const QueuedMessage& message) override;
  void TopLevelChanged() override;
  void ToggleInputPanel() override;

  // Menus (menu.cpp).
  struct MenuRecord {
    Hmenu handle;
    bool popup = false;
    std::vector<MenuItem> items;
  };
  Hmenu NewMenu(bool popup);
  MenuRecord* FindMenu(Hmenu menu);
  bool FreeMenu(Hmenu menu);
  size_t LiveMenuCount() const;

  // Menu loop state (menu_loop.cpp): depth of running loops, and a request to close them.
  int menu_loops = 0;
  bool cancel_menus = false;

  // Menu bars (menu_bar.cpp): the bar of each parent.
  std::map<uint64_t, Hwnd> bars;
  // Title strip and full screen (title_strip.cpp).
  Hwnd title_strip;
  bool strip_hidden = false;
  std::set<uint64_t> done_windows;        // dialogs showing the Done button
  std::set<uint64_t> full_screen_sizing;  // dialogs sized to the work area
  // The input panel (input_panel.cpp).
  Hwnd input_panel;
  bool panel_on = false;
  // The dialog state being created (dialog.cpp hands it to the window in WM_CREATE).
  std::unique_ptr<ControlState> pending_dialog;

  // Keeps the strip and the panel in front of the program's windows.
  void RaiseShellWindows();
  // Re-sizes a dialog that asked for full-screen sizing (its bar came or went).
  void ResizeFullScreenDialog(Hwnd dialog);
  // After the screen changed size: the title strip and the bars go back to its edges and the
  // full-screen dialogs fill its work area again.
  void FollowScreen();

 private:
  WindowSystem& system_;
  const ResourceTable& resources_;
  ShellOptions options_;
  bool smartphone_ = false;
  std::map<uint16_t, ShellButtonTexts> texts_;
  ShellButtonTexts english_;
  int failing_bars_ = 0;
  std::vector<std::unique_ptr<MenuRecord>> menus_;
  std::vector<uint32_t> menu_generations_;
  std::vector<uint32_t> free_menu_slots_;
  bool raising_ = false;
};

// The shell attached to a window system (the one its windows belong to).
Shell& ShellOf(WindowSystem& system);

}  // namespace scryva::ui
