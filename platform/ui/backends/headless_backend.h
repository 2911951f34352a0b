#pragma once
// The headless backend: a virtual clock, scripted input, idle hooks and PNG screenshots, for
// tests. A loop with nothing to do takes the next scripted step, runs the idle hook, or moves
// the clock to the next timer; when none of these is left it ends instead of waiting for ever
// and reports which loop it was.
//
// Two headless window systems in one test share a HeadlessWorld: named mutexes, finding each
// other's windows and WM_COPYDATA between them.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/geometry.h"

namespace scryva::ui {

class WindowSystem;

// One scripted step. `delay_ms` of virtual time passes before it is taken.
struct ScriptStep {
  enum class Kind {
    kTap,
    kDrag,
    kKey,
    kType,
    kResize,
    kWheel,
    kLeave,
    kReturn,
    kHelp,
    kShot,
    kWait,
    kCall,
    kPanel
  };
  Kind kind = Kind::kWait;
  Point from;
  Point to;
  uint32_t key = 0;  // the key; for the wheel, the MK_ flags held
  int repeat = 1;  // key presses: 1 press, more are auto-repeats; the wheel's notches
  std::u16string text;
  std::string name;  // screenshot name
  uint32_t delay_ms = 0;
  std::function<void(WindowSystem&)> call;
};

// A step from a text line: "tap 120 200", "drag 10 10 100 10", "key down", "key 0x28 repeat 4",
// "type hello", "resize 320 240", "wheel 120 160 -1 ctrl" (notches, away from the user
// positive, with Ctrl or Shift held), "leave", "return", "help", "shot p2", "wait 500",
// "panel" (switches the input panel). Nothing for a line that is not one of them.
std::optional<ScriptStep> ParseScriptLine(std::string_view line);
// The steps of a text script, one a line ('#' lines and blank ones skipped); nothing when a
// line is not understood.
std::optional<std::vector<ScriptStep>> ParseScript(std::string_view text);
// Hands a step of input (tap, drag, key, type, leave, return, help, wait) to the window
// system; false for the steps a backend does itself (resize, shot, call, panel).
bool DeliverInputStep(WindowSystem& system, const ScriptStep& step);

// What several headless programs of one user share.
class HeadlessWorld : public ProcessServices {
 public:
  void Register(WindowSystem& system);
  void Unregister(WindowSystem& system);

  uint64_t CreateNamedMutex(std::u16string_view name, bool& already_existed) override;
  void ReleaseMutex(uint64_t token) override;
  Hwnd FindRemoteWindow(const std::u16string* class_name, const std::u16string* title,
                        const WindowSystem& asking) override;
  bool SendRemoteCopyData(Hwnd target, Hwnd sender, const CopyDataStruct& data,
                          intptr_t& result) override;
  bool SetRemoteForeground(Hwnd target) override;
  bool Launch(std::string_view program, std::u16string_view arguments) override;

  // Recorded for tests.
  struct Launched {
    std::string program;
    std::u16string arguments;
  };
  const std::vector<Launched>& Launches() const { return launches_; }
  const std::vector<Hwnd>& ForegroundRequests() const { return foreground_; }

 private:
  std::vector<WindowSystem*> systems_;
  std::map<std::u16string, int> mutexes_;
  std::map<uint64_t, std::u16string> mutex_tokens_;
  uint64_t next_token_ = 1;
  std::vector<Launched> launches_;
  std::vector<Hwnd> foreground_;
};

struct HeadlessOptions {
  ScreenInfo screen;
  // Where screenshots go; they are not written when empty.
  std::string screens_dir;
  // Called when a loop would wait with nothing left to come.
  std::function<void(std::string_view loop)> on_stuck;
  std::u16string platform_name = u"PocketPC";  // empty: the platform cannot tell
  uint16_t ui_language = 0x409;
  bool input_panel = true;  // the input panel is modelled
  // Printable characters come only as typed text, as on the desktop.
  bool makes_characters = false;
};

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend(HeadlessWorld& world, HeadlessOptions options);

  void AddStep(ScriptStep step) { script_.push_back(std::move(step)); }
  // Adds the steps of a text script, one per line; false (and nothing added) when a line is
  // not understood.
  bool AddScript(std::string_view text);
  size_t PendingSteps() const { return script_.size(); }
  // Run when the loop is idle and no step is due; returns whether it did something.
  void SetIdleHook(std::function<bool(WindowSystem&)> hook) { idle_hook_ = std::move(hook); }
  std::optional<std::string> SavedSettings() const { return settings_; }
  void SetSavedSettings(std::optional<std::string> text) { settings_ = std::move(text); }
  Cursor CurrentCursor() const { return cursor_; }
  // The main window's title as a desktop window would show it.
  const std::u16string& ShownTitle() const { return title_; }
  const std::vector<std::string>& Screenshots() const { return shots_; }
  bool TakeScreenshot(WindowSystem& system, const std::string& name);

  uint64_t NowMs() override { return now_ms_; }
  void Sleep(uint32_t ms) override { now_ms_ += ms; }
  ScreenInfo Screen() const override { return options_.screen; }
  bool PlatformName(std::u16string& out) const override {
    out = options_.platform_name;
    return !out.empty();
  }
  uint16_t UiLanguage() const override { return options_.ui_language; }
  bool ModelsInputPanel() const override { return options_.input_panel; }
  bool MakesCharacters() const override { return options_.makes_characters; }
  void PumpDueInput(WindowSystem& system) override;
  bool WaitForWork(WindowSystem& system, std::optional<uint64_t> next_timer_ms,
                   std::string_view loop) override;
  void Present(const Dib& screen, const Rect& area) override;
  void SetCursor(Cursor cursor) override { cursor_ = cursor; }
  ProcessServices& Process() override { return world_; }
  std::optional<std::string> LoadSettings() override { return settings_; }
  bool SaveSettings(std::string_view text) override;
  void ShowTitle(std::u16string_view title) override { title_ = title; }

 private:
  void Deliver(WindowSystem& system, ScriptStep& step);

  HeadlessWorld& world_;
  HeadlessOptions options_;
  uint64_t now_ms_ = 0;
  uint64_t last_step_ms_ = 0;
  std::deque<ScriptStep> script_;
  std::function<bool(WindowSystem&)> idle_hook_;
  std::optional<std::string> settings_;
  Cursor cursor_ = Cursor::kArrow;
  std::u16string title_;
  std::vector<std::string> shots_;
};

}  // namespace scryva::ui
