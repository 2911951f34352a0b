// Fuzzes drawing a page in the viewer: a one-page document whose page box, rotation and
// content come from the input is opened on the tests' scripted host in a small window and
// drawn by the program's page-slot renderer through scroll and zoom steps, some of them
// overtaking a render under way. The first input bytes choose the box, the rotation and the
// steps; the rest is the content. No input may crash, hang, leak or leave the busy state.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/task_semaphore.h"
#include "tests/fuzz/content_fuzz_page.h"
#include "tests/viewer/support/probe_viewer.h"
#include "viewer/open/open_command.h"
#include "viewer/paint/content_page_slot_renderer.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/rendered_document_view.h"

namespace {

using namespace scryva;

constexpr size_t kHeader = 8;

std::string OnePage(const uint8_t* data, size_t size) {
  const int width = 20 + data[0] * 3;
  const int height = 20 + data[1] * 3;
  const int rotate = (data[2] & 3) * 90;
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                           std::to_string(width) + " " + std::to_string(height) + "] /Rotate " +
                           std::to_string(rotate) + " /Contents 4 0 R >>";
  const std::string content = fuzz::HexContentStream(
      std::string(reinterpret_cast<const char*>(data + kHeader), size - kHeader));
  const char* const objects[] = {"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page.c_str(),
                                 content.c_str()};
  return fuzz::AssemblePdfFile(objects);
}

// One step of the walk, from one input byte: a zoom (8 % to 1,000 %) or a scroll, settled
// or overtaken after a tick or two.
void Step(testing::ScriptedHost& host, RenderedDocumentView& view, uint8_t choice) {
  {
    SemaphoreLock lock(view.ViewLock());
    ViewParams& params = view.State().view.params;
    if (choice & 1) {
      static constexpr Fixed kScales[] = {kFixedOne * 8 / 100, kFixedOne / 2, kFixedOne,
                                          kFixedOne * 5 / 4,    kFixedOne * 4, kFixedOne * 10};
      params.zoom_mode = kZoomExplicit;
      params.explicit_scale = kScales[(choice >> 1) % 6];
    } else {
      params.position.kind = ViewPosition::kCellOffset;
      params.position.x += ((choice >> 1) % 7 - 3) * (37 << 16);
      params.position.y += ((choice >> 4) % 7 - 3) * (53 << 16);
    }
    view.State().view.layout_dirty = true;
    view.State().view.params_changed = true;
  }
  view.Wake();
  int ticks = 0;
  const int limit = (choice & 0x80) ? 2 : 100'000;
  host.FireTimersUntil([&] { return ++ticks > limit || testing::ViewSettled(view); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const std::string file = OnePage(data, size);
  {
    testing::ProbeViewer viewer("");
    if (viewer.Create()) {
      testing::ScriptedHost& host = viewer.host;
      ViewerSession& session = viewer.Session();
      ContentPageSlotRenderer renderer(host);
      session.make_document_view = &MakeRenderedDocumentView;
      session.page_slot_renderer = &renderer;
      if (viewer.Start()) {
        if (viewer.OpenBytesInWindow(file, 120, 150)) {
          if (RenderedDocumentView* view = viewer.View()) {
            host.FireTimersUntil([&] { return testing::ViewSettled(*view); });
            for (size_t i = 3; i < kHeader; ++i) Step(host, *view, data[i]);
            host.FireTimersUntil([&] { return testing::ViewSettled(*view); });
          }
        }
        if (session.busy_count != 0) __builtin_trap();
      }
    }
  }
  return 0;
}
