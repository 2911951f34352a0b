#pragma once
// Turning a destination into a change of the view: the page to show, the zoom and the pending
// position that the next layout applies. Runs on the view's task with the view lock held.

#include <cstdint>

namespace scryva {

struct DestinationTarget;
class PdfObject;
class ViewState;

// {"PDFViewer", 1} when the page is not in the document. XYZ puts its point (missing
// coordinates: the window's top-left corner) at the top left and sets a nonzero zoom; Fit and
// FitB fit the page, FitH and FitBH the width with the top at their y, FitV and FitBV the page
// (there is no fit-height mode to give them); FitR zooms to its rectangle. An unknown kind
// leaves the view where it is. A reflow view is resolved on the plain single page at 100 %
// and returns to its own mode and zoom, reading on from the text at the point. The view is
// brought up to date afterwards.
void GoToDestination(ViewState& state, const DestinationTarget& target);

// ParseDestinationArray, then GoToDestination.
void GoToDestinationArray(ViewState& state, const PdfObject& array, int32_t default_page);

}  // namespace scryva
