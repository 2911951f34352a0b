#pragma once
// The viewer's menu and soft-key commands, and the scrolling entries of the document window,
// as the application calls them. Application entries let no error out.

#include <cstdint>

namespace scryva {

class HostWindow;
class ViewerContext;
class ViewerSession;

// Command identifiers (the menu tree's), those that do something.
enum ViewerCommandId : uint32_t {
  kCommandExit = 102,
  kCommandZoomIn = 105,
  kCommandZoomOut = 106,
  kCommandQuickZoom = 107,
  kCommandZoomTo = 108,
  kCommandFitScreen = 109,
  kCommandFitWidth = 110,
  kCommandFindText = 112,
  kCommandFindNext = 113,
  kCommandRotateRight = 115,
  kCommandRotateLeft = 116,
  kCommandSinglePage = 117,
  kCommandContinuous = 118,
  kCommandReflow = 119,
  kCommandFullScreen = 120,
  kCommandGoToPage = 122,
  kCommandNextPage = 123,
  kCommandPreviousPage = 124,
  kCommandFirstPage = 125,
  kCommandLastPage = 126,
  kCommandOpen = 128,
  kCommandBookmarks = 129,
  kCommandSelect = 130,
  kCommandCancel = 131,
  kCommandDetails = 132,
  kCommandAbout = 133,
  kCommandCancelSearch = 135,
};

// Maps an identifier to its operation; operations that need a document view do nothing
// without one.
void DispatchViewerCommand(ViewerSession& session, uint32_t id);

// --- Application entries.
void ViewerCommand(ViewerContext& context, uint32_t id);
// A scroll-bar thumb: (position, page, range) of the horizontal or vertical bar.
void ViewerScrollToX(ViewerContext& context, int32_t position, int32_t page, int32_t range);
void ViewerScrollToY(ViewerContext& context, int32_t position, int32_t page, int32_t range);
// The bars' arrows and troughs, and the wheel.
enum class ScrollStep { kLineUp, kLineDown, kLineLeft, kLineRight, kPageUp, kPageDown, kPageLeft,
                        kPageRight };
void ViewerScrollStep(ViewerContext& context, ScrollStep step);
// Enter in the toolbar's page-number field.
void ViewerPageNumberEnter(ViewerContext& context, HostWindow* control);

}  // namespace scryva
