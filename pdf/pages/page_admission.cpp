#include "pdf/pages/page_admission.h"

#include "runtime/engine_error.h"

namespace scryva {

void AdmitPages(PageAdmission& table, const RangeSet& pages) {
  // Both sets are computed before either changes, so a failure leaves the table as it was.
  RangeSet admitted = Union(table.admitted, pages);
  RangeSet pending = Difference(table.pending, pages);
  table.admitted = admitted;
  table.pending = pending;
  for (PageAdmissionListener* listener = table.listeners; listener != nullptr;) {
    // The function may unlist its own node.
    PageAdmissionListener* next = listener->next;
    listener->function(listener);
    listener = next;
  }
}

void AdmitPage(PageAdmission& table, int32_t page) {
  if (page < 0 || page == INT32_MAX) ThrowRuntimeError(table.admitted.Context(), kOutOfRange);
  AdmitPages(table, RangeSet(table.admitted.Context(), page, page + 1));
}

}  // namespace scryva
