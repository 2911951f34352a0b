#pragma once
// The viewer's windows inside the main window's client area: the bookmark tree above the
// bookmark-pane strip with its toggle button, the document window, and at the bottom the
// toolbar strip with its nine buttons around the page-number field. Laid out again whenever
// the client size changes, the pane splitter moves, or the pane is shown or hidden.

#include <cstdint>

namespace scryva {

class HostWindow;
class ViewerSession;

// Full screen is in effect: requested, and either the pane has its own strip or it is hidden.
bool IsFullScreenActive(const ViewerSession& session);

// Places every window for a client area of W x H (a negative size counts as 0) and posts the
// document window's new size to the document view. No rectangle gets a negative width or
// height, however small the client area.
void LayoutChildWindows(ViewerSession& session, int32_t width, int32_t height);

// Shows or hides the bookmark pane (leaving or entering full screen as its effect changes),
// with the menus and focus that go with it, and lays the windows out again.
void ToggleBookmarkPane(ViewerSession& session);

// At start: the windows laid out in the main window when it already covers the usable screen,
// else the main window moved there (its size message lays them out).
void LayOutAtStart(ViewerSession& session);

// What a toolbar button does, by the window the host made for it.
enum class ToolbarRole { kNone, kPane, kFitWidth, kFitScreen, kFirstPage, kPreviousPage,
                         kNextPage, kLastPage, kFind, kZoomOut, kZoomIn };
ToolbarRole ToolbarButtonRole(const ViewerSession& session, const HostWindow* control);

}  // namespace scryva
