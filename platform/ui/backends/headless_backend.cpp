#include "platform/ui/backends/headless_backend.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/png_writer.h"
#include "platform/ui/window_system.h"

namespace scryva::ui {
namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::optional<int32_t> Number(std::string_view word) {
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    word.remove_prefix(2);
    base = 16;
  }
  int32_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::optional<uint32_t> KeyByName(std::string_view word) {
  static constexpr struct {
    std::string_view name;
    uint32_t key;
  } kKeys[] = {
      {"up", VK_UP},         {"down", VK_DOWN},     {"left", VK_LEFT},  {"right", VK_RIGHT},
      {"prior", VK_PRIOR},   {"next", VK_NEXT},     {"home", VK_HOME},  {"end", VK_END},
      {"return", VK_RETURN}, {"escape", VK_ESCAPE}, {"back", VK_TBACK}, {"f1", VK_F1},
      {"f2", VK_F2},         {"star", VK_F8},       {"pound", VK_F9},   {"space", VK_SPACE}};
  for (const auto& k : kKeys) {
    if (k.name == word) return k.key;
  }
  if (word.size() == 1 &&
      ((word[0] >= '0' && word[0] <= '9') || (word[0] >= 'A' && word[0] <= 'Z'))) {
    return static_cast<uint32_t>(word[0]);
  }
  const std::optional<int32_t> n = Number(word);
  if (n && *n > 0 && *n < 256) return static_cast<uint32_t>(*n);
  return std::nullopt;
}

// UTF-8 to UTF-16; invalid bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    uint32_t cp = 0xFFFD;
    size_t length = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < text.size()) {
      cp = (b & 0x1Fu) << 6 | (static_cast<uint8_t>(text[i + 1]) & 0x3Fu);
      length = 2;
    } else if ((b & 0xF0) == 0xE0 && i + 2 < text.size()) {
      cp = (b & 0x0Fu) << 12 | (static_cast<uint8_t>(text[i + 1]) & 0x3Fu) << 6 |
           (static_cast<uint8_t>(text[i + 2]) & 0x3Fu);
      length = 3;
    } else if ((b & 0xF8) == 0xF0 && i + 3 < text.size()) {
      cp = (b & 0x07u) << 18 | (static_cast<uint8_t>(text[i + 1]) & 0x3Fu) << 12 |
           (static_cast<uint8_t>(text[i + 2]) & 0x3Fu) << 6 |
           (static_cast<uint8_t>(text[i + 3]) & 0x3Fu);
      length = 4;
    }
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp));
    }
    i += length;
  }
  return out;
}

}  // namespace

std::optional<ScriptStep> ParseScriptLine(std::string_view line) {
  const std::vector<std::string_view> w = Words(line);
  if (w.empty()) return std::nullopt;
  ScriptStep step;
  const auto numbers = [&](size_t count) -> std::optional<std::vector<int32_t>> {
    if (w.size() != count + 1) return std::nullopt;
    std::vector<int32_t> values;
    for (size_t i = 1; i <= count; ++i) {
      const std::optional<int32_t> n = Number(w[i]);
      if (!n) return std::nullopt;
      values.push_back(*n);
    }
    return values;
  };
  if (w[0] == "tap") {
    const auto n = numbers(2);
    if (!n) return std::nullopt;
    step.kind = ScriptStep::Kind::kTap;
    step.from = {(*n)[0], (*n)[1]};
  } else if (w[0] == "drag") {
    const auto n = numbers(4);
    if (!n) return std::nullopt;
    step.kind = ScriptStep::Kind::kDrag;
    step.from = {(*n)[0], (*n)[1]};
    step.to = {(*n)[2], (*n)[3]};
  } else if (w[0] == "key") {
    if (w.size() != 2 && !(w.size() == 4 && w[2] == "repeat")) return std::nullopt;
    const std::optional<uint32_t> key = KeyByName(w[1]);
    if (!key) return std::nullopt;
    step.kind = ScriptStep::Kind::kKey;
    step.key = *key;
    if (w.size() == 4) {
      const std::optional<int32_t> n = Number(w[3]);
      if (!n || *n < 1 || *n > 1000) return std::nullopt;
      step.repeat = *n;
    }
  } else if (w[0] == "type") {
    const size_t at = line.find("type") + 4;
    std::string_view rest = line.substr(std::min(at + 1, line.size()));
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.remove_suffix(1);
    step.kind = ScriptStep::Kind::kType;
    step.text = Utf8ToUtf16(rest);
  } else if (w[0] == "resize") {
    const auto n = numbers(2);
    if (!n || (*n)[0] <= 0 || (*n)[1] <= 0) return std::nullopt;
    step.kind = ScriptStep::Kind::kResize;
    step.to = {(*n)[0], (*n)[1]};
  } else if (w[0] == "wheel" && (w.size() == 4 || w.size() == 5)) {
    // wheel X Y NOTCHES [ctrl|shift]: away from the user positive.
    const std::optional<int32_t> x = Number(w[1]), y = Number(w[2]), notches = Number(w[3]);
    if (!x || !y || !notches || *notches == 0 || std::abs(*notches) > 100) return std::nullopt;
    step.key = 0;
    if (w.size() == 5) {
      if (w[4] != "ctrl" && w[4] != "shift") return std::nullopt;
      step.key = static_cast<uint32_t>(w[4] == "ctrl" ? MK_CONTROL : MK_SHIFT);
    }
    step.kind = ScriptStep::Kind::kWheel;
    step.from = {*x, *y};
    step.repeat = *notches;
  } else if (w[0] == "leave" && w.size() == 1) {
    step.kind = ScriptStep::Kind::kLeave;
  } else if (w[0] == "return" && w.size() == 1) {
    step.kind = ScriptStep::Kind::kReturn;
  } else if (w[0] == "panel" && w.size() == 1) {
    step.kind = ScriptStep::Kind::kPanel;
  } else if (w[0] == "help" && w.size() == 1) {
    step.kind = ScriptStep::Kind::kHelp;
  } else if (w[0] == "shot" && w.size() == 2) {
    // Names become file names: letters, digits, '-' and '_' only.
    for (const char c : w[1]) {
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_')) {
        return std::nullopt;
      }
    }
    step.kind = ScriptStep::Kind::kShot;
    step.name = std::string(w[1]);
  } else if (w[0] == "wait") {
    const auto n = numbers(1);
    if (!n || (*n)[0] < 0) return std::nullopt;
    step.kind = ScriptStep::Kind::kWait;
    step.delay_ms = static_cast<uint32_t>((*n)[0]);
  } else {
    return std::nullopt;
  }
  return step;
}

