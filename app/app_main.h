#pragma once
// The program's outermost lifetime: one instance per user (a second start hands its command
// line over and ends), the window classes, the mode flags, the host and the viewer's context,
// the start path, the message loop and the tear-down.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/shell_state.h"
#include "platform/services.h"

namespace scryva::app {

struct AppStart {
  AppStart(ui::WindowSystem& window_system, ui::Shell& ui_shell,
           const ui::ResourceTable& resource_table, ui::Registry& settings,
           ViewerEntries& entries, platform::Services engine_services)
      : system(window_system),
        shell(ui_shell),
        resources(resource_table),
        registry(settings),
        viewer(entries),
        services(engine_services) {}

  ui::WindowSystem& system;
  ui::Shell& shell;
  // The program's resources (the shell's table too).
  const ui::ResourceTable& resources;
  ui::Registry& registry;
  ViewerEntries& viewer;
  platform::Services services;
  // The text a second start hands over; its last argument is the path to open.
  std::u16string command_line;
  // Replaces the computed memory budget.
  std::optional<uint64_t> budget;
  // The folder of the help files.
  std::u16string help_dir;
  // The folder the file browser starts from ("/" when empty).
  std::u16string browser_root;
  // Full screen from the start (--fullscreen), as the menu's Full Screen gives it.
  bool full_screen = false;
  // Called once the viewer's context exists, before the path is opened.
  std::function<void(ShellState&)> on_running;
  // Called once the message loop has ended, while the viewer's context still exists.
  std::function<void(ShellState&)> on_loop_ended;
};

struct AppOutcome {
  int exit_code = 0;
  // Why the start failed: one line, empty on success.
  std::string error;
  bool handed_over = false;
  // The loop that ended because nothing could ever come (headless), empty otherwise.
  std::string stuck_loop;
};

// Mode flags: 8 when the reflow views are offered, plus 7 on a Pocket PC.
uint32_t ModeFlags(bool reflow_offered, int platform);

// Reflow is offered unless the settings hold EnableReflow with the 32-bit value 0.
bool ReflowOffered(ui::Registry& registry);

AppOutcome AppMain(AppStart& start);

}  // namespace scryva::app
