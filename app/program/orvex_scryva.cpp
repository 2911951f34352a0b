// orvex-scryva [OPTIONS] [FILE]: the viewer in a desktop window, or headless on a virtual
// clock. With --shot the screen is written to OUT.png once the start's open is done and
// nothing is left to run or paint, and the program ends; a password prompt that the script
// leaves unanswered is cancelled then. An exit the user asks for before that ends the run too,
// with the screen written as the exit left it. A start while another runs hands FILE over to
// it and ends. Exit codes: 0 done, 1 a start-up failure or, with --shot, a FILE that did not
// open, 2 options that are not understood (with the usage). With --shot, a file that did not
// open is named on standard error with the reason, whichever open it was; one that the user
// opened later, while FILE stays shown, does not fail the run.
#include <sys/stat.h>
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
#include "app/app_viewer_host.h"
#include "app/document_viewer_entries.h"
#include "app/file_browser_dialog.h"
#include "app/host_string.h"
#include "app/memory_budget.h"
#include "app/platform_type.h"
#include "platform/file.h"
#include "platform/fonts/font_service.h"
#include "platform/physical_memory.h"
#include "platform/services.h"
#include "platform/ui/backends/desktop/desktop_window_size.h"
#include "platform/ui/backends/headless_backend.h"
#include "platform/ui/png_writer.h"
#include "platform/ui/registry.h"
#include "platform/ui/shell/shell.h"
#include "platform/ui/system_language.h"
#include "platform/ui/utf8_decode.h"
#include "platform/ui/window_system.h"
#include "viewer/host/dialog_interface.h"
#include "viewer/session/open_failure.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#ifdef SCRYVA_HAVE_SDL
#include "platform/ui/backends/sdl/sdl_backend.h"
#endif

#ifdef SCRYVA_HAVE_SDL
namespace scryva {
// The window's icon (tools/data/make_logo.py): 32 rows of 32 RGBA pixels.
extern const uint8_t kWindowIconRgba[];
extern const size_t kWindowIconRgbaSize;
inline constexpr int32_t kWindowIconSize = 32;
}  // namespace scryva
#endif

namespace scryva::app {
namespace {

constexpr char kUsage[] =
    "usage: orvex-scryva [OPTIONS] [FILE]\n"
    "  --help                 this text\n"
    "  --version              the program's version\n"
    "  --fullscreen           start with the window filling the display\n"
    "  --screen WxH           the window's size (on the desktop 3:4, 85% of the display's\n"
    "                         usable height; 240x320 headless or with --platform)\n"
    "  --dpi N                dots per inch (the display's)\n"
    "  --platform pocketpc|smartphone\n"
    "  --browse-root DIR      the folder the file browser starts from (/)\n"
    "  --budget BYTES         the viewer's memory budget (the handheld's with --platform,\n"
    "                         on the desktop an eighth of the memory)\n"
    "  --headless             run without a window, on a virtual clock\n"
    "  --keyboard             headless with a desktop's keyboard: no on-screen input panel,\n"
    "                         characters only as typed text (a script's \"type\")\n"
    "  --script S             headless input, one step a line\n"
    "  --shot OUT.png         write the screen once the file is shown, then end\n";

struct ProgramOptions {
  std::optional<std::string> file;
  bool headless = false;
  bool keyboard = false;
  // --screen's size; none: the handheld's 240 x 320 headless and with --platform, a size
  // fit for reading on the desktop.
  std::optional<ui::WindowSize> screen;
  bool platform_given = false;
  std::optional<int32_t> dpi;
  bool fullscreen = false;
  bool help = false;
  bool version = false;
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
    } else if (a == "--keyboard") {
      options.keyboard = true;
    } else if (a == "--fullscreen") {
      options.fullscreen = true;
    } else if (a == "--help") {
      options.help = true;
    } else if (a == "--version") {
      options.version = true;
    } else if (a == "--screen") {
      const auto v = value();
      const size_t x = v ? v->find('x') : std::string::npos;
      // A side that is missing or no number is 0, below the smallest.
      const uint64_t w = x != std::string::npos ? Number(v->substr(0, x), 8192).value_or(0) : 0;
      const uint64_t h = x != std::string::npos ? Number(v->substr(x + 1), 8192).value_or(0) : 0;
      if (w < 16 || h < 16) {
        error = "--screen needs WxH, each 16 to 8192";
        return false;
      }
      options.screen = ui::WindowSize{static_cast<int32_t>(w), static_cast<int32_t>(h)};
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
      options.platform_given = true;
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

std::string Utf8(std::u16string_view text) {
  std::vector<char> bytes(text.size() * 3 + 1);
  if (!platform::Utf16PathToUtf8(text, bytes.data(), bytes.size())) return "?";
  return bytes.data();
}

// The file as the viewer is given it: made absolute.
std::string AbsolutePath(const std::string& file) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(file, error);
  return error ? file : absolute.string();
}

// The hand-over text: the file made absolute and quoted, so that blanks stay in it. A path
// with a quote of its own cannot be written so; it is left out (`unquotable` tells).
std::u16string CommandLine(const ProgramOptions& options, bool& unquotable) {
  unquotable = false;
  if (!options.file) return {};
  const std::string path = AbsolutePath(*options.file);
  if (path.find('"') != std::string::npos) {
    unquotable = true;
    return {};
  }
  return u"\"" + Utf16(path) + u"\"";
}

// The help folder beside the program (the build tree), else in the installed data folder
// (PREFIX/bin/orvex-scryva, PREFIX/share/orvex-scryva/help).
std::u16string HelpDir(const char* program) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
  const std::filesystem::path base = error ? std::filesystem::path(program).parent_path()
                                           : self.parent_path();
  std::filesystem::path help = base / "help";
  const std::filesystem::path installed = base.parent_path() / "share" / "orvex-scryva" / "help";
  if (!std::filesystem::is_directory(help, error) && std::filesystem::is_directory(installed, error))
    help = installed;
  return Utf16(help.string());
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "orvex-scryva: %s\n", why.c_str());
  return 1;
}

