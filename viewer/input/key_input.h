#pragma once
// The keys and toolbar buttons as the application's window procedure hands them to the
// viewer: the keypad's characters, the arrows (one line with the pages rendered ahead that
// way), Home and End, the line and page steps, and the toolbar's buttons. Keys that come from
// a window other than the document window, or that need a document view when there is none,
// do nothing. Application entries let no error out.

#include <cstdint>

namespace scryva {

class HostWindow;
class ViewerContext;
class ViewerSession;

// The keypad: answers 1 for a character it handles, 0 for any other.
int32_t HandleCharKey(ViewerSession& session, uint32_t character);
int32_t ViewerCharKey(ViewerContext& context, uint32_t character);

enum class ViewerKeyId { kLeft, kRight, kUp, kDown, kHome, kEnd, kLineUp, kLineDown, kLineLeft,
                         kLineRight, kPageUp, kPageDown, kPageLeft, kPageRight };
// `window`: the window the key came from, null for none (a menu or soft key).
void HandleViewerKey(ViewerSession& session, HostWindow* window, ViewerKeyId key);
void ViewerKey(ViewerContext& context, HostWindow* window, ViewerKeyId key);

// A toolbar button (or the pane's toggle button) was pressed; afterwards the focus window has
// the focus again. Other controls are ignored.
void HandleControlCommand(ViewerSession& session, HostWindow* control);
void ViewerControlCommand(ViewerContext& context, HostWindow* control);

}  // namespace scryva
