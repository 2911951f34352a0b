// orvex-scryva [FILE] [--headless] [--screen WxH] [--dpi N] [--platform pocketpc|smartphone]
// [--script S] [--shot OUT.png] [--budget BYTES] [--browse-root DIR]: the viewer in a desktop
// window, or headless on a virtual clock. With --shot the screen is written to OUT.png once
// the start's open is done and nothing is left to run or paint, and the program ends. A start while another runs
// hands FILE over to it and ends. Start-up failures end with exit code 1 and one line on
// standard error.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/app_resources.h"
#include "app/platform_type.h"
#include "app/document_viewer_entries.h"
#include "platform/fonts/font_service.h"
#include "platform/services.h"
#include "platform/ui/backends/headless_backend.h"
#include "platform/ui/png_writer.h"
#include "platform/ui/registry.h"
#include "platform/ui/shell/shell.h"
#include "platform/ui/system_language.h"
#include "platform/ui/utf8_decode.h"
#include "platform/ui/window_system.h"
#ifdef SCRYVA_HAVE_SDL
#include "platform/ui/backends/sdl/sdl_backend.h"
#endif

namespace scryva::app {
namespace {

constexpr char kUsage[] =
    "usage: orvex-scryva [FILE] [--headless] [--screen WxH] [--dpi N] "
    "[--platform pocketpc|smartphone] [--script S] [--shot OUT.png] [--budget BYTES] "
    "[--browse-root DIR]";

struct ProgramOptions {
  std::optional<std::string> file;
  bool headless = false;
  int32_t width = 240;
  int32_t height = 320;
  int32_t dpi = 96;
  std::optional<std::string> script;
  std::optional<std::string> shot;
  std::optional<uint64_t> budget;
  // The folder the file browser's root stands for ("/" without).
  std::optional<std::string> browse_root;
  std::vector<std::string> arguments;
};

std::optional<uint64_t> Number(const std::string& text, uint64_t largest) {
  if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const uint64_t value = std::stoull(text);
  if (value > largest) return std::nullopt;
  return value;
}

bool ParseOptions(int argc, char** argv, ProgramOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    options.arguments.push_back(a);
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      options.arguments.push_back(argv[i + 1]);
      return std::string(argv[++i]);
    };
    if (a == "--headless") {
      options.headless = true;
    } else if (a == "--screen") {
      const auto v = value();
      const size_t x = v ? v->find('x') : std::string::npos;
      const auto w = x != std::string::npos ? Number(v->substr(0, x), 8192) : std::nullopt;
      const auto h = x != std::string::npos ? Number(v->substr(x + 1), 8192) : std::nullopt;
      if (!w || !h || *w < 16 || *h < 16) {
        error = "--screen needs WxH, each 16 to 8192";
        return false;
      }
      options.width = static_cast<int32_t>(*w);
      options.height = static_cast<int32_t>(*h);
    } else if (a == "--dpi") {
      const auto v = value();
      const auto n = v ? Number(*v, 960) : std::nullopt;
      if (!n || *n < 48) {
        error = "--dpi needs a number from 48 to 960";
        return false;
      }
      options.dpi = static_cast<int32_t>(*n);
    } else if (a == "--platform") {
      if (!value()) {
        error = "--platform needs pocketpc or smartphone";
        return false;
      }
    } else if (a == "--browse-root") {
      const auto v = value();
      if (!v || v->empty() || (*v)[0] != '/') {
        error = "--browse-root needs an absolute folder";
        return false;
      }
      options.browse_root = *v;
    } else if (a == "--script" || a == "--shot") {
      const auto v = value();
      if (!v || v->empty()) {
        error = a + " needs a file";
        return false;
      }
      (a == "--script" ? options.script : options.shot) = *v;
    } else if (a == "--budget") {
      const auto v = value();
      const auto n = v ? Number(*v, uint64_t{1} << 48) : std::nullopt;
      if (!n) {
        error = "--budget needs a number of bytes";
        return false;
      }
      options.budget = *n;
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return false;
    } else {
      options.file = a;  // the last operand counts
    }
  }
  return true;
}

std::u16string Utf16(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto next = ui::AppendUtf8Sequence(text, i, out);  // the bytes it took
    if (!next) {
      out.push_back(u'\uFFFD');
      ++i;
    } else {
      i += *next;
    }
  }
  return out;
}

