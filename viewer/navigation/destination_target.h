#pragma once
// An explicit destination read from its array ([page /Kind a b c d]) against the view that
// will show it: the page, the kind, up to four numbers and the part of the layout the window
// shows, expressed in a page's space, which stands in for the numbers that are missing.

#include <cstdint>
#include <string_view>

#include "pdf/objects/pdf_object.h"
#include "runtime/fixed.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class PdfDocument;
class ViewState;

struct DestinationTarget {
  explicit DestinationTarget(EngineContext& ctx) : kind(ctx) {}

  int32_t page = 0;
  // The kind's name ("XYZ", "Fit", ...), held by the destination's own object.
  PdfObject kind;
  bool present[4] = {false, false, false, false};
  Fixed values[4] = {0, 0, 0, 0};
  // The window's part of the layout in the space of the page it was taken from.
  FixedRect visible_page_rect;

  std::string_view KindName() const { return kind.NameText(); }
};

// Parameter i, or `fallback` when it is absent or 0x80000000, the value a coordinate below
// -32768 saturates to: such a number cannot mean a place on a page.
Fixed DestinationParameterOr(const DestinationTarget& target, int i, Fixed fallback);

// The index of the page whose page object `page` names: a linearized file's hint tables
// first, when they have an answer, else the page tree.
int32_t PageIndexOfPageObject(PdfDocument& document, const PdfReference& page);

// Element 0 chooses the page: null the default page, an integer that zero-based index, a
// reference the page it names (runtime code 2 for anything else); then FillDestinationTarget
// with the default page.
void ParseDestinationArray(ViewState& state, const PdfObject& array, int32_t default_page,
                           DestinationTarget& target);
// The kind from element 1 (a name, runtime code 2 otherwise), parameter i from element i + 2
// when the array has it and it is not null (a number, runtime code 2 otherwise), and the
// visible rectangle in the space of `rect_page` when it is laid out, else of the current page.
void FillDestinationTarget(ViewState& state, const PdfObject& array, int32_t rect_page,
                           DestinationTarget& target);

}  // namespace scryva
