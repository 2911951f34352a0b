#pragma once
// The viewer of a corpus probe: a viewer context over the scripted host on a manual clock,
// every password prompt answered with the probe's password and every message box with OK.

#include <string>

#include "platform/clock.h"
#include "platform/test_heap.h"
#include "tests/viewer/support/scripted_host.h"

namespace scryva {
class PageSlotRenderer;
class RenderedDocumentView;
class ViewerContext;
class ViewerSession;
}

namespace scryva::testing {

// Corpus paths are ASCII; other bytes pass as Latin-1, which names no other file.
std::u16string WidenPath(const std::string& bytes);

// The probe's arguments: FILE [--password P]. False (with the usage on standard error)
// without a file.
bool ReadProbeArguments(int argc, char** argv, const char* name, std::string& password);

// Nothing of the view renders or waits to render, and its task is idle.
bool ViewSettled(RenderedDocumentView& view);

class ProbeViewer {
 public:
  explicit ProbeViewer(const std::string& password);
  ProbeViewer(const ProbeViewer&) = delete;
  ProbeViewer& operator=(const ProbeViewer&) = delete;
  ~ProbeViewer();

  // Makes the viewer context; false, with a line on standard error, when it cannot.
  bool Create();
  // Starts the viewer without a path (its windows exist, the start timer waits); false, with
  // a line on standard error, when it does not start.
  bool Start();
  // Starts the viewer with the document view drawn by `renderer`, no Open command after the
  // splash, and the document window 240 x 300; then opens FILE. False when it did not start.
  bool StartAndOpen(PageSlotRenderer& renderer, const char* file, bool& opened);

  // With the viewer started: no Open command after the splash, the document window `width`
  // x `height`, then the file opened as the Open command opens it; true when it opened.
  bool OpenInWindow(const std::string& path, int32_t width, int32_t height);
  // The same for a file of these bytes, written to a temporary file that is removed again
  // once the open has ended (the document keeps it open).
  bool OpenBytesInWindow(const std::string& bytes, int32_t width, int32_t height);
  // The session's document view when it is the rendered one, else null.
  RenderedDocumentView* View() const;

  ViewerContext& Context() const { return *context_; }
  ViewerSession& Session() const;

  platform::TestHeap heap;
  platform::ManualClock clock;
  ScriptedHost host{clock};

 private:
  ViewerContext* context_ = nullptr;
};

}  // namespace scryva::testing
