#include "app/app_main.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/app_host_window.h"
#include "app/app_resources.h"
#include "app/app_viewer_host.h"
#include "app/button_texts.h"
#include "app/command_line.h"
#include "app/desktop_shortcuts.h"
#include "app/main_window_proc.h"
#include "app/shell_settings.h"
#include "app/single_instance.h"
#include "app/viewer_entries.h"
#include "app/window_timer.h"
#include "platform/ui/controls/controls.h"
#include "platform/ui/registry.h"
#include "platform/ui/shell/shell.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/session/viewer_context.h"
#include "viewer/start/create_viewer_context.h"

namespace scryva::app {
namespace {

AppOutcome Failed(std::string why) {
  AppOutcome outcome;
  outcome.exit_code = 1;
  outcome.error = std::move(why);
  return outcome;
}

// A class made by an earlier run on the same window system is still the right one.
bool Register(ui::WindowSystem& system, const ui::WindowClass& window_class) {
  return system.RegisterClass(window_class) ||
         system.LastError() == ui::ERROR_CLASS_ALREADY_EXISTS;
}

bool RegisterClasses(ui::WindowSystem& system) {
  ui::WindowClass main;
  main.name = kMainClassName;
  main.proc = MainWindowProc;
  main.style = ui::CS_DBLCLKS;
  main.cursor = ui::Cursor::kArrow;
  main.background = system.Graphics().GetSysColorBrush(ui::COLOR_WINDOW);
  // The document window takes the keypad's characters as a desktop keyboard types them.
  main.takes_text = true;
  if (!Register(system, main)) return false;
  ui::WindowClass timer = main;
  timer.takes_text = false;
  timer.name = kTimerClassName;
  timer.proc = TimerWindowProc;
  return Register(system, timer);
}

// A message of the program's own loop: the desktop's shortcuts and the Control wheel become
// menu commands; the rest goes to its window.
void DispatchLoopMessage(ShellState& state, ui::QueuedMessage& message) {
  ui::WindowSystem& system = state.system;
  if (const std::optional<uint32_t> command = DesktopShortcutCommand(system, message)) {
    if (AppHostWindow* main = MainWindowObject(state))
      system.SendMessage(main->Handle(), ui::WM_COMMAND, *command, 0);
    return;
  }
  if (const std::optional<int32_t> steps = WheelZoomSteps(message, state.wheel_zoom_carry)) {
    const uint32_t command = *steps > 0 ? kCommandZoomIn : kCommandZoomOut;
    for (int32_t i = std::abs(*steps); i > 0; --i) {
      AppHostWindow* main = MainWindowObject(state);
      if (main == nullptr) break;
      system.SendMessage(main->Handle(), ui::WM_COMMAND, command, 0);
    }
    return;
  }
  system.TranslateMessage(message);
  system.DispatchMessage(message);
}

}  // namespace

uint32_t ModeFlags(bool reflow_offered, int platform) {
  uint32_t flags = reflow_offered ? 8 : 0;
  if (platform == kPlatformPocketPC) flags |= 7;
  return flags;
}

bool ReflowOffered(ui::Registry& registry) {
  ui::Hkey key;
  if (registry.OpenKey(ui::HKEY_CURRENT_USER, kAppKeyPath, ui::KEY_READ, key) != ui::ERROR_SUCCESS)
    return true;
  // Zeroed first: a shorter value must not leave the rest of the word undefined.
  uint8_t value[4] = {0, 0, 0, 0};
  uint32_t size = sizeof value;
  const uint32_t result = registry.QueryValue(key, kEnableReflowValue, nullptr, value, &size);
  registry.CloseKey(key);
  uint32_t word = 0;
  std::memcpy(&word, value, sizeof word);
  return !(result == ui::ERROR_SUCCESS && word == 0);
}

AppOutcome AppMain(AppStart& start) {
  ui::WindowSystem& system = start.system;
  char16_t title_units[kProductNameCapacity];
  if (start.resources.LoadString(kProductNameString, title_units, kProductNameCapacity) == 0)
    return Failed("the product name is missing from the resources");
  const std::u16string title = title_units;
  const std::u16string class_name = kMainClassName;

  bool handed_over = false;
  uint64_t mutex = 0;
  if (EnforceSingleInstance(system, class_name, title, start.command_line.c_str(), handed_over,
                            mutex) != 0) {
    return Failed("another instance holds the lock but its window did not answer");
  }
  if (handed_over) {
    AppOutcome outcome;
    outcome.handed_over = true;
    return outcome;
  }
  struct MutexRelease {
    ui::WindowSystem& system;
    uint64_t token;
    ~MutexRelease() { system.CloseMutex(token); }
  } release{system, mutex};

  ui::InitCommonControls(system);
  if (!RegisterClasses(system)) return Failed("the window classes could not be registered");

  ShellState state(system, start.shell, start.resources, start.registry, start.viewer);
  state.border_width = system.GetSystemMetrics(ui::SM_CXBORDER);
  state.border_height = system.GetSystemMetrics(ui::SM_CYBORDER);
  state.help_dir = start.help_dir;
  SetShellButtonTexts(start.shell);
  if (!start.browser_root.empty()) state.browser_root = start.browser_root;
  state.platform = state.platform_type.Get([&system](std::u16string& name) {
    char16_t buffer[64];
    if (!system.GetPlatformType(buffer, 64)) return false;
    name = buffer;
    return true;
  });
  state.mode_flags = ModeFlags(ReflowOffered(start.registry), state.platform);
  system.SetProgramData(&state);
  struct ProgramDataRelease {
    ui::WindowSystem& system;
    ~ProgramDataRelease() { system.SetProgramData(nullptr); }
  } forget{system};

  AppViewerHost host(state, start.budget);
  ViewerContext* context = CreateViewerContext(host, state.mode_flags, start.services);
  if (context == nullptr) return Failed("the viewer could not be started: out of memory");
  state.context = context;
  if (start.on_running) start.on_running(state);

  HostString path;
  ParseCommandLine(start.command_line.c_str(), path);
  start.viewer.OpenPath(*context, path.Characters());

  AppOutcome outcome;
  bool full_screen_pending = start.full_screen;
  ui::QueuedMessage message;
  while (system.GetMessage(message)) {
    DispatchLoopMessage(state, message);
    // The start's full screen is the menu's command, chosen once the start's file has opened:
    // an open lays the windows out for its document out of full screen, as every open does.
    if (full_screen_pending && start.viewer.StartOpened(*context)) {
      full_screen_pending = false;
      AppHostWindow* main = MainWindowObject(state);
      if (main != nullptr && state.full_screen_window == nullptr)
        system.SendMessage(main->Handle(), ui::WM_COMMAND, kCommandFullScreen, 0);
    }
  }
  outcome.exit_code = static_cast<int>(message.msg.wParam);
  outcome.stuck_loop = std::string(system.StuckLoop());
  if (start.on_loop_ended) start.on_loop_ended(state);

  // The windows go with the context; their messages meanwhile find no viewer.
  state.context = nullptr;
  DeleteViewerContext(context);
  return outcome;
}

}  // namespace scryva::app