// The hand-over text: the file made absolute and quoted, so that blanks stay in it.
std::u16string CommandLine(const ProgramOptions& options) {
  if (!options.file) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(*options.file, error);
  return u"\"" + Utf16(error ? *options.file : absolute.string()) + u"\"";
}

std::u16string HelpDir(const char* program) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
  const std::filesystem::path base = error ? std::filesystem::path(program).parent_path()
                                           : self.parent_path();
  return Utf16((base / "help").string());
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "orvex-scryva: %s\n", why.c_str());
  return 1;
}

int Run(int argc, char** argv) {
  ProgramOptions options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) return Fail(error + " (" + kUsage + ")");
  std::optional<std::string> script_text;
  if (options.script) {
    script_text = ui::ReadWholeFile(*options.script);
    if (!script_text) return Fail("cannot read the script " + *options.script);
  }

  platform::FontService fonts;
  ui::ResourceTable resources;
  AddAppResources(resources);
  const std::u16string platform_name = PlatformNameFromArguments(options.arguments);

  ui::HeadlessWorld world;
  std::unique_ptr<ui::HeadlessBackend> headless;
  ui::Backend* backend = nullptr;
#ifdef SCRYVA_HAVE_SDL
  std::unique_ptr<ui::SdlBackend> desktop;
#endif
  if (options.headless) {
    ui::HeadlessOptions headless_options;
    headless_options.screen = {options.width, options.height, options.dpi, 32};
    if (options.shot) {
      const std::filesystem::path dir = std::filesystem::path(*options.shot).parent_path();
      headless_options.screens_dir = dir.empty() ? "." : dir.string();
    }
    headless_options.on_stuck = [](std::string_view) {};
    headless_options.platform_name = platform_name;
    headless_options.ui_language = ui::SystemUiLanguage();
    headless = std::make_unique<ui::HeadlessBackend>(world, headless_options);
    if (script_text && !headless->AddScript(*script_text))
      return Fail("the script " + *options.script + " has a line that is not understood");
    backend = headless.get();
  } else {
#ifdef SCRYVA_HAVE_SDL
    if (script_text) return Fail("--script needs --headless");
    ui::SdlOptions sdl_options;
    sdl_options.width = options.width;
    sdl_options.height = options.height;
    sdl_options.dpi = options.dpi;
    sdl_options.platform_name = platform_name;
    sdl_options.settings_path = ui::SettingsFilePath();
    desktop = ui::SdlBackend::Create(sdl_options, error);
    if (!desktop) return Fail("no desktop window (" + error + "); --headless runs without one");
    backend = desktop.get();
#else
    return Fail("built without SDL2: only --headless runs");
#endif
  }

  ui::WindowSystem system(*backend, fonts.HasFaces() ? &fonts : nullptr, 1);
  if (headless) world.Register(system);
  ui::Registry registry(backend);
  if (const std::optional<std::string> saved = backend->LoadSettings()) registry.Load(*saved);
  ui::Shell shell(system, resources);
  DocumentViewerEntries viewer;

  bool shot_written = false;
  std::function<bool(ui::WindowSystem&)> shot_hook;
  if (options.shot) {
    shot_hook = [&](ui::WindowSystem& s) {
      ShellState* state = StateOf(s);
      if (shot_written || state == nullptr || state->context == nullptr ||
          !state->viewer.StartSettled(*state->context))
        return false;
      shot_written = ui::WritePng(s.Screen(), *options.shot);
      s.PostQuitMessage(0);
      return true;
    };
  }
  if (headless) headless->SetIdleHook(shot_hook);
#ifdef SCRYVA_HAVE_SDL
  if (desktop) desktop->SetIdleHook(shot_hook);
#endif

  platform::SystemServices services;
  AppStart start(system, shell, resources, registry, viewer, services.Get());
  start.command_line = CommandLine(options);
  start.budget = options.budget;
  start.help_dir = HelpDir(argv[0]);
  if (options.browse_root) start.browser_root = Utf16(*options.browse_root);
  const AppOutcome outcome = AppMain(start);
  if (headless) world.Unregister(system);
  if (!outcome.error.empty()) return Fail(outcome.error);
  if (outcome.handed_over) return 0;
  if (options.shot && !shot_written) return Fail("the screen could not be written to " + *options.shot);
  return outcome.exit_code;
}

}  // namespace
}  // namespace scryva::app

int main(int argc, char** argv) { return scryva::app::Run(argc, argv); }