int PrintVersion() {
  HostString about;
  BuildAboutText(about);
  std::vector<char> bytes(static_cast<size_t>(about.Length()) * 3 + 1);
  if (!platform::Utf16PathToUtf8({about.Characters(), static_cast<size_t>(about.Length())},
                                 bytes.data(), bytes.size()))
    return Fail("the version cannot be told");
  std::string text = bytes.data();
  for (size_t at; (at = text.find('\r')) != std::string::npos;) text.erase(at, 1);
  std::printf("%s\n", text.c_str());
  return 0;
}

// Why FILE cannot be shown, or nothing when it looks fine. The viewer still starts and tells
// the user in its own words; this line is for whoever started it from a terminal.
std::optional<std::string> FileProblem(const std::string& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::string("cannot find ") + file;
  if (!S_ISREG(info.st_mode)) return file + " is not a regular file";
  if (::access(file.c_str(), R_OK) != 0) return "cannot read " + file;
  std::u16string ignored;
  for (size_t i = 0; i < file.size();) {
    const auto taken = ui::AppendUtf8Sequence(file, i, ignored);
    if (!taken) return "the name " + file + " is not UTF-8";
    i += *taken;
  }
  return std::nullopt;
}

int Run(int argc, char** argv) {
  ProgramOptions options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "orvex-scryva: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.version) return PrintVersion();
  // With a shot the run ends with the open's outcome, in one line of its own.
  if (options.file && !options.shot) {
    if (const std::optional<std::string> problem = FileProblem(*options.file))
      std::fprintf(stderr, "orvex-scryva: %s\n", problem->c_str());
  }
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
    const ui::WindowSize size = options.screen.value_or(ui::kHandheldScreen);
    headless_options.screen = {size.width, size.height, options.dpi.value_or(96), 32};
    if (options.shot) {
      const std::filesystem::path dir = std::filesystem::path(*options.shot).parent_path();
      headless_options.screens_dir = dir.empty() ? "." : dir.string();
    }
    headless_options.on_stuck = [](std::string_view) {};
    headless_options.platform_name = platform_name;
    headless_options.ui_language = ui::SystemUiLanguage();
    headless_options.input_panel = !options.keyboard;
    // A desktop keyboard's characters come as text: a script types them with "type".
    headless_options.makes_characters = options.keyboard;
    headless = std::make_unique<ui::HeadlessBackend>(world, headless_options);
    if (script_text && !headless->AddScript(*script_text))
      return Fail("the script " + *options.script + " has a line that is not understood");
    backend = headless.get();
  } else {
#ifdef SCRYVA_HAVE_SDL
    ui::SdlOptions sdl_options;
    // A named handheld type shows the handheld's own screen, unscaled.
    const ui::WindowSize size = options.screen.value_or(ui::kHandheldScreen);
    sdl_options.width = size.width;
    sdl_options.height = size.height;
    sdl_options.fit_display = !options.screen && !options.platform_given;
    sdl_options.dpi = options.dpi;
    sdl_options.fullscreen = options.fullscreen;
    sdl_options.platform_name = platform_name;
    sdl_options.settings_path = ui::SettingsFilePath();
    if (kWindowIconRgbaSize == size_t{kWindowIconSize} * kWindowIconSize * 4) {
      sdl_options.icon_rgba = kWindowIconRgba;
      sdl_options.icon_size = kWindowIconSize;
    }
    desktop = ui::SdlBackend::Create(sdl_options, error);
    // Said before this start takes the running program's part: a start that can show nothing
    // must neither run on unseen nor be the one that later starts hand their files to.
    if (!desktop)
      return Fail("no window can be opened (" + error +
                  "); run with --headless --shot OUT.png to work without one");
    if (script_text && !desktop->AddScript(*script_text))
      return Fail("the script " + *options.script + " has a line the desktop window cannot take");
    backend = desktop.get();
#else
    return Fail("built without SDL2: only --headless runs");
#endif
  }

  ui::WindowSystem system(*backend, fonts.HasFaces() ? &fonts : nullptr, 1);
  if (headless) world.Register(system);
  ui::Registry registry(backend);
  if (const std::optional<std::string> saved = backend->LoadSettings()) registry.Load(*saved);
