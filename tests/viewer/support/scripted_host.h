#pragma once
// The host of the viewer's tests: it logs every call, answers dialogs from a script, keeps
// bitmaps and window framebuffers in memory, runs timers on the engine's manual clock, has an
// input-pending switch, and writes any window or bitmap as a PNG. In failing mode its
// factories answer null and its operations throw.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "raster/memory_bitmap.h"
#include "runtime/error_record.h"
#include "viewer/host/drawing_target.h"
#include "viewer/host/tree_view_helper.h"
#include "viewer/host/viewer_host.h"

namespace scryva {
class EngineContext;
class ViewerContext;
}

namespace scryva::testing {

class ScriptedHost;

// How the next dialog or message box answers.
struct DialogScript {
  int32_t result = kDialogOk;
  // What the dialog reports as entered: the search text, page number, password or path.
  std::u16string text;
  int32_t zoom_value = 100;
  bool match_case = false;
  bool whole_word = false;
  bool backwards = false;
  // Runs inside Run, while the dialog is up.
  std::function<void()> during_run;
};

// What a dialog was given before it ran.
struct DialogRecord {
  std::string kind;
  std::u16string title;
  std::map<int32_t, std::u16string> strings;
  std::u16string message_text;
  int32_t message_kind = 0;
  std::vector<std::u16string> soft_keys;
  int32_t result = 0;
};

class ScriptedBitmap final : public OffscreenBitmap {
 public:
  ScriptedBitmap(ScriptedHost& host, int32_t format, int32_t width, int32_t height,
                 bool can_scroll);

  void Lock(int32_t) override { ++locks_; }
  void Unlock() override { --locks_; }
  const BitmapPixels* Pixels() const override { return &pixels_; }
  void StretchFrom(const OffscreenBitmap& source, const IntRect& source_rect,
                   const IntRect& destination_rect) override;
  void CopyFrom(const OffscreenBitmap& source, int32_t source_x, int32_t source_y,
                const IntRect& destination_rect) override;
  void FillRect(const IntRect& rect, RgbColor color) override;
  bool CanScroll() const override { return can_scroll_; }
  void Scroll(int32_t dx, int32_t dy) override;

  MemoryBitmap& Memory() { return memory_; }
  int32_t LockCount() const { return locks_; }

 private:
  ScriptedHost& host_;
  MemoryBitmap memory_;
  // As asked for: a 0 x 0 bitmap has one pixel of memory but reports 0 x 0.
  BitmapPixels pixels_;
  bool can_scroll_;
  int32_t locks_ = 0;
};

class ScriptedWindow;

class ScriptedDrawingTarget final : public DrawingTarget {
 public:
  ScriptedDrawingTarget(ScriptedWindow& window, int32_t kind) : window_(window), kind_(kind) {}
  void Copy(const OffscreenBitmap& bitmap, int32_t source_x, int32_t source_y,
            const IntRect& destination) override;
  void StretchCopy(const OffscreenBitmap& bitmap, int32_t source_left, int32_t source_top,
                   int32_t source_right, int32_t source_bottom, int32_t destination_left,
                   int32_t destination_top, int32_t destination_right,
                   int32_t destination_bottom) override;
  void FillRect(const IntRect& rect, RgbColor color) override;
  int32_t Kind() const { return kind_; }

 private:
  ScriptedWindow& window_;
  int32_t kind_;
};

class ScriptedTreeHelper final : public TreeViewHelper {
 public:
  explicit ScriptedTreeHelper(ScriptedHost& host) : host_(host) {}
  void Clear() override;
  void InsertItem(OutlineTreeItem* item, OutlineTreeItem* parent, OutlineTreeItem* previous,
                  bool expanded) override;
  void UpdateItem(OutlineTreeItem* item, OutlineTreeItem* unused, bool expanded) override;
  OutlineTreeItem* SelectedItem() override { return selected; }

  OutlineTreeItem* selected = nullptr;
  // "insert TITLE open|closed" or "update ...", one per item operation, titles as they were.
  std::vector<std::string> operations;

 private:
  ScriptedHost& host_;
};

class ScriptedWindow final : public HostWindow {
 public:
  ScriptedWindow(ScriptedHost& host, std::string kind, ScriptedWindow* parent);

