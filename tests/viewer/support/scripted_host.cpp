#include "tests/viewer/support/scripted_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "document/outline_tree_recorder.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "tests/support/png_image.h"
#include "tests/viewer/support/scripted_dialogs.h"

namespace scryva::testing {
namespace {

std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) {
    out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  }
  return out;
}

std::string RectText(const IntRect& r) {
  return std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) + "," +
         std::to_string(r.y1);
}

// Window framebuffers stay small whatever rectangle a test sets.
constexpr int32_t kLargestFramebufferSide = 4096;

}  // namespace

// --- ScriptedBitmap

ScriptedBitmap::ScriptedBitmap(ScriptedHost& host, int32_t format, int32_t width, int32_t height,
                               bool can_scroll)
    : host_(host),
      memory_(format, std::max(width, 1), std::max(height, 1)),
      can_scroll_(can_scroll) {
  pixels_ = *memory_.Pixels();
  pixels_.width = width;
  pixels_.height = height;
}

void ScriptedBitmap::StretchFrom(const OffscreenBitmap& source, const IntRect& source_rect,
                                 const IntRect& destination_rect) {
  host_.Enter("Bitmap.StretchFrom " + RectText(source_rect) + " " + RectText(destination_rect));
  memory_.StretchFrom(source, source_rect, destination_rect);
}

void ScriptedBitmap::CopyFrom(const OffscreenBitmap& source, int32_t source_x, int32_t source_y,
                              const IntRect& destination_rect) {
  host_.Enter("Bitmap.CopyFrom");
  memory_.CopyFrom(source, source_x, source_y, destination_rect);
}

void ScriptedBitmap::FillRect(const IntRect& rect, RgbColor color) {
  host_.Enter("Bitmap.FillRect " + RectText(rect));
  memory_.FillRect(rect, color);
}

void ScriptedBitmap::Scroll(int32_t dx, int32_t dy) {
  host_.Enter("Bitmap.Scroll " + std::to_string(dx) + "," + std::to_string(dy));
  if (!can_scroll_) {
    ADD_FAILURE() << "Scroll of a bitmap that cannot scroll";
    return;
  }
  // Through a copy: every pixel that some moved pixel covers takes it, the rest stay.
  MemoryBitmap before(pixels_.format, pixels_.width, pixels_.height);
  before.CopyFrom(memory_, 0, 0, {0, 0, pixels_.width, pixels_.height});
  memory_.CopyFrom(before, 0, 0,
                   {dx, dy, static_cast<int32_t>(int64_t{pixels_.width} + dx),
                    static_cast<int32_t>(int64_t{pixels_.height} + dy)});
}

// --- ScriptedDrawingTarget

void ScriptedDrawingTarget::Copy(const OffscreenBitmap& bitmap, int32_t source_x,
                                 int32_t source_y, const IntRect& destination) {
  window_.Host().Enter("Target.Copy " + std::to_string(source_x) + "," +
                       std::to_string(source_y) + " " + RectText(destination));
  window_.Framebuffer().CopyFrom(bitmap, source_x, source_y, destination);
}

void ScriptedDrawingTarget::StretchCopy(const OffscreenBitmap& bitmap, int32_t source_left,
                                        int32_t source_top, int32_t source_right,
                                        int32_t source_bottom, int32_t destination_left,
                                        int32_t destination_top, int32_t destination_right,
                                        int32_t destination_bottom) {
  window_.Host().Enter("Target.StretchCopy " +
                       RectText({source_left, source_top, source_right, source_bottom}) + " " +
                       RectText({destination_left, destination_top, destination_right,
                                 destination_bottom}));
  window_.Framebuffer().StretchFrom(
      bitmap, {source_left, source_top, source_right, source_bottom},
      {destination_left, destination_top, destination_right, destination_bottom});
}

void ScriptedDrawingTarget::FillRect(const IntRect& rect, RgbColor color) {
  window_.Host().Enter("Target.FillRect " + RectText(rect));
  window_.Framebuffer().FillRect(rect, color);
}

// --- ScriptedTreeHelper

void ScriptedTreeHelper::Clear() { host_.Enter("Tree.Clear"); }

void ScriptedTreeHelper::InsertItem(OutlineTreeItem* item, OutlineTreeItem*, OutlineTreeItem*,
                                    bool expanded) {
  host_.Enter(std::string("Tree.InsertItem ") + (expanded ? "1" : "0"));
  operations.push_back("insert " + OutlineTreeRecorder::TitleUtf8(item) +
                       (expanded ? " open" : " closed"));
}

