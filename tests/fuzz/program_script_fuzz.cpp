// Fuzzes the whole program as a user drives it: the shell's start-up over the viewer's own
// entries, on the headless backend's virtual clock, opening one of a few small generated
// files, then random steps of the headless script (taps and drags in and around the window,
// keys with long repeats, typed text in whatever dialog is up, wheel notches, resizes down to
// a few pixels, focus leaving and returning, help). Whatever comes, nothing is touched after
// it is freed, no loop waits with nothing left to come, and the run ends with 0 or 1.
//
// The input is a headless script, one step a line; lines that are not steps are skipped. An
// optional first line "DEVICE FILE [WxH]" picks the device (desktop: a keyboard that types
// text, no input panel; pocketpc; smartphone), the file (its index, taken modulo the count)
// and the screen (a Pocket PC or Smartphone runs with the handheld's memory budget for its
// screen); without it the run is the program's own headless start, a Pocket PC screen of
// 573 x 764 with the one-page file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_main.h"
#include "app/app_resources.h"
#include "app/document_viewer_entries.h"
#include "app/shell_state.h"
#include "platform/fonts/font_service.h"
#include "platform/services.h"
#include "platform/ui/backends/headless_backend.h"
#include "platform/ui/png_writer.h"
#include "platform/ui/registry.h"
#include "platform/ui/shell/shell.h"
#include "platform/ui/window_system.h"
#include "tests/fuzz/program_fuzz_documents.h"