#ifdef SCRYVA_HAVE_SDL
  // A first run on the desktop starts the file browser in the user's home.
  const char* home = std::getenv("HOME");
  if (desktop && home != nullptr && home[0] == '/' && ReadInitialBrowserPath(registry).empty())
    WriteInitialBrowserPath(registry, Utf16(home));
#endif
  ui::Shell shell(system, resources);
  DocumentViewerEntries viewer;

  bool shot_taken = false;
  bool shot_written = false;
  // What the opens came to when the screen was written: the last failure and its file, and
  // whether a document is shown.
  std::optional<OpenFailure> open_failure;
  std::u16string failed_path;
  bool document_shown = false;
  const auto take_shot = [&](ui::WindowSystem& s, const ViewerSession& session) {
    shot_taken = true;
    open_failure = session.open_failure;
    failed_path = session.last_open_path;
    document_shown = session.current_document.Get() != nullptr;
    shot_written = ui::WritePng(s.Screen(), *options.shot);
  };
  std::function<bool(ui::WindowSystem&)> shot_hook;
  if (options.shot) {
    shot_hook = [&](ui::WindowSystem& s) {
      ShellState* state = StateOf(s);
      size_t steps_left = headless ? headless->PendingSteps() : 0;
#ifdef SCRYVA_HAVE_SDL
      if (desktop) steps_left = desktop->PendingSteps();
#endif
      if (shot_written || steps_left > 0 || state == nullptr || state->context == nullptr)
        return false;
      ViewerSession& session = state->context->Session();
      // Nobody is left to type the password: the open ends as the user's Cancel ends it.
      if (session.prompting_password && session.running_dialog != nullptr &&
          session.running_dialog->CanCancel()) {
        return session.running_dialog->Cancel();
      }
      // The shot shows the screen after the whole script.
      if (!state->viewer.StartSettled(*state->context)) return false;
      take_shot(s, session);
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
  bool unquotable = false;
  start.command_line = CommandLine(options, unquotable);
  if (unquotable)
    std::fprintf(stderr, "orvex-scryva: %s has a double quote in its path, which the viewer "
                 "cannot take\n", options.file->c_str());
  // --budget sets the budget outright. A handheld (--platform) has the handheld's, which the
  // viewer's host takes from its screen, so that its runs meet the handheld's limits. The
  // desktop's follows the machine: a window fitted to the display is sized later, but the
  // machine's share is far above its three screens.
  start.budget = options.budget;
  if (!start.budget && !options.platform_given) {
    const ui::WindowSize budget_screen = options.screen.value_or(ui::kHandheldScreen);
    start.budget = DesktopMemoryBudget(platform::PhysicalMemoryBytes(),
                                       static_cast<uint64_t>(budget_screen.width),
                                       static_cast<uint64_t>(budget_screen.height));
  }
  start.help_dir = HelpDir(argv[0]);
  if (options.browse_root) start.browser_root = Utf16(*options.browse_root);
  start.full_screen = options.fullscreen;
  if (options.shot) {
    // The user's Exit ended the loop before the run fell idle: the screen is written as the
    // exit left it. A loop that ended because nothing could come has no screen to give.
    start.on_loop_ended = [&](ShellState& state) {
      if (!shot_taken && state.system.StuckLoop().empty() && state.context != nullptr)
        take_shot(state.system, state.context->Session());
    };
  }
  const AppOutcome outcome = AppMain(start);
  if (headless) world.Unregister(system);
  if (!outcome.error.empty()) return Fail(outcome.error);
  // The running viewer was brought forward but could not be given the file.
  if (outcome.handed_over) return unquotable ? 1 : 0;
  if (options.shot && !shot_written) return Fail("the screen could not be written to " + *options.shot);
  if (open_failure) {
    // FILE keeps the name it was given by, as the viewer was handed it.
    const bool start_file = options.file && failed_path == Utf16(AbsolutePath(*options.file));
    const std::string name = start_file ? *options.file : Utf8(failed_path);
    const std::string why = "cannot open " + name + ": " + OpenFailureText(*open_failure);
    // Nothing shown: FILE did not open. Otherwise a later file failed and FILE stays.
    if (options.file && !document_shown) return Fail(why);
    std::fprintf(stderr, "orvex-scryva: %s\n", why.c_str());
  }
  return outcome.exit_code;
}

}  // namespace
}  // namespace scryva::app

int main(int argc, char** argv) { return scryva::app::Run(argc, argv); }
