// Fuzzes destinations and actions followed in a document view: a ten-page document (pages of
// different sizes and rotations) whose catalog holds a fuzzed destination value /Go, a Dests
// dictionary and a Dests name tree over fuzzed objects, the first of which is also the open
// action and the outline's only item. The view is opened on the tests' scripted host (the
// open action followed while it is built), then /Go and the outline item are followed from
// the view's task, in the layout mode and zoom the first byte chooses. The input after that
// byte is split at NUL bytes into /Go and objects 61 to 63. No input may crash, hang, leak or
// leave the busy state.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/outline_item_dictionary.h"
#include "document/outline_tree_item.h"
#include "pdf/objects/pdf_document.h"
#include "tests/viewer/support/flat_page_renderer.h"
#include "tests/viewer/support/probe_viewer.h"
#include "viewer/document/viewer_document.h"
#include "viewer/navigation/document_actions.h"
#include "viewer/open/open_command.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/rendered_document_view.h"
#include "viewer/view/view_command_posting.h"

namespace {

using namespace scryva;

std::string Document(const std::vector<std::string>& pieces) {
  std::string file = "%PDF-1.7\n";
  std::vector<std::pair<int, size_t>> offsets;
  const auto add = [&](int number, const std::string& body) {
    offsets.emplace_back(number, file.size());
    file += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  };
  std::string kids;
  for (int i = 0; i < 10; ++i) {
    kids += std::to_string(3 + i) + " 0 R ";
    add(3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(200 + 40 * i) +
                   " " + std::to_string(300 - 10 * i) + "] /Rotate " + std::to_string(90 * (i % 4)) +
                   " >>");
  }
  add(1, "<< /Type /Catalog /Pages 2 0 R /Go " + pieces[0] +
             "\n/OpenAction 61 0 R /Outlines 60 0 R /Dests << /A 61 0 R /B 62 0 R >> "
             "/Names << /Dests << /Names [(A) 61 0 R (B) 63 0 R] >> >> >>");
  add(2, "<< /Type /Pages /Kids [" + kids + "] /Count 10 >>");
  add(60, "<< /First 61 0 R /Last 61 0 R /Count 1 >>");
  for (int i = 1; i <= 3; ++i) add(60 + i, pieces[static_cast<size_t>(i)]);
  const size_t xref = file.size();
  file += "xref\n0 64\n0000000000 65535 f \n";
  for (int number = 1; number < 64; ++number) {
    size_t offset = 0;
    bool used = false;
    for (const auto& [n, o] : offsets) {
      if (n == number) {
        offset = o;
        used = true;
      }
    }
    char line[24];
    snprintf(line, sizeof line, "%010zu %05d %c \n", offset, used ? 0 : 65535, used ? 'n' : 'f');
    file += line;
  }
  file += "trailer\n<< /Size 64 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return file;
}

void Follow(testing::ScriptedHost& host, RenderedDocumentView& view, bool outline) {
  RunOrPostViewCall(view, [outline](RenderedDocumentView& target) {
    PdfDocument& document = *target.State().Document().Pdf();
    if (outline) {
      OutlineTreeItem item(document.Context(), 0, nullptr);
      item.loaded = true;
      FollowOutlineEntry(target, OutlineItemDictionary(document, item));
    } else {
      FollowDestination(target, document.GetCatalog().Get("Go"),
                        target.State().Layout().current_page);
    }
  });
  host.FireTimersUntil([&] { return testing::ViewSettled(view); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  std::vector<std::string> pieces(1);
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0 && pieces.size() < 4) {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(static_cast<char>(data[i]));
    }
  }
  while (pieces.size() < 4) pieces.emplace_back("null");
  for (std::string& piece : pieces) {
    if (piece.empty()) piece = "null";
  }
  const std::string file = Document(pieces);
  {
    testing::ProbeViewer viewer("");
    if (viewer.Create()) {
      testing::ScriptedHost& host = viewer.host;
      ViewerSession& session = viewer.Session();
      testing::FlatPageRenderer renderer(host);
      session.make_document_view = &MakeRenderedDocumentView;
      session.page_slot_renderer = &renderer;
      session.follow_open_action = &FollowOpenActionOfView;
      if (viewer.Start()) {
        if (viewer.OpenBytesInWindow(file, 120, 150)) {
          if (RenderedDocumentView* view = viewer.View()) {
            host.FireTimersUntil([&] { return testing::ViewSettled(*view); });
            {
              SemaphoreLock lock(view->ViewLock());
              ViewParams& params = view->State().view.params;
              params.layout_mode = data[0] & 7;
              params.zoom_mode = (data[0] >> 3) & 3;
              params.explicit_scale = kFixedOne / 4 * (1 + (data[0] >> 5));
              view->State().view.layout_dirty = true;
              view->State().view.params_changed = true;
            }
            view->Wake();
            host.FireTimersUntil([&] { return testing::ViewSettled(*view); });
            Follow(host, *view, false);
            Follow(host, *view, true);
          }
        }
        if (session.busy_count != 0) __builtin_trap();
      }
    }
  }
  return 0;
}
