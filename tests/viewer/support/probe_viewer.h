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

// Nothing renders or waits to and the view's task is idle.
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

  ViewerContext& Context() const { return *context_; }
  ViewerSession& Session() const;

  platform::TestHeap heap;
  platform::ManualClock clock;
  ScriptedHost host{clock};

 private:
  ViewerContext* context_ = nullptr;
};

}  // namespace scryva::testing
