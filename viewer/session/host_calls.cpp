#include "viewer/session/host_calls.h"

#include <utility>

#include "runtime/main_task_call.h"
#include "viewer/host/drawing_target.h"
#include "viewer/host/tree_view_helper.h"
#include "viewer/host/viewer_host.h"

namespace scryva {

TreeViewHelper* HostCallGetTreeHelper(EngineContext& ctx, HostWindow* window) {
  return CallOnMainTask(ctx, [&]() -> TreeViewHelper* {
    return window != nullptr ? window->TreeHelper() : nullptr;
  });
}

void HostCallTreeItem(EngineContext& ctx, TreeViewHelper* helper, OutlineTreeItem* item,
                      OutlineTreeItem* first_value, OutlineTreeItem* second_value, int32_t mode,
                      bool expanded) {
  CallOnMainTask(ctx, [&] {
    if (helper == nullptr) return;
    if (mode == kTreeItemInsert) {
      helper->InsertItem(item, first_value, second_value, expanded);
    } else if (mode == kTreeItemUpdate) {
      helper->UpdateItem(item, first_value, expanded);
    }
  });
}

void HostCallOpenRemoteDocument(EngineContext& ctx, ViewerHost& host) {
  CallOnMainTask(ctx, [&] { host.OpenRemoteDocument(u""); });
}

void HostCallOpenUri(EngineContext& ctx, ViewerHost& host) {
  CallOnMainTask(ctx, [&] { host.OpenUri(u""); });
}

void HostCallSetScrollBars(EngineContext& ctx, HostWindow* window,
                           const ScrollBarSettings& settings) {
  CallOnMainTask(ctx, [&] {
    if (window != nullptr) window->SetScrollBars(settings);
  });
}

void HostCallCreateTimer(EngineContext& ctx, ViewerHost& host, int32_t period_ms, void* user_data,
                         HostTimerCallback callback, HostTimer*& slot) {
  CallOnMainTask(ctx, [&] { slot = host.CreateTimer(period_ms, user_data, callback); });
}

void HostCallDestroyTimer(EngineContext& ctx, ViewerHost& host, HostTimer*& slot) {
  CallOnMainTask(ctx, [&] {
    if (slot == nullptr) return;
    host.DestroyTimer(slot);
    slot = nullptr;
  });
}

DrawingTarget* HostCallAcquireDrawingTarget(EngineContext& ctx, HostWindow* window) {
  return CallOnMainTask(ctx, [&]() -> DrawingTarget* {
    return window != nullptr ? window->AcquireDrawingTarget(0) : nullptr;
  });
}

void HostCallSetBusyCursor(EngineContext& ctx, ViewerHost& host, bool on) {
  CallOnMainTask(ctx, [&] { host.SetBusyCursor(on); });
}

void HostCallSuspendFullScreen(EngineContext& ctx, ViewerHost& host, bool suspend, bool argument) {
  CallOnMainTask(ctx, [&] {
    if (suspend) {
      host.SuspendFullScreen(argument);
    } else {
      host.ResumeFullScreen(argument);
    }
  });
}

void HostCallSetWindowFullScreen(EngineContext& ctx, HostWindow* window, HostWindow* focus,
                                 bool on) {
  CallOnMainTask(ctx, [&] {
    if (window == nullptr) return;
    window->SetFullScreen(on);
    if (focus != nullptr) focus->Focus();
  });
}

void HostCallClearTree(EngineContext& ctx, HostWindow* window) {
  CallOnMainTask(ctx, [&] {
    if (window == nullptr) return;
    if (TreeViewHelper* helper = window->TreeHelper()) helper->Clear();
  });
}

void HostCallGetWindowRect(EngineContext& ctx, HostWindow* window, IntRect& rect) {
  CallOnMainTask(ctx, [&] {
    if (window != nullptr) rect = window->GetRect();
  });
}

void HostCallSetWindowRect(EngineContext& ctx, HostWindow* window, const IntRect& rect) {
  CallOnMainTask(ctx, [&] {
    if (window != nullptr) window->SetRect(rect);
  });
}

void HostCallSetWindowText(EngineContext& ctx, HostWindow* window, const char16_t* text) {
  CallOnMainTask(ctx, [&] {
    if (window != nullptr) window->SetText(text);
  });
}

void HostCallGetScrollBarSizes(EngineContext& ctx, HostWindow* window, int32_t& height,
                               int32_t& width) {
  CallOnMainTask(ctx, [&] {
    if (window == nullptr) return;
    height = window->HorizontalScrollBarHeight();
    width = window->VerticalScrollBarWidth();
  });
}

void HostCallSetMenuBar(EngineContext& ctx, ViewerHost& host, const MenuNode* root,
                        HostWindow* /*window*/, int32_t menu_bar_id) {
  CallOnMainTask(ctx, [&] { host.SetMenuBar(root, menu_bar_id); });
}

}  // namespace scryva
