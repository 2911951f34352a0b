#include "viewer/pages/blank_document_view.h"

#include "runtime/accounted_memory.h"
#include "viewer/document/viewer_document.h"

namespace scryva {
namespace {

class BlankDocumentView final : public DocumentView {
 public:
  explicit BlankDocumentView(int32_t page_count) : page_count_(page_count) {}

  ViewMenuFacts MenuFacts() const override {
    ViewMenuFacts facts;
    facts.current_page = page_count_ > 0 ? 0 : -1;
    facts.can_go_to_next_page = page_count_ > 1;
    return facts;
  }

 private:
  int32_t page_count_;
};

}  // namespace

DocumentView* MakeBlankDocumentView(const DocumentViewRequest& request) {
  return NewAccounted<BlankDocumentView>(request.ctx, request.document.PageCount());
}

}  // namespace scryva
