#include "viewer/navigation/destination_target.h"

#include <limits>
#include <optional>

#include "document/page_tree.h"
#include "pdf/objects/linearization_hints.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/value_checks.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "viewer/document/viewer_document.h"
#include "viewer/layout/page_layout.h"
#include "viewer/pages/view_state.h"

namespace scryva {

Fixed DestinationParameterOr(const DestinationTarget& target, int i, Fixed fallback) {
  constexpr Fixed kSaturatedLow = std::numeric_limits<Fixed>::min();
  if (!target.present[i] || target.values[i] == kSaturatedLow) return fallback;
  return target.values[i];
}

int32_t PageIndexOfPageObject(PdfDocument& document, const PdfReference& page) {
  if (document.IsLinearized()) {
    int32_t index = -1;
    const std::optional<ErrorRecord> error = TryRun(document.Context(), [&] {
      if (EnsureHintTables(document)) index = LinearizedPageIndexFromRef(document, page);
    });
    // Hints that do not know the object leave the answer to the page tree; only what ends
    // the work altogether goes on.
    if (error && (error->IsRuntime(kCancelled) || error->IsRuntime(kOutOfMemory))) {
      ThrowError(document.Context(), *error);
    }
    if (!error && index >= 0) return index;
  }
  return PageIndexFromRef(document, page);
}

void ParseDestinationArray(ViewState& state, const PdfObject& array, int32_t default_page,
                           DestinationTarget& target) {
  EngineContext& ctx = state.Context();
  const PdfObject first = array.AtUnresolved(0);
  switch (first.Type()) {
    case kValueNull:
      target.page = default_page;
      break;
    case kValueInteger:
      target.page = PdfValueToInt(ctx, first.Value());
      break;
    case kValueReference:
      target.page = PageIndexOfPageObject(*state.Document().Pdf(),
                                          ValueAsReference(ctx, first.Value()));
      break;
    default:
      ThrowRuntimeError(ctx, kMalformed);
  }
  FillDestinationTarget(state, array, default_page, target);
}

void FillDestinationTarget(ViewState& state, const PdfObject& array, int32_t rect_page,
                           DestinationTarget& target) {
  const PageLayout& layout = state.Layout();
  const int32_t page = layout.IsPageVisible(rect_page) ? rect_page : layout.current_page;
  target.visible_page_rect =
      layout.IsPageVisible(page) ? VisiblePageRect(layout, page) : FixedRect{};
  target.kind = array.NameAt(1);
  const size_t count = array.Count();
  for (int i = 0; i < 4; ++i) {
    target.present[i] = false;
    target.values[i] = 0;
    if (count <= static_cast<size_t>(i) + 2) continue;
    const PdfObject element = array.At(i + 2);
    if (element.IsNull()) continue;
    target.present[i] = true;
    target.values[i] = PdfValueToFixed(state.Context(), element.Value());
  }
}

}  // namespace scryva