void ScriptedTreeHelper::UpdateItem(OutlineTreeItem* item, OutlineTreeItem*, bool expanded) {
  host_.Enter(std::string("Tree.UpdateItem ") + (expanded ? "1" : "0"));
  operations.push_back("update " + OutlineTreeRecorder::TitleUtf8(item) +
                       (expanded ? " open" : " closed"));
}

// --- ScriptedWindow

ScriptedWindow::ScriptedWindow(ScriptedHost& host, std::string kind, ScriptedWindow* parent)
    : host_(host), kind_(std::move(kind)), parent_(parent) {
  framebuffer_ = std::make_unique<MemoryBitmap>(host.bitmap_format, 0, 0);
  if (kind_ == "tree") tree_ = std::make_unique<ScriptedTreeHelper>(host);
}

void ScriptedWindow::SetRect(const IntRect& r) {
  host_.Enter("SetRect " + kind_ + " " + RectText(r));
  rect = r;
  const int32_t width = std::clamp(r.x1 - r.x0, 0, kLargestFramebufferSide);
  const int32_t height = std::clamp(r.y1 - r.y0, 0, kLargestFramebufferSide);
  if (width != framebuffer_->Pixels()->width || height != framebuffer_->Pixels()->height) {
    framebuffer_ = std::make_unique<MemoryBitmap>(host_.bitmap_format, width, height);
  }
}

IntRect ScriptedWindow::GetRect() {
  host_.Enter("GetRect " + kind_);
  return rect;
}

void ScriptedWindow::Show(bool on) {
  host_.Enter("Show " + kind_);
  visible = on;
}

DrawingTarget* ScriptedWindow::AcquireDrawingTarget(int32_t kind) {
  host_.Enter("AcquireDrawingTarget " + kind_ + " " + std::to_string(kind));
  targets_.push_back(std::make_unique<ScriptedDrawingTarget>(*this, kind));
  ++targets_out;
  return targets_.back().get();
}

void ScriptedWindow::ReleaseDrawingTarget(DrawingTarget* target) {
  host_.Enter("ReleaseDrawingTarget " + kind_);
  if (target == nullptr) return;
  const auto found = std::find_if(targets_.begin(), targets_.end(),
                                  [&](const auto& held) { return held.get() == target; });
  if (found == targets_.end()) {
    ADD_FAILURE() << "release of a target that this window did not give";
    return;
  }
  targets_.erase(found);
  --targets_out;
}

void ScriptedWindow::SetText(const char16_t* value) {
  host_.Enter("SetText " + kind_ + " " + Narrow(value));
  text = value != nullptr ? value : u"";
  ++text_writes;
}

const char16_t* ScriptedWindow::GetText() {
  host_.Enter("GetText " + kind_);
  return text.c_str();
}

void ScriptedWindow::SelectAllText() { host_.Enter("SelectAllText " + kind_); }

void ScriptedWindow::SetScrollBars(const ScrollBarSettings& s) {
  host_.Enter("SetScrollBars " + kind_);
  scroll_bars = s;
}

int32_t ScriptedWindow::HorizontalScrollBarHeight() {
  host_.Enter("HorizontalScrollBarHeight " + kind_);
  return 9;
}

int32_t ScriptedWindow::VerticalScrollBarWidth() {
  host_.Enter("VerticalScrollBarWidth " + kind_);
  return 9;
}

void ScriptedWindow::Focus() { host_.Enter("Focus " + kind_); }

TreeViewHelper* ScriptedWindow::TreeHelper() {
  host_.Enter("TreeHelper " + kind_);
  return tree_.get();
}

void ScriptedWindow::SetFullScreen(bool on) {
  host_.Enter(std::string("SetFullScreen ") + kind_ + " " + (on ? "1" : "0"));
  full_screen = on;
}

// --- ScriptedHost

ScriptedHost::~ScriptedHost() = default;

void ScriptedHost::Enter(const std::string& operation) {
  log.push_back(operation);
  if (on_enter) on_enter(operation);
  if (ctx_ != nullptr && !ctx_->Scheduler().IsOnMainTask()) {
    ADD_FAILURE() << operation << " called off the main task";
  }
  if (operations_throw && operation.compare(0, throw_prefix.size(), throw_prefix) == 0) {
    if (ctx_ != nullptr) ThrowError(*ctx_, *operations_throw);
    throw EngineError(*operations_throw);
  }
}

