// Opens one file in the viewer (the scripted host, single-page mode, the open action followed
// while the view is built) and prints the page shown (from 1) after each way of navigating:
//   result: 1|0
//   pages: N
//   open: PAGE                       (only when the catalog has an OpenAction)
//   outline: PAGE|-                  (per bookmark, depth first, followed as from the tree)
//   link P.K: PAGE|-                 (per link annotation K of page P with a Dest or a GoTo
//                                     action, handed to the view as a destination)
// "-" stands for a destination the view could not follow (the error is dropped, the view
// stays). Usage: viewer_navigation_probe FILE [--password P]. Exit 0 whatever happened; a
// crash or a sanitizer report is what a sweep looks for.

#include <cstdio>
#include <optional>
#include <string>

#include "document/outline_item_dictionary.h"
#include "document/outline_tree_item.h"
#include "document/page_tree.h"
#include "pdf/objects/optional_object.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/try_frame.h"
#include "tests/viewer/support/flat_page_renderer.h"
#include "tests/viewer/support/probe_viewer.h"
#include "viewer/document/outline_loader.h"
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

// Runs `follow` as a command of the view and prints the page shown afterwards, or "-".
template <class Follow>
void Report(testing::ScriptedHost& host, RenderedDocumentView& view, const std::string& label,
            Follow follow) {
  std::optional<ErrorRecord> error;
  RunOrPostViewCall(view, [&](RenderedDocumentView& target) {
    error = TryRun(target.State().Context(), [&] { follow(target); });
  });
  host.FireTimersUntil([&] { return testing::ViewSettled(view); });
  if (error) {
    std::printf("%s: -\n", label.c_str());
  } else {
    std::printf("%s: %d\n", label.c_str(), view.State().Layout().current_page + 1);
  }
}

void ReportOutline(testing::ScriptedHost& host, RenderedDocumentView& view,
                   OutlineTreeItem* first) {
  // Depth first without recursion: down to the first child, else on to the next sibling of
  // the item or of its nearest ancestor that has one.
  for (OutlineTreeItem* item = first; item != nullptr;) {
    Report(host, view, "outline", [item](RenderedDocumentView& target) {
      PdfDocument& document = *target.State().Document().Pdf();
      FollowOutlineEntry(target, OutlineItemDictionary(document, *item));
    });
    if (item->first_child != nullptr) {
      item = item->first_child;
      continue;
    }
    while (item != nullptr && item->next_sibling == nullptr) item = item->parent;
    if (item != nullptr) item = item->next_sibling;
  }
}

void ReportLinks(testing::ScriptedHost& host, RenderedDocumentView& view, PdfDocument& document,
                 int32_t pages) {
  EngineContext& ctx = document.Context();
  for (int32_t page = 0; page < pages; ++page) {
    OptionalObject annots;
    TryRun(ctx, [&] { annots = GetPageByIndex(document, page).GetOptionalArray("Annots"); });
    if (!annots) continue;
    const size_t count = annots->Count();
    for (size_t k = 0; k < count; ++k) {
      std::optional<PdfObject> target;
      TryRun(ctx, [&] {
        const PdfObject annot = annots->At(static_cast<int64_t>(k));
        if (annot.Type() != kValueDictionary || annot.Get("Subtype").Type() != kValueName ||
            annot.Get("Subtype").NameText() != "Link") {
          return;
        }
        const PdfObject dest = annot.Get("Dest");
        const PdfObject action = annot.Get("A");
        if (!dest.IsNull()) {
          target = dest;
        } else if (action.Type() == kValueDictionary && action.Get("S").Type() == kValueName &&
                   action.Get("S").NameText() == "GoTo") {
          target = action;
        }
      });
      if (!target) continue;
      const PdfObject value = *target;
      Report(host, view, "link " + std::to_string(page + 1) + "." + std::to_string(k),
             [&value](RenderedDocumentView& v) {
               FollowDestination(v, value, v.State().Layout().current_page);
             });
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string password;
  if (!testing::ReadProbeArguments(argc, argv, "viewer_navigation_probe", password)) return 2;
  testing::ProbeViewer viewer(password);
  if (!viewer.Create()) return 3;
  testing::ScriptedHost& host = viewer.host;
  ViewerSession& session = viewer.Session();
  testing::FlatPageRenderer renderer(host);
  session.make_document_view = &MakeRenderedDocumentView;
  session.page_slot_renderer = &renderer;
  session.follow_open_action = &FollowOpenActionOfView;
  session.start_outline_task = &StartOutlineTask;
  if (!viewer.Start()) return 3;
  EngineContext& ctx = viewer.Context().Engine();
  const bool opened = viewer.OpenInWindow(argv[1], 240, 300);
  std::printf("result: %d\npages: %d\n", opened ? 1 : 0, session.page_count);
  RenderedDocumentView* view = viewer.View();
  if (!opened || view == nullptr) return 0;
  host.FireTimersUntil([&] { return testing::ViewSettled(*view); });
  PdfDocument& document = *session.current_document.Get()->Pdf();
  bool has_open_action = false;
  TryRun(ctx, [&] { has_open_action = !document.GetCatalog().Get("OpenAction").IsNull(); });
  if (has_open_action) std::printf("open: %d\n", view->State().Layout().current_page + 1);
  host.FireTimersUntil([&] { return !session.outline_task.IsUnfinished(); });
  if (OutlineTreeItem* holder = session.bookmark_root.Get()) {
    ReportOutline(host, *view, holder->first_child);
  }
  ReportLinks(host, *view, document, session.page_count);
  return 0;
}
