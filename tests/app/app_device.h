#pragma once
// A headless program for one test: the shell's start-up (AppMain) over a headless Pocket PC
// (240 x 320), Smartphone (176 x 220) or desktop window with the recording viewer, or with the
// viewer's own entries as the program runs them. Steps run inside the message loop (Step,
// Script); the loop ends once nothing is left, and the test then reads what the recording
// viewer heard. Two programs of one test share a HeadlessWorld.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/app_resources.h"
#include "app/document_viewer_entries.h"
#include "platform/fonts/font_service.h"
#include "platform/services.h"
#include "platform/ui/backends/headless_backend.h"
#include "platform/ui/registry.h"
#include "platform/ui/shell/shell.h"
#include "platform/ui/window_system.h"
#include "tests/app/recording_viewer.h"
#include "tests/platform/ui/headless_device.h"

namespace scryva::app::testing {

// The desktop window: the Pocket PC's 240 x 320 with a desktop's keyboard (no input panel;
// characters come as typed text, apart from the keys).
enum class Device { kPocketPC, kSmartphone, kDesktop };
// The device's name in test rows and screenshot names.
inline std::string DeviceName(Device device) {
  switch (device) {
    case Device::kDesktop: return "desktop";
    case Device::kPocketPC: return "pocketpc";
    case Device::kSmartphone: return "smartphone";
  }
  return "";
}

// A screen a scenario runs on: its row name, the device and the window's size (none: the
// device's own).
struct NamedScreen {
  std::string name;
  Device device;
  ui::Size size;
};
// The recording viewer (the shell alone), or the viewer's own entries (the program).
enum class Entries { kRecording, kDocument };

// One font service for every device of the test program: loading the faces is slow.
inline platform::FontService* SharedFonts() {
  static platform::FontService* fonts = new platform::FontService();
  return fonts->HasFaces() ? fonts : nullptr;
}

// Every pixel of the screen, row by row: two screens compare as wholes.
inline std::vector<ui::ColorRef> ScreenPixels(ui::WindowSystem& system) {
  const ui::Dib& screen = system.Screen();
  std::vector<ui::ColorRef> pixels;
  for (int32_t y = 0; y < screen.Height(); ++y) {
    for (int32_t x = 0; x < screen.Width(); ++x) pixels.push_back(screen.GetPixel(x, y));
  }
  return pixels;
}

inline ui::HeadlessOptions DeviceOptions(Device device, int bits) {
  ui::HeadlessOptions options;
  if (device == Device::kPocketPC || device == Device::kDesktop) {
    options.screen = {240, 320, 96, bits};
    options.platform_name = u"PocketPC";
    options.input_panel = device != Device::kDesktop;
    options.makes_characters = device == Device::kDesktop;
  } else {
    options.screen = {176, 220, 96, bits};
    options.platform_name = u"Smartphone";
  }
  options.screens_dir = ui::testing::ScreensDir();
  return options;
}

class AppDevice {
 public:
  explicit AppDevice(ui::HeadlessWorld& world, Device device = Device::kPocketPC,
                     uint32_t number = 1, int bits = 16, bool fonts = true,
                     Entries entries = Entries::kRecording, ui::Size screen = {})
      : world_(world),
        viewer_(entries == Entries::kDocument
                    ? std::unique_ptr<ViewerEntries>(std::make_unique<DocumentViewerEntries>())
                    : std::make_unique<RecordingViewer>()),
        backend_(world, WithStuck(Sized(DeviceOptions(device, bits), screen))),
        system_(backend_, fonts ? SharedFonts() : nullptr, number),
        registry_(&backend_),
        shell_(system_, resources_) {
    world_.Register(system_);
    AddAppResources(resources_);
    // Idle: nothing scripted is left; the program ends as its Exit command would.
    backend_.SetIdleHook([](ui::WindowSystem& s) {
      s.PostQuitMessage(0);
      return true;
    });
  }
  ~AppDevice() { world_.Unregister(system_); }

  ui::WindowSystem& System() { return system_; }
  ui::HeadlessBackend& Backend() { return backend_; }
  ui::Registry& Settings() { return registry_; }
  ui::ResourceTable& Resources() { return resources_; }
  // What the recording viewer heard (a device with the recording viewer only).
  RecordingViewer& Viewer() { return dynamic_cast<RecordingViewer&>(*viewer_); }
  // The folders of the help files and of the file browser's root.
  void SetHelpDir(std::u16string dir) { help_dir_ = std::move(dir); }
  void SetBrowserRoot(std::u16string root) { browser_root_ = std::move(root); }
  // The program starts in full screen (--fullscreen).
  void SetFullScreenAtStart(bool on) { full_screen_ = on; }
  // The viewer's memory budget in place of the device's own.
  void SetBudget(uint64_t bytes) { budget_ = bytes; }
  const std::vector<std::string>& Stuck() const { return stuck_; }

  // A step run inside the loop with the program's state.
  void Step(std::function<void(ShellState&)> body, uint32_t delay_ms = 0) {
    ui::ScriptStep step;
    step.kind = ui::ScriptStep::Kind::kCall;
    step.delay_ms = delay_ms;
    step.call = [body = std::move(body)](ui::WindowSystem& s) {
      if (ShellState* state = StateOf(s)) body(*state);
    };
    backend_.AddStep(std::move(step));
  }
  void Script(std::string_view text) { ASSERT_TRUE(backend_.AddScript(text)); }

  AppOutcome Run(std::u16string command_line = u"\"/tmp/doc.pdf\"") {
    AppStart start(system_, shell_, resources_, registry_, *viewer_, services_.Get());
    start.command_line = std::move(command_line);
    start.help_dir = help_dir_;
    start.browser_root = browser_root_;
    start.full_screen = full_screen_;
    start.budget = budget_;
    return AppMain(start);
  }

 private:
  static ui::HeadlessOptions Sized(ui::HeadlessOptions options, ui::Size screen) {
    if (screen.cx > 0 && screen.cy > 0) {
      options.screen.width = screen.cx;
      options.screen.height = screen.cy;
    }
    return options;
  }
  ui::HeadlessOptions WithStuck(ui::HeadlessOptions options) {
    options.on_stuck = [this](std::string_view loop) { stuck_.emplace_back(loop); };
    return options;
  }

  ui::HeadlessWorld& world_;
  std::unique_ptr<ViewerEntries> viewer_;
  ui::HeadlessBackend backend_;
  ui::WindowSystem system_;
  ui::ResourceTable resources_;
  ui::Registry registry_;
  ui::Shell shell_;
  std::u16string help_dir_ = u"/opt/help";
  std::u16string browser_root_;
  bool full_screen_ = false;
  std::optional<uint64_t> budget_;
  platform::SystemServices services_;
  std::vector<std::string> stuck_;
};

}  // namespace scryva::app::testing