DialogScript ScriptedHost::TakeScript(const std::string& kind) {
  if (script.empty()) {
    ADD_FAILURE() << kind << " ran with no answer scripted";
    DialogScript cancel;
    cancel.result = kDialogCancel;
    return cancel;
  }
  DialogScript next = std::move(script.front());
  script.pop_front();
  return next;
}

std::vector<std::string> ScriptedHost::LogLines(const std::string& prefix) const {
  std::vector<std::string> lines;
  for (const std::string& line : log) {
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

template <class T>
T* ScriptedHost::Keep(std::unique_ptr<T> object) {
  T* raw = object.get();
  if constexpr (std::is_base_of_v<DialogInterface, T>) {
    dialogs_.push_back(std::move(object));
  } else if constexpr (std::is_same_v<T, ScriptedWindow>) {
    windows_.push_back(std::move(object));
  } else if constexpr (std::is_same_v<T, ScriptedBitmap>) {
    bitmaps_.push_back(std::move(object));
  } else {
    timers_.push_back(std::move(object));
  }
  return raw;
}

void ScriptedHost::Forget(const void* object, const std::string& what) {
  const auto drop = [&](auto& list) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& held) {
      return static_cast<const void*>(held.get()) == object;
    });
    if (found == list.end()) return false;
    list.erase(found);
    return true;
  };
  if (object == nullptr) return;
  if (!drop(windows_) && !drop(bitmaps_) && !drop(dialogs_)) {
    ADD_FAILURE() << what << " of an object the host does not hold (destroyed twice?)";
  }
}

ScriptedWindow* ScriptedHost::Window(const HostWindow* window) const {
  for (const auto& held : windows_) {
    if (held.get() == window) return held.get();
  }
  return nullptr;
}

void ScriptedHost::ShowSplash(int32_t duration_ms, const char16_t* text) {
  Enter("ShowSplash " + std::to_string(duration_ms) + " " + Narrow(text));
}

void ScriptedHost::Quit() {
  Enter("Quit");
  quit = true;
}