  void SetRect(const IntRect& rect) override;
  IntRect GetRect() override;
  void Show(bool visible) override;
  DrawingTarget* AcquireDrawingTarget(int32_t kind) override;
  void ReleaseDrawingTarget(DrawingTarget* target) override;
  void SetText(const char16_t* text) override;
  const char16_t* GetText() override;
  void SelectAllText() override;
  void SetScrollBars(const ScrollBarSettings& settings) override;
  int32_t HorizontalScrollBarHeight() override;
  int32_t VerticalScrollBarWidth() override;
  void Focus() override;
  TreeViewHelper* TreeHelper() override;
  void SetFullScreen(bool on) override;

  const std::string& Kind() const { return kind_; }
  ScriptedHost& Host() const { return host_; }
  // The window's pixels, of the host's bitmap format, as large as its rectangle.
  MemoryBitmap& Framebuffer() { return *framebuffer_; }

  IntRect rect;
  std::u16string text;
  bool visible = true;
  bool full_screen = false;
  std::optional<ScrollBarSettings> scroll_bars;
  int32_t text_writes = 0;
  int32_t targets_out = 0;

 private:
  ScriptedHost& host_;
  std::string kind_;
  ScriptedWindow* parent_;
  std::unique_ptr<MemoryBitmap> framebuffer_;
  std::unique_ptr<ScriptedTreeHelper> tree_;
  std::vector<std::unique_ptr<ScriptedDrawingTarget>> targets_;
};

class ScriptedTimer final : public HostTimer {
 public:
  int32_t period_ms = 0;
  void* user_data = nullptr;
  HostTimerCallback callback = nullptr;
  uint64_t due = 0;
  bool alive = true;
};

class ScriptedHost final : public ViewerHost {
 public:
  explicit ScriptedHost(platform::ManualClock& clock) : clock_(clock) {}
  ~ScriptedHost() override;

  // From now on every operation but the ones any task may call must come from the main task.
  void Attach(EngineContext& ctx) { ctx_ = &ctx; }
  // Before the context goes away.
  void Detach() { ctx_ = nullptr; }

  // --- What the host answers.
  int32_t dpi = 96;
  uint64_t memory_budget = 10'485'760;
  int32_t language = 0;
  // 1, 3 or 4.
  int32_t bitmap_format = kBitmapRgb32;
  bool can_scroll = false;
  // Set: every byte of a new bitmap holds this, as a host's fresh memory may.
  std::optional<uint8_t> fresh_bitmap_byte;
  bool input_pending = false;
  IntRect usable_screen{0, 0, 240, 294};
  std::u16string about_text = u"Orvex Scryva Nove 1.0.0.0";
  std::vector<std::u16string> recent_files;
  // Failing mode: factories answer null; operations throw this error (only those whose log
  // line starts with `throw_prefix`, when it is set).
  bool factories_fail = false;
  std::optional<ErrorRecord> operations_throw;
  std::string throw_prefix;
  // Set: every dialog's Run is bracketed by the viewer's modal entries, as the shell's are.
  ViewerContext* modal_context = nullptr;

  // --- What the viewer did.
  std::vector<std::string> log;
  // Called with every log line as it is written.
  std::function<void(const std::string&)> on_enter;
  std::deque<DialogScript> script;
  std::vector<DialogRecord> dialogs;
  int32_t busy_cursor_changes = 0;
  bool busy_cursor = false;
  const MenuNode* menu_root = nullptr;
  int32_t menu_bar_id = 0;
  std::u16string title;
  bool quit = false;

  // The log's lines that start with `prefix`.
  std::vector<std::string> LogLines(const std::string& prefix) const;