HeadlessBackend::HeadlessBackend(HeadlessWorld& world, HeadlessOptions options)
    : world_(world), options_(std::move(options)) {}

std::optional<std::vector<ScriptStep>> ParseScript(std::string_view text) {
  std::vector<ScriptStep> steps;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (Words(line).empty() || line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    if (line[line.find_first_not_of(" \t")] == '#') continue;
    std::optional<ScriptStep> step = ParseScriptLine(line);
    if (!step) return std::nullopt;
    steps.push_back(std::move(*step));
  }
  return steps;
}

bool HeadlessBackend::AddScript(std::string_view text) {
  std::optional<std::vector<ScriptStep>> steps = ParseScript(text);
  if (!steps) return false;
  for (ScriptStep& s : *steps) script_.push_back(std::move(s));
  return true;
}

void HeadlessBackend::PumpDueInput(WindowSystem& system) {
  (void)system;
}

bool HeadlessBackend::WaitForWork(WindowSystem& system, std::optional<uint64_t> next_timer_ms,
                                  std::string_view loop) {
  if (!script_.empty()) {
    const uint64_t step_due = last_step_ms_ + script_.front().delay_ms;
    // A timer that falls due before the step runs first.
    if (next_timer_ms && *next_timer_ms<step_due&& * next_timer_ms> now_ms_) {
      now_ms_ = *next_timer_ms;
      return true;
    }
    if (next_timer_ms && *next_timer_ms <= now_ms_) return true;  // due now: the loop takes it
    now_ms_ = std::max(now_ms_, step_due);
    ScriptStep step = std::move(script_.front());
    script_.pop_front();
    last_step_ms_ = now_ms_;
    Deliver(system, step);
    return true;
  }
  if (idle_hook_ && idle_hook_(system)) return true;
  if (next_timer_ms) {
    now_ms_ = std::max(now_ms_, *next_timer_ms);
    return true;
  }
  if (options_.on_stuck) {
    options_.on_stuck(loop);
  } else {
    std::fprintf(stderr, "headless: %.*s waits for input that no script gives\n",
                 static_cast<int>(loop.size()), loop.data());
  }
  return false;
}

bool DeliverInputStep(WindowSystem& system, const ScriptStep& step) {
  using Kind = ScriptStep::Kind;
  switch (step.kind) {
    case Kind::kTap:
      system.InjectPen(WindowSystem::PenAction::kDown, step.from);
      system.InjectPen(WindowSystem::PenAction::kUp, step.from);
      return true;
    case Kind::kDrag: {
      system.InjectPen(WindowSystem::PenAction::kDown, step.from);
      constexpr int kMoves = 4;
      for (int i = 1; i <= kMoves; ++i) {
        const Point p{step.from.x + (step.to.x - step.from.x) * i / kMoves,
                      step.from.y + (step.to.y - step.from.y) * i / kMoves};
        system.InjectPen(WindowSystem::PenAction::kMove, p);
      }
      system.InjectPen(WindowSystem::PenAction::kUp, step.to);
      return true;
    }
    case Kind::kKey:
      // Every press queues at once, as a key held while the program is busy does; the
      // release follows them, so the key is already up when the repeats are handled.
      for (int i = 0; i < step.repeat; ++i) system.InjectKey(step.key, true, i > 0);
      system.InjectKey(step.key, false, false);
      return true;
    case Kind::kType:
      for (const char16_t c : step.text) system.InjectChar(c);
      return true;
    case Kind::kWheel:
      system.InjectWheel(step.from, step.repeat * WHEEL_DELTA, step.key);
      return true;
    case Kind::kLeave:
      system.InjectLeave();
      return true;
    case Kind::kReturn:
      system.InjectReturn();
      return true;
    case Kind::kHelp:
      system.InjectHelp();
      return true;
    case Kind::kWait:
      return true;
    default:
      return false;
  }
}