// Name: the host's operations (CreateName, DestroyName); Interface: what they hand over.
#define SCRIPTED_DIALOG_FACTORY(Name, Interface, Type)                            \
  Interface* ScriptedHost::Create##Name() {                                       \
    Enter("Create" #Name);                                                        \
    if (factories_fail) return nullptr;                                           \
    return Keep(std::make_unique<Type>(*this));                                   \
  }                                                                               \
  void ScriptedHost::Destroy##Name(Interface* dialog) {                           \
    Enter("Destroy" #Name);                                                       \
    Forget(static_cast<DialogInterface*>(dialog), "Destroy" #Name);               \
  }

SCRIPTED_DIALOG_FACTORY(AboutDialog, AboutDialog, ScriptedAboutDialog)
SCRIPTED_DIALOG_FACTORY(FileBrowserDialog, FileBrowserDialog, ScriptedFileBrowserDialog)
SCRIPTED_DIALOG_FACTORY(FindDialog, FindDialog, ScriptedFindDialog)
SCRIPTED_DIALOG_FACTORY(GoToPageDialog, GoToPageDialog, ScriptedGoToPageDialog)
SCRIPTED_DIALOG_FACTORY(ZoomDialog, ZoomDialog, ScriptedZoomDialog)
SCRIPTED_DIALOG_FACTORY(PasswordDialog, PasswordDialog, ScriptedPasswordDialog)
SCRIPTED_DIALOG_FACTORY(PropertiesDialog, PropertiesDialog, ScriptedPropertiesDialog)
SCRIPTED_DIALOG_FACTORY(MessageBox, MessageBoxPrompt, ScriptedMessageBox)
#undef SCRIPTED_DIALOG_FACTORY

RecentFilesDialog* ScriptedHost::CreateRecentFilesDialog(bool large_layout) {
  Enter("CreateRecentFilesDialog");
  if (factories_fail) return nullptr;
  return Keep(std::make_unique<ScriptedRecentFilesDialog>(*this, large_layout));
}

void ScriptedHost::DestroyRecentFilesDialog(RecentFilesDialog* dialog) {
  Enter("DestroyRecentFilesDialog");
  Forget(static_cast<DialogInterface*>(dialog), "DestroyRecentFilesDialog");
}

HostWindow* ScriptedHost::MakeWindow(const std::string& kind, HostWindow* parent) {
  Enter("Create " + kind);
  if (factories_fail) return nullptr;
  return Keep(std::make_unique<ScriptedWindow>(*this, kind, Window(parent)));
}

HostWindow* ScriptedHost::CreateViewerWindow(HostWindow* parent, bool scroll_bars) {
  HostWindow* window =
      MakeWindow(parent == nullptr ? "main" : scroll_bars ? "document" : "child", parent);
  // Until the child-window layout places it, the document window fills the usable screen.
  if (ScriptedWindow* document = Window(window); document != nullptr && scroll_bars) {
    document->rect = {0, 0, usable_screen.x1 - usable_screen.x0,
                      usable_screen.y1 - usable_screen.y0};
  }
  return window;
}

void ScriptedHost::DestroyWindow(HostWindow* window) {
  ScriptedWindow* held = Window(window);
  Enter("DestroyWindow " + (held != nullptr ? held->Kind() : std::string("?")));
  Forget(window, "DestroyWindow");
}

HostWindow* ScriptedHost::CreateTreeWindow(HostWindow* parent) {
  return MakeWindow("tree", parent);
}

void ScriptedHost::DestroyTreeWindow(HostWindow* window) {
  Enter("DestroyTreeWindow");
  Forget(window, "DestroyTreeWindow");
}

void ScriptedHost::ApplyTitle() { Enter("ApplyTitle"); }

void ScriptedHost::SetTitle(const char16_t* text) {
  Enter("SetTitle " + Narrow(text));
  title = text != nullptr ? text : u"";
}

void ScriptedHost::SetMenuBar(const MenuNode* root, int32_t id) {
  Enter("SetMenuBar " + std::to_string(id));
  menu_root = root;
  menu_bar_id = id;
}

HostWindow* ScriptedHost::CreateButtonWindow(HostWindow* parent) {
  return MakeWindow("button", parent);
}

void ScriptedHost::DestroyButtonWindow(HostWindow* window) {
  Enter("DestroyButtonWindow");
  Forget(window, "DestroyButtonWindow");
}

HostWindow* ScriptedHost::CreateEditWindow(HostWindow* parent) {
  return MakeWindow("edit", parent);
}

void ScriptedHost::DestroyEditWindow(HostWindow* window) {
  Enter("DestroyEditWindow");
  Forget(window, "DestroyEditWindow");
}

OffscreenBitmap* ScriptedHost::CreateOffscreenBitmap(int32_t width, int32_t height) {
  Enter("CreateOffscreenBitmap " + std::to_string(width) + "x" + std::to_string(height));
  if (factories_fail) return nullptr;
  if (width > kLargestFramebufferSide || height > kLargestFramebufferSide) return nullptr;
  auto bitmap = std::make_unique<ScriptedBitmap>(*this, bitmap_format, width, height, can_scroll);
  if (fresh_bitmap_byte) {
    const BitmapPixels& pixels = *bitmap->Memory().Pixels();
    std::memset(pixels.rows, *fresh_bitmap_byte,
                static_cast<size_t>(pixels.stride) * static_cast<size_t>(pixels.height));
  }
  return Keep(std::move(bitmap));
}

void ScriptedHost::DestroyOffscreenBitmap(OffscreenBitmap* bitmap) {
  Enter("DestroyOffscreenBitmap");
  Forget(bitmap, "DestroyOffscreenBitmap");
}

HostTimer* ScriptedHost::CreateTimer(int32_t period_ms, void* user_data,
                                     HostTimerCallback callback) {
  Enter("CreateTimer " + std::to_string(period_ms));
  if (factories_fail) return nullptr;
  auto timer = std::make_unique<ScriptedTimer>();
  timer->period_ms = period_ms;
  timer->user_data = user_data;
  timer->callback = callback;
  timer->due = clock_.Now() + clock_.Frequency() * static_cast<uint64_t>(std::max(period_ms, 0)) /
                                  1000;
  return Keep(std::move(timer));
}

void ScriptedHost::DestroyTimer(HostTimer* timer) {
  Enter("DestroyTimer");
  for (const auto& held : timers_) {
    if (held.get() == timer) {
      if (!held->alive) ADD_FAILURE() << "timer destroyed twice";
      // Kept until the firing loop is done with it: a callback may destroy its own timer.
      held->alive = false;
      return;
    }
  }
  if (timer != nullptr) ADD_FAILURE() << "DestroyTimer of a timer the host does not hold";
}

int32_t ScriptedHost::LiveTimers() const {
  return static_cast<int32_t>(
      std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->alive; }));
}

const ScriptedTimer* ScriptedHost::TimerAt(int index) const {
  for (const auto& held : timers_) {
    if (held->alive && index-- == 0) return held.get();
  }
  return nullptr;
}

