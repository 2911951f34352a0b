#include "tests/viewer/support/probe_viewer.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "viewer/open/open_command.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/start/create_viewer_context.h"
#include "viewer/start/viewer_start.h"
#include "viewer/view/rendered_document_view.h"

namespace scryva::testing {

std::u16string WidenPath(const std::string& bytes) {
  return std::u16string(bytes.begin(), bytes.end());
}

bool ViewSettled(RenderedDocumentView& view) {
  const PageViewOwner::Counts& counts = view.State().render_jobs.counts;
  return counts.waiting + counts.claimed + counts.rendering == 0 && view.Queue().IsIdle();
}

bool ReadProbeArguments(int argc, char** argv, const char* name, std::string& password) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [--password P]\n", name);
    return false;
  }
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--password") == 0) password = argv[i + 1];
  }
  return true;
}

ProbeViewer::ProbeViewer(const std::string& password) {
  host.memory_budget = 64u << 20;
  for (int i = 0; i < 3; ++i) {
    DialogScript answer;
    answer.text = WidenPath(password);
    host.script.push_back(answer);
  }
  // Message boxes take the next answers: OK.
  for (int i = 0; i < 8; ++i) host.script.push_back(DialogScript{});
}

ProbeViewer::~ProbeViewer() {
  if (context_ == nullptr) return;
  DeleteViewerContext(context_);
  host.Detach();
}

bool ProbeViewer::Create() {
  context_ = CreateViewerContext(host, 15, platform::Services{&heap, &clock});
  if (context_ == nullptr) {
    std::fprintf(stderr, "no viewer context\n");
    return false;
  }
  host.Attach(context_->Engine());
  return true;
}

bool ProbeViewer::Start() {
  if (!ViewerOpenPath(*context_, nullptr)) {
    std::fprintf(stderr, "the viewer did not start\n");
    return false;
  }
  return true;
}

bool ProbeViewer::StartAndOpen(PageSlotRenderer& renderer, const char* file, bool& opened) {
  ViewerSession& session = Session();
  session.make_document_view = &MakeRenderedDocumentView;
  session.page_slot_renderer = &renderer;
  if (!Start()) return false;
  opened = OpenInWindow(file, 240, 300);
  return true;
}

bool ProbeViewer::OpenInWindow(const std::string& path, int32_t width, int32_t height) {
  ViewerSession& session = Session();
  EngineContext& ctx = context_->Engine();
  HostCallDestroyTimer(ctx, session.Host(), session.start_timer);
  HostCallSetWindowRect(ctx, session.Window(kDocumentWindow), {0, 0, width, height});
  const std::u16string wide = WidenPath(path);
  return OpenDocumentByPath(session, wide.c_str());
}

bool ProbeViewer::OpenBytesInWindow(const std::string& bytes, int32_t width, int32_t height) {
  char path[] = "/tmp/scryva_probe_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  const bool opened = written && OpenInWindow(path, width, height);
  unlink(path);
  return opened;
}

RenderedDocumentView* ProbeViewer::View() const {
  return dynamic_cast<RenderedDocumentView*>(Session().document_view.Get());
}


ViewerSession& ProbeViewer::Session() const { return context_->Session(); }

}  // namespace scryva::testing
