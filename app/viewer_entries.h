#pragma once
// The viewer's application entries as the shell's window procedures call them. The shell
// talks to the viewer only through this table, so that a test can record what a message
// became and the program can run on whatever part of the viewer is built.

#include <cstdint>

namespace scryva {
class HostWindow;
class ViewerContext;
struct MenuNode;
}  // namespace scryva

namespace scryva::app {

enum class ViewerKey { kPageUp, kPageDown, kHome, kEnd, kLeft, kRight, kUp, kDown };
enum class ViewerScroll {
  kLineUp,
  kLineDown,
  kLineLeft,
  kLineRight,
  kPageUp,
  kPageDown,
  kPageLeft,
  kPageRight
};
enum class ViewerPen { kDown, kDoubleTap, kMove, kUp };

class ViewerEntries {
 public:
  virtual ~ViewerEntries() = default;

  // Start-up: the viewer shows itself and opens the path (Recent Files for an empty one).
  virtual void OpenPath(ViewerContext& context, const char16_t* path) = 0;
  // A second start's path: the current document gives way to it.
  virtual void ReopenDocument(ViewerContext& context, const char16_t* path) = 0;
  // The start's open has finished, whatever its result (its page may still be drawing).
  virtual bool StartOpened(ViewerContext& context) = 0;
  // The start's open has finished, whatever its result: what it shows is final.
  virtual bool StartSettled(ViewerContext& context) = 0;

  virtual void Resize(ViewerContext& context, HostWindow* window, int32_t width,
                      int32_t height) = 0;
  virtual void Paint(ViewerContext& context, HostWindow* window) = 0;
  virtual void Command(ViewerContext& context, uint32_t command) = 0;
  virtual void ControlCommand(ViewerContext& context, HostWindow* control) = 0;
  virtual void CharKey(ViewerContext& context, uint32_t key) = 0;
  virtual void Key(ViewerContext& context, HostWindow* window, ViewerKey key) = 0;
  virtual void Scroll(ViewerContext& context, HostWindow* window, ViewerScroll step) = 0;
  // Scroll-bar positions relative to the bar's minimum, with its page and range.
  virtual void ScrollTo(ViewerContext& context, HostWindow* window, bool vertical,
                        int32_t position, int32_t page, int32_t range) = 0;
  virtual void Pen(ViewerContext& context, ViewerPen action, int32_t x, int32_t y,
                   HostWindow* window) = 0;
  virtual void CaptureLost(ViewerContext& context) = 0;
  virtual MenuNode* GetPopupItems(ViewerContext& context, uint32_t popup) = 0;
  virtual void RestoreFocus(ViewerContext& context) = 0;
  virtual void OnControlFocus(ViewerContext& context, HostWindow* control) = 0;
  virtual int32_t DrawButton(ViewerContext& context, HostWindow* button, int32_t pressed) = 0;
  virtual void SetBackground(ViewerContext& context, bool background) = 0;
  virtual void TrimCaches(ViewerContext& context) = 0;
  virtual void BookmarkSelected(ViewerContext& context) = 0;
  virtual void PageNumberEnter(ViewerContext& context, HostWindow* edit) = 0;
};

}  // namespace scryva::app