namespace {

using namespace scryva;

// Bounds that keep one input to a fraction of a second: the virtual clock makes waits cheap,
// but every timer that falls due inside one still runs.
constexpr size_t kMaxSteps = 160;
constexpr int kMaxRepeat = 100;
constexpr uint32_t kMaxWaitMs = 30'000;
constexpr int32_t kMaxScreenSide = 1400;
constexpr int kMaxUnsettledIdles = 200;

enum class Device { kDesktop, kPocketPC, kSmartphone };

struct Setup {
  Device device = Device::kPocketPC;
  size_t file = 0;
  int32_t width = 573;
  int32_t height = 764;
};

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// "DEVICE FILE [WxH]"; nothing when the line is not one.
std::optional<Setup> ParseSetup(std::string_view line) {
  Setup setup;
  const size_t blank = line.find(' ');
  const std::string_view device = line.substr(0, blank);
  if (device == "desktop") {
    setup.device = Device::kDesktop;
    setup.width = 240;
    setup.height = 320;
  } else if (device == "pocketpc") {
    setup.device = Device::kPocketPC;
    setup.width = 240;
    setup.height = 320;
  } else if (device == "smartphone") {
    setup.device = Device::kSmartphone;
    setup.width = 176;
    setup.height = 220;
  } else {
    return std::nullopt;
  }
  if (blank == std::string_view::npos) return setup;
  const std::string rest(line.substr(blank + 1));
  unsigned file = 0;
  unsigned width = 0;
  unsigned height = 0;
  const int read = std::sscanf(rest.c_str(), "%u %ux%u", &file, &width, &height);
  if (read >= 1) setup.file = file;
  if (read == 3) {
    setup.width = static_cast<int32_t>(std::clamp(width, 16u, unsigned{kMaxScreenSide}));
    setup.height = static_cast<int32_t>(std::clamp(height, 16u, unsigned{kMaxScreenSide}));
  }
  return setup;
}

// Steps that write files (shots) are left out; the rest are bounded.
void AddStep(ui::HeadlessBackend& backend, ui::ScriptStep step) {
  if (step.kind == ui::ScriptStep::Kind::kShot) return;
  step.repeat = std::clamp(step.repeat, -kMaxRepeat, kMaxRepeat);
  step.delay_ms = std::min(step.delay_ms, kMaxWaitMs);
  if (step.kind == ui::ScriptStep::Kind::kResize) {
    step.to.x = std::min(step.to.x, kMaxScreenSide);
    step.to.y = std::min(step.to.y, kMaxScreenSide);
  }
  backend.AddStep(std::move(step));
}

ui::HeadlessOptions DeviceOptions(const Setup& setup) {
  ui::HeadlessOptions options;
  options.screen = {setup.width, setup.height, 96, 32};
  options.platform_name = setup.device == Device::kSmartphone ? u"Smartphone" : u"PocketPC";
  options.input_panel = setup.device == Device::kPocketPC;
  options.makes_characters = setup.device == Device::kDesktop;
  // A loop that would wait for ever with nothing left to come is a hang.
  options.on_stuck = [](std::string_view) { Check(false); };
  return options;
}

platform::FontService* Fonts() {
  static platform::FontService* fonts = new platform::FontService();
  return fonts->HasFaces() ? fonts : nullptr;
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const fuzz::ProgramFuzzDocuments& documents = fuzz::FuzzDocuments();
  if (documents.paths.empty()) return 0;

  size_t at = 0;
  const auto next_line = [&]() -> std::optional<std::string_view> {
    if (at >= text.size()) return std::nullopt;
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    return line;
  };
  Setup setup;
  // Named by the first line: a Pocket PC or Smartphone, as the program's --platform.
  bool handheld = false;
  std::optional<std::string_view> first = next_line();
  if (first) {
    if (const std::optional<Setup> parsed = ParseSetup(*first)) {
      setup = *parsed;
      handheld = setup.device != Device::kDesktop;
      first.reset();
    }
  }

  ui::HeadlessWorld world;
  ui::HeadlessBackend backend(world, DeviceOptions(setup));
  size_t steps = 0;
  for (std::optional<std::string_view> line = first ? first : next_line(); line && steps < kMaxSteps;
       line = next_line()) {
    if (std::optional<ui::ScriptStep> step = ui::ParseScriptLine(*line)) {
      AddStep(backend, std::move(*step));
      ++steps;
    }
  }
  // Once the script is used up, the program ends as Exit ends it when its start has settled
  // (the file shown or refused), or after a while when it never does (a prompt left open).
  backend.SetIdleHook([&backend, idle_calls = 0](ui::WindowSystem& system) mutable {
    if (backend.PendingSteps() > 0) return false;
    app::ShellState* state = app::StateOf(system);
    const bool settled = state == nullptr || state->context == nullptr ||
                         state->viewer.StartSettled(*state->context);
    if (!settled && ++idle_calls < kMaxUnsettledIdles) return false;
    system.PostQuitMessage(0);
    return true;
  });

  ui::WindowSystem system(backend, Fonts(), 1);
  world.Register(system);
  ui::Registry registry(&backend);
  ui::ResourceTable resources;
  app::AddAppResources(resources);
  ui::Shell shell(system, resources);
  app::DocumentViewerEntries viewer;
  platform::SystemServices services;
  app::AppStart start(system, shell, resources, registry, viewer, services.Get());
  const std::string& file = documents.paths[setup.file % documents.paths.size()];
  start.command_line = u"\"" + Wide(file) + u"\"";
  // A handheld takes the handheld's budget from its screen, as the program with --platform
  // does; the desktop, and the program's own headless start, the desktop's least budget.
  if (!handheld) start.budget = uint64_t{64} << 20;
  start.help_dir = u"/nonexistent/help";
  start.browser_root = Wide(documents.folder.Path());
  // To see what an input did: SCRYVA_PROGRAM_FUZZ_SHOT=OUT.png writes the screen as it ends.
  if (const char* shot = std::getenv("SCRYVA_PROGRAM_FUZZ_SHOT")) {
    start.on_loop_ended = [shot](app::ShellState& state) { ui::WritePng(state.system.Screen(), shot); };
  }
  const app::AppOutcome outcome = app::AppMain(start);
  world.Unregister(system);
  Check(outcome.exit_code == 0 || outcome.exit_code == 1);
  return 0;
}