void HeadlessBackend::Deliver(WindowSystem& system, ScriptStep& step) {
  using Kind = ScriptStep::Kind;
  if (DeliverInputStep(system, step)) return;
  switch (step.kind) {
    case Kind::kResize:
      options_.screen.width = step.to.x;
      options_.screen.height = step.to.y;
      system.ResizeScreen(step.to.x, step.to.y);
      system.InjectSettingChange(SETTINGCHANGE_RESET, 0);
      break;
    case Kind::kShot:
      TakeScreenshot(system, step.name);
      break;
    case Kind::kCall:
      if (step.call) step.call(system);
      break;
    case Kind::kPanel:
      if (ShellLink* shell = system.GetShell()) shell->ToggleInputPanel();
      break;
    default:
      break;
  }
}

bool HeadlessBackend::TakeScreenshot(WindowSystem& system, const std::string& name) {
  if (options_.screens_dir.empty()) return false;
  ::mkdir(options_.screens_dir.c_str(), 0755);
  const std::string path = options_.screens_dir + "/" + name + ".png";
  if (!WritePng(system.Screen(), path)) return false;
  shots_.push_back(path);
  return true;
}

void HeadlessBackend::Present(const Dib& screen, const Rect& area) {
  (void)screen;
  (void)area;
}

bool HeadlessBackend::SaveSettings(std::string_view text) {
  settings_ = std::string(text);
  return true;
}

void HeadlessWorld::Register(WindowSystem& system) {
  if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end())
    systems_.push_back(&system);
}

void HeadlessWorld::Unregister(WindowSystem& system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), &system), systems_.end());
}

uint64_t HeadlessWorld::CreateNamedMutex(std::u16string_view name, bool& already_existed) {
  std::u16string key(name);
  int& count = mutexes_[key];
  already_existed = count > 0;
  ++count;
  const uint64_t token = next_token_++;
  mutex_tokens_[token] = key;
  return token;
}

void HeadlessWorld::ReleaseMutex(uint64_t token) {
  const auto it = mutex_tokens_.find(token);
  if (it == mutex_tokens_.end()) return;
  if (--mutexes_[it->second] <= 0) mutexes_.erase(it->second);
  mutex_tokens_.erase(it);
}

Hwnd HeadlessWorld::FindRemoteWindow(const std::u16string* class_name, const std::u16string* title,
                                     const WindowSystem& asking) {
  for (WindowSystem* system : systems_) {
    if (system == &asking) continue;
    for (const WindowInfo& info : system->WindowTree()) {
      if (info.depth != 0) continue;
      if (class_name && info.class_name != *class_name) continue;
      if (title && info.text != *title) continue;
      return info.hwnd;
    }
  }
  return {};
}

bool HeadlessWorld::SendRemoteCopyData(Hwnd target, Hwnd sender, const CopyDataStruct& data,
                                       intptr_t& result) {
  result = 0;
  for (WindowSystem* system : systems_) {
    if (system->SystemNumber() != SlotHandleSystem(target.value)) continue;
    if (!system->IsWindow(target)) return false;
    // The receiver gets its own copy of the bytes, as a message between programs does.
    std::vector<uint8_t> copy(data.cbData);
    if (data.cbData > 0 && data.lpData) {
      std::copy_n(static_cast<const uint8_t*>(data.lpData), data.cbData, copy.begin());
    }
    CopyDataStruct delivered{data.dwData, data.cbData, data.lpData ? copy.data() : nullptr};
    result = system->SendMessage(target, WM_COPYDATA, static_cast<uintptr_t>(sender.value),
                                 reinterpret_cast<intptr_t>(&delivered));
    return true;
  }
  return false;
}

bool HeadlessWorld::SetRemoteForeground(Hwnd target) {
  for (WindowSystem* system : systems_) {
    if (system->SystemNumber() == SlotHandleSystem(target.value) && system->IsWindow(target)) {
      foreground_.push_back(target);
      system->SetForegroundWindow(target);
      return true;
    }
  }
  return false;
}

bool HeadlessWorld::Launch(std::string_view program, std::u16string_view arguments) {
  launches_.push_back({std::string(program), std::u16string(arguments)});
  return true;
}

}  // namespace scryva::ui
