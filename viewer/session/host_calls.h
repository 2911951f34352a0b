#pragma once
// The host's operations as any engine task may call them: each runs on the main task (at
// once when the caller is the main task), and an error the operation throws reaches the
// caller with its own domain and code. An operation that fails without throwing (a factory
// answering null) is no error: callers test the results.

#include <cstdint>

#include "runtime/fixed_rect.h"
#include "viewer/host/host_timer.h"
#include "viewer/host/scroll_bar_settings.h"

namespace scryva {

class DrawingTarget;
class EngineContext;
class HostWindow;
struct OutlineTreeItem;
class TreeViewHelper;
class ViewerHost;
struct MenuNode;

// Modes of HostCallTreeItem.
inline constexpr int32_t kTreeItemInsert = 0;
inline constexpr int32_t kTreeItemUpdate = 1;

// The window's tree helper; null without a window.
TreeViewHelper* HostCallGetTreeHelper(EngineContext& ctx, HostWindow* window);
// Inserts (with the parent and the previous sibling) or updates (with the second value) one
// bookmark item; nothing without a helper.
void HostCallTreeItem(EngineContext& ctx, TreeViewHelper* helper, OutlineTreeItem* item,
                      OutlineTreeItem* first_value, OutlineTreeItem* second_value, int32_t mode,
                      bool expanded);
void HostCallSetScrollBars(EngineContext& ctx, HostWindow* window,
                           const ScrollBarSettings& settings);
// `slot` receives the new timer, or null.
void HostCallCreateTimer(EngineContext& ctx, ViewerHost& host, int32_t period_ms, void* user_data,
                         HostTimerCallback callback, HostTimer*& slot);
// Destroys the slot's timer, if any, and clears the slot.
void HostCallDestroyTimer(EngineContext& ctx, ViewerHost& host, HostTimer*& slot);
// A kind-0 target of the window; null without a window, as after the windows are destroyed.
DrawingTarget* HostCallAcquireDrawingTarget(EngineContext& ctx, HostWindow* window);
void HostCallSetBusyCursor(EngineContext& ctx, ViewerHost& host, bool on);
// Suspends full screen when `suspend` is set, else resumes it; the host ignores the request
// when `argument` is set.
void HostCallSuspendFullScreen(EngineContext& ctx, ViewerHost& host, bool suspend, bool argument);
// Nothing without a window; then focuses `focus` when given.
void HostCallSetWindowFullScreen(EngineContext& ctx, HostWindow* window, HostWindow* focus,
                                 bool on);
void HostCallClearTree(EngineContext& ctx, HostWindow* window);
// Leaves `rect` alone without a window.
void HostCallGetWindowRect(EngineContext& ctx, HostWindow* window, IntRect& rect);
void HostCallSetWindowRect(EngineContext& ctx, HostWindow* window, const IntRect& rect);
void HostCallSetWindowText(EngineContext& ctx, HostWindow* window, const char16_t* text);
// Leaves both alone without a window.
void HostCallGetScrollBarSizes(EngineContext& ctx, HostWindow* window, int32_t& height,
                               int32_t& width);
// The window is carried for the host's sake only; the menu bar is the main window's.
void HostCallSetMenuBar(EngineContext& ctx, ViewerHost& host, const MenuNode* root,
                        HostWindow* window, int32_t menu_bar_id);

// A link to another document or to a URI: the host is told that one was followed and is
// given nothing of it.
void HostCallOpenRemoteDocument(EngineContext& ctx, ViewerHost& host);
void HostCallOpenUri(EngineContext& ctx, ViewerHost& host);

}  // namespace scryva
