#pragma once
// A view's parameters and its layout, kept up to date: a pure move of the view reuses the
// layout's slots (the quick path), anything else lays the document out again.

#include <cstdint>

#include "runtime/task_semaphore.h"
#include "viewer/layout/page_layout.h"
#include "viewer/layout/view_params.h"

namespace scryva {

class EngineContext;
class LayoutReflowSource;
class PageTable;

// The quick path: when `params` differ from the layout's only in the position's point, window
// pixel and fractions (and the bars), moves the layout's view rectangle there, clamped into the
// extent, and answers true, provided the laid-out area still covers it and the slots agree on
// being reflowed or not. Otherwise the layout is unchanged and the answer false.
bool TryMoveView(const ViewParams& params, PageLayout& layout);

class ViewLayout {
 public:
  ViewLayout(EngineContext& ctx, const ViewParams& params, int32_t page_count);

  // Brings `layout` up to date with `params` under the layout lock. With `refresh`, a layout
  // that has provisional slots is computed again, loading what it can. Answers true when the
  // layout was brought up to date (the page views must follow it).
  bool UpdateLayout(PageTable& table, LayoutReflowSource* reflow, bool refresh);

  // What the user asked for. Writers set `layout_dirty`, and `params_changed` as well when
  // the change must not take the quick path.
  ViewParams params;
  bool layout_dirty = true;
  bool params_changed = true;
  PageLayout layout;
  // Held while the layout is computed or exchanged.
  TaskSemaphore layout_lock;

 private:
  EngineContext& ctx_;
};

}  // namespace scryva
