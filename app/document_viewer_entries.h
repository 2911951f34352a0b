#pragma once
// The shell's entry table filled with the viewer's own entries: the start and open, the
// document view with the content renderer, every window's paint and size, the menu commands
// (Exit with the viewer's window tear-down), the scroll bars, the page-number field, the
// keys, the pen, the toolbar, the bookmark pane and full screen.

#include <memory>

#include "app/viewer_entries.h"

namespace scryva {
class ContentPageSlotRenderer;
}

namespace scryva::app {

class DocumentViewerEntries final : public ViewerEntries {
 public:
  DocumentViewerEntries();
  ~DocumentViewerEntries() override;

  void OpenPath(ViewerContext& context, const char16_t* path) override;
  void ReopenDocument(ViewerContext& context, const char16_t* path) override;
  // The start's open ended; settled once the pages it shows are drawn too.
  bool StartOpened(ViewerContext& context) override;
  bool StartSettled(ViewerContext& context) override;
  void Resize(ViewerContext& context, HostWindow* window, int32_t width, int32_t height) override;
  void Paint(ViewerContext& context, HostWindow* window) override;
  void Command(ViewerContext& context, uint32_t command) override;
  void ControlCommand(ViewerContext& context, HostWindow* control) override;
  void CharKey(ViewerContext& context, uint32_t key) override;
  void Key(ViewerContext& context, HostWindow* window, ViewerKey key) override;
  void Scroll(ViewerContext& context, HostWindow* window, ViewerScroll step) override;
  void ScrollTo(ViewerContext& context, HostWindow* window, bool vertical, int32_t position,
                int32_t page, int32_t range) override;
  void Pen(ViewerContext& context, ViewerPen action, int32_t x, int32_t y,
           HostWindow* window) override;
  void CaptureLost(ViewerContext& context) override;
  MenuNode* GetPopupItems(ViewerContext& context, uint32_t popup) override;
  void RestoreFocus(ViewerContext& context) override;
  void OnControlFocus(ViewerContext& context, HostWindow* control) override;
  int32_t DrawButton(ViewerContext& context, HostWindow* button, int32_t pressed) override;
  void SetBackground(ViewerContext& context, bool background) override;
  void TrimCaches(ViewerContext& context) override;
  void BookmarkSelected(ViewerContext& context) override;
  void PageNumberEnter(ViewerContext& context, HostWindow* edit) override;

 private:
  std::unique_ptr<ContentPageSlotRenderer> renderer_;
  bool opening_ = false;
};

}  // namespace scryva::app