  // --- Timers on the manual clock.
  // Moves the clock to the earliest due timer and fires it. No timer due: the test fails and
  // false is returned, so that a loop waiting on timers never hangs.
  bool FireNextTimer();
  // Fires timers until `done` holds; fails the test after `limit` firings.
  bool FireTimersUntil(const std::function<bool()>& done, int limit = 10'000);
  int32_t LiveTimers() const;
  const ScriptedTimer* TimerAt(int index) const;

  // --- Objects the host holds.
  int32_t LiveWindows() const { return static_cast<int32_t>(windows_.size()); }
  int32_t LiveBitmaps() const { return static_cast<int32_t>(bitmaps_.size()); }
  ScriptedWindow* Window(const HostWindow* window) const;

  // --- Pictures.
  static bool WritePng(const MemoryBitmap& bitmap, const std::string& path);
  bool WritePng(const HostWindow* window, const std::string& path) const;

  // --- ViewerHost.
  void ShowSplash(int32_t duration_ms, const char16_t* text) override;
  void Quit() override;
  AboutDialog* CreateAboutDialog() override;
  void DestroyAboutDialog(AboutDialog* dialog) override;
  RecentFilesDialog* CreateRecentFilesDialog(bool large_layout) override;
  void DestroyRecentFilesDialog(RecentFilesDialog* dialog) override;
  FileBrowserDialog* CreateFileBrowserDialog() override;
  void DestroyFileBrowserDialog(FileBrowserDialog* dialog) override;
  FindDialog* CreateFindDialog() override;
  void DestroyFindDialog(FindDialog* dialog) override;
  GoToPageDialog* CreateGoToPageDialog() override;
  void DestroyGoToPageDialog(GoToPageDialog* dialog) override;
  ZoomDialog* CreateZoomDialog() override;
  void DestroyZoomDialog(ZoomDialog* dialog) override;
  PasswordDialog* CreatePasswordDialog() override;
  void DestroyPasswordDialog(PasswordDialog* dialog) override;
  PropertiesDialog* CreatePropertiesDialog() override;
  void DestroyPropertiesDialog(PropertiesDialog* dialog) override;
  MessageBoxPrompt* CreateMessageBox() override;
  void DestroyMessageBox(MessageBoxPrompt* prompt) override;
  HostWindow* CreateViewerWindow(HostWindow* parent, bool scroll_bars) override;
  void DestroyWindow(HostWindow* window) override;
  HostWindow* CreateTreeWindow(HostWindow* parent) override;
  void DestroyTreeWindow(HostWindow* window) override;
  void ApplyTitle() override;
  void SetTitle(const char16_t* text) override;
  void SetMenuBar(const MenuNode* root, int32_t menu_bar_id) override;
  HostWindow* CreateButtonWindow(HostWindow* parent) override;
  void DestroyButtonWindow(HostWindow* window) override;
  HostWindow* CreateEditWindow(HostWindow* parent) override;
  void DestroyEditWindow(HostWindow* window) override;
  OffscreenBitmap* CreateOffscreenBitmap(int32_t width, int32_t height) override;
  void DestroyOffscreenBitmap(OffscreenBitmap* bitmap) override;
  HostTimer* CreateTimer(int32_t period_ms, void* user_data, HostTimerCallback callback) override;
  void DestroyTimer(HostTimer* timer) override;
  IntRect GetUsableScreenRect() override;
  int32_t GetLanguageIndex() override;
  bool IsInputPending() override;
  void AddRecentFile(const char16_t* path) override;
  const char16_t* GetRecentFile(int32_t index) override;
  void SetBusyCursor(bool busy) override;
  void SuspendFullScreen(bool keep) override;
  void ResumeFullScreen(bool keep) override;
  const char16_t* GetAboutText() override;
  uint64_t GetMemoryBudget() override;
  int32_t GetScreenDpi() override;
  void OpenRemoteDocument(const char16_t* path) override;
  void OpenUri(const char16_t* uri) override;

  // For the host's own objects: logs the operation, checks the task, throws in failing mode.
  void Enter(const std::string& operation);
  // The next scripted answer; a dialog with none scripted fails the test and is cancelled.
  DialogScript TakeScript(const std::string& kind);

 private:
  template <class T>
  T* Keep(std::unique_ptr<T> object);
  void Forget(const void* object, const std::string& what);
  HostWindow* MakeWindow(const std::string& kind, HostWindow* parent);

  platform::ManualClock& clock_;
  EngineContext* ctx_ = nullptr;
  std::vector<std::unique_ptr<ScriptedWindow>> windows_;
  std::vector<std::unique_ptr<ScriptedBitmap>> bitmaps_;
  std::vector<std::unique_ptr<DialogInterface>> dialogs_;
  std::vector<std::unique_ptr<ScriptedTimer>> timers_;
  std::u16string recent_result_;
  // Input polls since the last timer fired: a tick whose tasks never block or end, on a clock
  // that does not move, would poll for ever; past the limit the test fails and input "waits".
  int64_t polls_this_tick_ = 0;
  static constexpr int64_t kMaxPollsPerTick = 100'000;
};

}  // namespace scryva::testing
