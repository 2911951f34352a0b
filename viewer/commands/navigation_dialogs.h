#pragma once
// The dialogs and the toolbar field that take a page number or a zoom value from the user.
// They run on the main task and post what they were given to the document view.

#include <array>
#include <cstdint>

namespace scryva {

class HostWindow;
class ViewerSession;

// Go To Page Number: asks until a page of the document or a cancel is given; a number below
// 1 or above the page count is answered with a message and the dialog comes back.
void RunGoToPageDialog(ViewerSession& session);
// Enter in the toolbar's page-number field: a page of the document is gone to; a number
// outside the document is answered with a message and the field shows its page again.
void GoToEnteredPage(ViewerSession& session, HostWindow* control);

// The zoom dialog's presets, in percent.
inline constexpr std::array<int32_t, 20> kZoomPresets = {
    8, 16, 25, 33, 50, 75, 100, 125, 150, 200, 250, 300, 350, 400, 500, 600, 700, 800, 900, 1000};
// The shown 16.16 scale in whole percent, rounded: 1 at least, 32,768 for a scale too large
// to count.
int32_t ZoomPercent(int32_t scale);
// The preset nearest to a percent value; between two equally near, the larger.
int32_t ZoomPresetIndex(int32_t percent);
// Zoom To %: the chosen percent (1 at least) becomes the explicit scale.
void RunZoomDialog(ViewerSession& session);

}  // namespace scryva
