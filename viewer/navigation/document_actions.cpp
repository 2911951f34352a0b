#include "viewer/navigation/document_actions.h"

#include <algorithm>
#include <string_view>

#include "document/name_tree.h"
#include "pdf/objects/destination.h"
#include "pdf/objects/linearization_hints.h"
#include "pdf/objects/optional_object.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/engine_error.h"
#include "runtime/stack_depth.h"
#include "viewer/document/viewer_document.h"
#include "viewer/layout/page_layout.h"
#include "viewer/navigation/go_to_destination.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/rendered_document_view.h"

namespace scryva {
namespace {

// What a remote destination asks of the view: the visible part of the page it names when
// that page is laid out, else of the current page.
class ViewDestinationBoxes final : public DestinationView {
 public:
  explicit ViewDestinationBoxes(ViewState& state) : state_(state) {}
  FixedRect DestinationPageBox(int32_t page_index) override {
    const PageLayout& layout = state_.Layout();
    const int32_t page = layout.IsPageVisible(page_index) ? page_index : layout.current_page;
    return layout.IsPageVisible(page) ? VisiblePageRect(layout, page) : FixedRect{};
  }

 private:
  ViewState& state_;
};

int32_t CurrentPage(RenderedDocumentView& view) {
  return std::max(view.State().Layout().current_page, 0);
}

}  // namespace

void FollowDestination(RenderedDocumentView& view, const PdfObject& value, int32_t default_page) {
  EngineContext& ctx = value.Context();
  CheckStackDepth(ctx);
  PdfDocument& document = *view.State().Document().Pdf();
  if (document.IsLinearized()) RequestNamedDestData(document);
  switch (value.Type()) {
    case kValueName: {
      const PdfObject dests = document.GetCatalog().GetDictionary("Dests");
      GoToDestinationEntry(view, dests.GetRequired(value.NameText()), default_page);
      break;
    }
    case kValueString: {
      const PdfObject names = document.GetCatalog().GetDictionary("Names");
      const PdfObject tree = names.GetDictionary("Dests");
      GoToDestinationEntry(view, NameTreeLookup(tree, value.StringBytes()), default_page);
      break;
    }
    case kValueArray:
      GoToDestinationArray(view.State(), value, default_page);
      break;
    case kValueDictionary:
      ExecuteAction(view, value, default_page);
      break;
    default:
      break;
  }
}

void FollowOrPostDestination(RenderedDocumentView& view, const PdfObject& value,
                             int32_t default_page) {
  FollowDestination(view, value, default_page);
}

void FollowOpenActionOfView(ViewerSession&, DocumentView& view, const PdfObject& action) {
  // Only the rendered view has a layout to move.
  if (auto* rendered = dynamic_cast<RenderedDocumentView*>(&view)) {
    FollowOrPostDestination(*rendered, action, 0);
  }
}

void GoToDestinationEntry(RenderedDocumentView& view, const PdfObject& value,
                          int32_t default_page) {
  if (value.Type() == kValueArray) {
    GoToDestinationArray(view.State(), value, default_page);
    return;
  }
  GoToDestinationArray(view.State(), value.AsDictionary().GetArray("D"), default_page);
}

void ExecuteAction(RenderedDocumentView& view, const PdfObject& action, int32_t default_page) {
  EngineContext& ctx = action.Context();
  CheckStackDepth(ctx);
  const std::string_view type = action.GetName("S").NameText();
  if (type == "GoTo") {
    const PdfObject destination = action.GetRequired("D");
    if (destination.Type() == kValueDictionary) ThrowRuntimeError(ctx, kMalformed);
    FollowDestination(view, destination, default_page);
  } else if (type == "GoToR") {
    ViewDestinationBoxes boxes(view.State());
    DestinationRecord record(ctx);
    ParseDestination(boxes, record, action.GetRequired("D"), CurrentPage(view));
    action.GetRequired("F");
    HostCallOpenRemoteDocument(ctx, view.Session().Host());
  } else if (type == "URI") {
    action.GetString("URI");
    HostCallOpenUri(ctx, view.Session().Host());
  }
  const OptionalObject next = action.GetOptionalDictionary("Next");
  if (next) ExecuteAction(view, next.Get(), CurrentPage(view));
}

void FollowOutlineEntry(RenderedDocumentView& view, const PdfObject& item) {
  const OptionalObject action = item.GetOptionalDictionary("A");
  if (action) {
    ExecuteAction(view, action.Get(), CurrentPage(view));
    return;
  }
  const PdfObject destination = item.Get("Dest");
  if (!destination.IsNull()) FollowDestination(view, destination, CurrentPage(view));
}

}  // namespace scryva