bool ScriptedHost::FireNextTimer() {
  ScriptedTimer* next = nullptr;
  for (const auto& held : timers_) {
    if (held->alive && (next == nullptr || held->due < next->due)) next = held.get();
  }
  if (next == nullptr) {
    ADD_FAILURE() << "waiting for a timer with none running";
    return false;
  }
  if (next->due > clock_.Now()) clock_.Set(next->due);
  polls_this_tick_ = 0;
  next->due = clock_.Now() +
              std::max<uint64_t>(clock_.Frequency() *
                                     static_cast<uint64_t>(std::max(next->period_ms, 0)) / 1000,
                                 1);
  next->callback(next->user_data);
  std::erase_if(timers_, [](const auto& held) { return !held->alive; });
  return true;
}

bool ScriptedHost::FireTimersUntil(const std::function<bool()>& done, int limit) {
  for (int fired = 0; !done(); ++fired) {
    if (fired == limit) {
      ADD_FAILURE() << "still waiting after " << limit << " timer ticks";
      return false;
    }
    if (!FireNextTimer()) return false;
  }
  return true;
}

IntRect ScriptedHost::GetUsableScreenRect() {
  Enter("GetUsableScreenRect");
  return usable_screen;
}

int32_t ScriptedHost::GetLanguageIndex() {
  Enter("GetLanguageIndex");
  return language;
}

bool ScriptedHost::IsInputPending() {
  Enter("IsInputPending");
  if (++polls_this_tick_ == kMaxPollsPerTick) {
    ADD_FAILURE() << "a time slice that never ends: its tasks neither block nor end";
  }
  return input_pending || polls_this_tick_ >= kMaxPollsPerTick;
}

void ScriptedHost::AddRecentFile(const char16_t* path) {
  Enter("AddRecentFile " + Narrow(path));
  // Newest first: appended, then turned to the front (an insert at the front makes g++ 12 at
  // -O3 warn of a null string inside the vector's reallocation).
  recent_files.emplace_back(path);
  std::rotate(recent_files.rbegin(), recent_files.rbegin() + 1, recent_files.rend());
}

const char16_t* ScriptedHost::GetRecentFile(int32_t index) {
  Enter("GetRecentFile " + std::to_string(index));
  recent_result_ = index >= 0 && index < static_cast<int32_t>(recent_files.size())
                       ? recent_files[static_cast<size_t>(index)]
                       : u"";
  return recent_result_.c_str();
}

void ScriptedHost::SetBusyCursor(bool busy) {
  Enter(std::string("SetBusyCursor ") + (busy ? "1" : "0"));
  busy_cursor = busy;
  ++busy_cursor_changes;
}

void ScriptedHost::SuspendFullScreen(bool keep) {
  Enter(std::string("SuspendFullScreen ") + (keep ? "1" : "0"));
}

void ScriptedHost::ResumeFullScreen(bool keep) {
  Enter(std::string("ResumeFullScreen ") + (keep ? "1" : "0"));
}

const char16_t* ScriptedHost::GetAboutText() {
  Enter("GetAboutText");
  return about_text.c_str();
}

uint64_t ScriptedHost::GetMemoryBudget() {
  Enter("GetMemoryBudget");
  return memory_budget;
}

int32_t ScriptedHost::GetScreenDpi() {
  // Any task may ask: answered from memory, logged only.
  log.push_back("GetScreenDpi");
  return dpi;
}

void ScriptedHost::OpenRemoteDocument(const char16_t* path) {
  Enter("OpenRemoteDocument " + Narrow(path));
}

void ScriptedHost::OpenUri(const char16_t* uri) { Enter("OpenUri " + Narrow(uri)); }

bool ScriptedHost::WritePng(const MemoryBitmap& bitmap, const std::string& path) {
  const BitmapPixels& pixels = *bitmap.Pixels();
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) * 3);
  for (int32_t y = 0; y < pixels.height; ++y) {
    for (int32_t x = 0; x < pixels.width; ++x) {
      const RgbColor c = bitmap.ColorAt(x, y);
      rgb.insert(rgb.end(), {c.red, c.green, c.blue});
    }
  }
  return WriteRgbPng(path, pixels.width, pixels.height, rgb);
}

bool ScriptedHost::WritePng(const HostWindow* window, const std::string& path) const {
  ScriptedWindow* held = Window(window);
  return held != nullptr && WritePng(held->Framebuffer(), path);
}

}  // namespace scryva::testing
