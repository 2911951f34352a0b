#pragma once
// The shell's values for the whole run of one program: the window system and its shell, the
// resources, the settings, the viewer, the mode flags, the border metrics, the platform type,
// and the full-screen and menu-bar state. One object owned by AppMain, reached by window
// procedures through their window system, so that two programs of one test each have theirs.

#include <cstdint>
#include <map>
#include <string>

#include "app/platform_type.h"
#include "platform/ui/handles.h"
#include "platform/ui/window_system.h"

namespace scryva {
class ViewerContext;
}

namespace scryva::ui {
class Registry;
class ResourceTable;
class Shell;
}  // namespace scryva::ui

namespace scryva::app {

class AppHostWindow;
class AppViewerHost;
class ViewerEntries;

// The Back key's hand-over to the bookmark pane's bar.
enum class BackKeyOverride { kNone = 0, kArmed = 1, kRequested = 2 };

struct ShellState {
  ShellState(ui::WindowSystem& window_system, ui::Shell& ui_shell,
             const ui::ResourceTable& resource_table, ui::Registry& settings,
             ViewerEntries& entries)
      : system(window_system),
        shell(ui_shell),
        resources(resource_table),
        registry(settings),
        viewer(entries) {}
  ShellState(const ShellState&) = delete;
  ShellState& operator=(const ShellState&) = delete;

  ui::WindowSystem& system;
  ui::Shell& shell;
  const ui::ResourceTable& resources;
  ui::Registry& registry;
  ViewerEntries& viewer;

  uint32_t mode_flags = 0;
  ViewerContext* context = nullptr;
  AppViewerHost* host = nullptr;
  int32_t border_width = 1;
  int32_t border_height = 1;
  PlatformType platform_type;
  int platform = kPlatformUnknown;

  // Full screen: the window in it and its bar, and the busy periods that hold it suspended
  // (never below 0).
  AppHostWindow* full_screen_window = nullptr;
  ui::Hwnd full_screen_bar;
  int32_t suspension_count = 0;
  // The main window's bar height, measured when its first bar was made.
  int32_t menu_bar_height = 0;
  BackKeyOverride back_key = BackKeyOverride::kNone;
  // The shell's window objects by window handle, so that a window is known as the shell's
  // before its user data is trusted.
  std::map<uint64_t, AppHostWindow*> windows;
  // The folder of the help files (OSNV0409.htm and its translations); the help viewer opens
  // the one of the user's language.
  std::u16string help_dir;
  // The splash counts as pending from the host's construction until it ends (or could not be
  // shown); meanwhile the open dialogs ignore their commands.
  bool splash_pending = false;
  // Set by the splash: a Japanese Smartphone with a very small work area uses the compact
  // dialog templates.
  bool small_dialogs = false;
  // The folder the file browser's root item stands for.
  std::u16string browser_root = u"/";
  // The Control wheel's turn not yet a whole notch (a high-resolution wheel's parts of one).
  int32_t wheel_zoom_carry = 0;
};

// The state of the program that owns the window system; none before AppMain set it.
inline ShellState* StateOf(const ui::WindowSystem& system) {
  return static_cast<ShellState*>(system.ProgramData());
}

}  // namespace scryva::app
