#pragma once
// A headless Pocket PC (240 x 320) or Smartphone (176 x 220) with the shell, the eight soft-key
// bars and their menu skeletons in its resources, and a main window whose procedure writes
// down the messages that the shell sends it.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fonts/font_service.h"
#include "platform/ui/backends/headless_backend.h"
#include "platform/ui/shell/dialog.h"
#include "platform/ui/shell/full_screen.h"
#include "platform/ui/shell/input_panel.h"
#include "platform/ui/shell/menu.h"
#include "platform/ui/shell/menu_bar.h"
#include "platform/ui/shell/message_box.h"
#include "platform/ui/window_system.h"
#include "tests/platform/ui/headless_device.h"

namespace scryva::ui::testing {

enum class Device { kPocketPC, kSmartphone };

// The eight bars: resource numbers 102 to 109 over the menu skeletons of the same numbers.
inline void AddSoftKeyBars(ResourceTable& resources) {
  resources.AddString(410, u"");
  const MenuTemplateItem empty{};
  const MenuTemplateItem popup{u"", 0, 0, {MenuTemplateItem{}}};
  resources.AddMenu(103, {{empty, empty}});
  resources.AddMenu(104, {{popup}});
  resources.AddMenu(105, {{empty, empty}});
  resources.AddMenu(106, {{empty, empty}});
  resources.AddMenu(107, {{empty, popup}});
  resources.AddMenu(108, {{popup, empty}});
  resources.AddMenu(109, {{popup, popup}});
  constexpr uint8_t kHidden = TBSTATE_HIDDEN, kOn = TBSTATE_ENABLED;
  constexpr uint8_t kPlain = TBSTYLE_AUTOSIZE, kDrop = TBSTYLE_AUTOSIZE | TBSTYLE_DROPDOWN;
  const auto key = [](uint32_t command, uint8_t state, uint8_t style, int32_t popup_index) {
    return MenuBarButton{I_IMAGENONE, command, state, style, 410, popup_index};
  };
  resources.AddMenuBar(102, {103, {key(200, kHidden, kPlain, -1), key(201, kHidden, kPlain, -1)}});
  resources.AddMenuBar(103, {103, {key(200, kOn, kPlain, -1), key(201, kHidden, kPlain, -1)}});
  resources.AddMenuBar(104, {104, {key(200, kOn, kDrop, 0)}});
  resources.AddMenuBar(105, {105, {key(200, kHidden, kPlain, -1), key(201, kOn, kPlain, -1)}});
  resources.AddMenuBar(106, {106, {key(200, kOn, kPlain, -1), key(201, kOn, kPlain, -1)}});
  resources.AddMenuBar(107, {107, {key(200, kOn, kPlain, -1), key(201, kOn, kDrop, 1)}});
  resources.AddMenuBar(108, {108, {key(200, kOn, kDrop, 0), key(201, kOn, kPlain, -1)}});
  resources.AddMenuBar(109, {109, {key(200, kOn, kDrop, 0), key(201, kOn, kDrop, 1)}});
}

// What the main window heard, one line per message: "enter", "init <first item text>",
// "exit", "command 200", "hotkey 112 4096", "setting 224", "activate 1".
struct MainLog {
  std::vector<std::string> lines;
  Shell* shell = nullptr;
};

inline std::string Narrow(std::u16string_view text) {
  std::string out;
  for (const char16_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

inline intptr_t MainProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* log = static_cast<MainLog*>(ws.GetUserData(hwnd));
  if (!log) return ws.DefWindowProc(hwnd, msg);
  char line[96];
  switch (msg.id) {
    case WM_ENTERMENULOOP:
      log->lines.push_back("enter");
      return 0;
    case WM_EXITMENULOOP:
      log->lines.push_back("exit");
      return 0;
    case WM_INITMENUPOPUP: {
      MenuItem first;
      const bool has = GetMenuItem(*log->shell, Hmenu{msg.wParam}, 0, first);
      log->lines.push_back("init " + (has ? Narrow(first.text) : std::string("-")));
      return 0;
    }
    case WM_COMMAND:
      std::snprintf(line, sizeof line, "command %u", LowWord(msg.wParam));
      log->lines.push_back(line);
      return 0;
    case WM_HOTKEY:
      std::snprintf(line, sizeof line, "hotkey %u %u", HighWord(static_cast<uintptr_t>(msg.lParam)),
                    LowWord(static_cast<uintptr_t>(msg.lParam)));
      log->lines.push_back(line);
      return 0;
    case WM_SETTINGCHANGE:
      std::snprintf(line, sizeof line, "setting %u", static_cast<unsigned>(msg.wParam));
      log->lines.push_back(line);
      return 0;
    default:
      return ws.DefWindowProc(hwnd, msg);
  }
}

class ShellDevice {
 public:
  explicit ShellDevice(Device device, uint16_t language = 0x409, ShellOptions options = {})
      : backend_(world_, Options(device, language)),
        system_(backend_, fonts_.HasFaces() ? &fonts_ : nullptr),
        shell_(system_, resources_, std::move(options)) {
    world_.Register(system_);
    AddSoftKeyBars(resources_);
    log_.shell = &shell_;
    WindowClass cls;
    cls.name = u"Main";
    cls.proc = MainProc;
    cls.background = system_.Graphics().GetSysColorBrush(COLOR_WINDOW);
    system_.RegisterClass(cls);
  }
  ~ShellDevice() { world_.Unregister(system_); }

  WindowSystem& System() { return system_; }
  Shell& GetShell() { return shell_; }
  HeadlessBackend& Backend() { return backend_; }
  ResourceTable& Resources() { return resources_; }
  MainLog& Log() { return log_; }
  bool HasFonts() const { return fonts_.HasFaces(); }
  const std::vector<std::string>& Stuck() const { return stuck_; }

  // A main window over the work area less the bar, shown and active.
  Hwnd MakeMainWindow(const std::u16string& title = u"Orvex Scryva Nove") {
    Rect area = shell_.WorkArea();
    area.bottom -= shell_.MenuBarHeight();
    const Hwnd main = system_.CreateWindow(u"Main", &title, WS_CLIPCHILDREN, area, {});
    system_.SetUserData(main, &log_);
    system_.ShowWindow(main, SW_SHOW);
    return main;
  }
  Hwnd MakeBar(Hwnd parent, uint32_t bar_id, uint32_t flags = 0) {
    ShMenuBarInfo info;
    info.hwndParent = parent;
    info.nToolBarId = bar_id;
    info.dwFlags = flags;
    return SHCreateMenuBar(shell_, info) ? info.hwndMB : Hwnd{};
  }
  void SetKeyText(Hwnd bar, size_t index, std::u16string text) {
    TbButtonInfo info;
    info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
    info.pszText = text.data();
    system_.SendMessage(bar, TB_SETBUTTONINFO, index, reinterpret_cast<intptr_t>(&info));
  }
  void Script(std::string_view text) { ASSERT_TRUE(backend_.AddScript(text)) << text; }
  void Call(std::function<void(WindowSystem&)> call, uint32_t delay_ms = 0) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::kCall;
    step.call = std::move(call);
    step.delay_ms = delay_ms;
    backend_.AddStep(std::move(step));
  }
  void RunLoop() {
    QueuedMessage m;
    while (system_.GetMessage(m)) {
      system_.TranslateMessage(m);
      system_.DispatchMessage(m);
    }
  }
  // Runs until nothing is left to do and the script is used up.
  void RunUntilIdle() {
    backend_.SetIdleHook([](WindowSystem& s) {
      s.PostQuitMessage(0);
      return true;
    });
    RunLoop();
    backend_.SetIdleHook(nullptr);
  }
  // Paints what is pending, then writes the screen to screens/<name>.png.
  void Shot(const std::string& name) {
    QueuedMessage m;
    while (system_.PeekMessage(m, {}, false) && m.msg.id == WM_PAINT) {
      system_.PeekMessage(m, {}, true);
      system_.DispatchMessage(m);
    }
    backend_.TakeScreenshot(system_, name);
  }
  // The screen centre of the first window of a class (and text, when given).
  Point CentreOf(std::u16string_view class_name, std::u16string_view text = {}) {
    for (const WindowInfo& info : system_.WindowTree()) {
      if (info.class_name == class_name && (text.empty() || info.text == text) && info.visible)
        return {(info.screen_rect.left + info.screen_rect.right) / 2,
                (info.screen_rect.top + info.screen_rect.bottom) / 2};
    }
    ADD_FAILURE() << "no window of that class";
    return {};
  }

 private:
  HeadlessOptions Options(Device device, uint16_t language) {
    HeadlessOptions options;
    options.screen = device == Device::kPocketPC ? ScreenInfo{240, 320, 96, 16}
                                                 : ScreenInfo{176, 220, 96, 16};
    options.platform_name = device == Device::kPocketPC ? u"PocketPC" : u"Smartphone";
    options.ui_language = language;
    options.screens_dir = ScreensDir();
    options.on_stuck = [this](std::string_view loop) { stuck_.emplace_back(loop); };
    return options;
  }

  platform::FontService fonts_;
  HeadlessWorld world_;
  std::vector<std::string> stuck_;
  MainLog log_;
  HeadlessBackend backend_;
  WindowSystem system_;
  ResourceTable resources_;
  Shell shell_;
};

}  // namespace scryva::ui::testing
