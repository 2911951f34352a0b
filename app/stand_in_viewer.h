#pragma once
// The viewer's application entries as far as the viewer has them: the built ones (popup
// states, focus, button drawing, background and cache trimming) go to the viewer; for the
// rest this stand-in does the least that shows the shell at work (the main window with its
// soft keys, the toolbar strip, the document window, the bookmark pane, full screen and an
// empty page that turns) and writes down every call, for tests and for whoever wires the
// viewer's own entries in its place.

#include <string>
#include <vector>

#include "app/viewer_entries.h"

namespace scryva::app {

class StandInViewer : public ViewerEntries {
 public:
  void OpenPath(ViewerContext& context, const char16_t* path) override;
  void ReopenDocument(ViewerContext& context, const char16_t* path) override;
  bool StartSettled(ViewerContext&) override { return started_; }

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

  // One line per call: "open /a.pdf", "command 120", "key pagedown", "scrollto v 10 5 100",
  // "pen down 3 4", "background 1", ...
  const std::vector<std::string>& Calls() const { return calls_; }
  // Calls that start with the prefix.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
  const std::u16string& Path() const { return path_; }
  int32_t PageIndex() const { return page_; }

 private:
  void Record(std::string line) { calls_.push_back(std::move(line)); }
  void TurnPage(ViewerContext& context, int32_t delta);
  void ShowPane(ViewerContext& context, bool show);
  void LayOut(ViewerContext& context);
  void Repaint(ViewerContext& context, HostWindow* window);
  void Draw(ViewerContext& context, HostWindow* window, int32_t kind);

  std::vector<std::string> calls_;
  std::u16string path_;
  int32_t page_ = 0;
  bool started_ = false;
};

}  // namespace scryva::app
