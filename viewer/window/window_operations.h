#pragma once
// Keeping the host's windows in step with the viewer: full screen, the layout before a
// document shows, the document window's scroll bars, the page-number field and the focus.
// Each works from any task through the guarded host calls.

#include <cstdint>
#include <string>

#include "runtime/fixed_rect.h"
#include "viewer/host/scroll_bar_settings.h"

namespace scryva {

class HostWindow;
class ViewerContext;
class ViewerSession;

// Full screen is in effect while requested, unless the pane has no toggle button and shows.
// The host is told only when the effect changes; its errors are dropped and the request
// stays recorded.
void SetFullScreenState(ViewerSession& session, bool on);

// Before a new document shows: no full screen, the pane hidden, the pane strip as high as the
// document's bookmarks need, the document window below it down to the toolbar.
void RefitViewerWindows(ViewerSession& session);

// The settings for an extent and a visible area in the same 64-bit coordinates, measured from
// the extent's origin and scaled so that every value fits in 31 bits; an axis whose visible
// span covers its total gets no bar. An inverted extent has no bar.
ScrollBarSettings ComputeScrollBars(const WideRect& extent, const WideRect& visible);
void UpdateScrollBars(ViewerSession& session, const WideRect& extent, const WideRect& visible);

// Units of the page-number field's text, the terminator included.
inline constexpr size_t kPageNumberCapacity = 64;

// Writes "page/count" (1-based page) into the page-number field when the page changed or a
// refresh was forced; the zoom is always kept. Without a document or a field the forced
// refresh stays pending.
void UpdatePageNumberControl(ViewerSession& session, int32_t page_index, int32_t zoom);
// The field's text: at most `capacity` units with the terminator; the separator only with room
// for it and one more unit, the count cut to the room left.
std::u16string FormatPageNumberText(int64_t page_number, int64_t page_count, size_t capacity);

// Application entries: a control got the focus (the page-number field selects its text); the
// application came to the front (the focus window takes the focus back).
void ViewerOnControlFocus(ViewerContext& context, HostWindow* window);
void ViewerRestoreFocus(ViewerContext& context);

// Application entry for an owner-drawn button: state 1 is pressed. Always 0.
int32_t ViewerDrawButton(ViewerContext& context, HostWindow* window, int32_t state);

}  // namespace scryva
