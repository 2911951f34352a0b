#pragma once
// The view of the current document, as the session owns it and the menus read it.

#include <cstdint>

#include "runtime/fixed_rect.h"

namespace scryva {

class DrawingTarget;
class EngineContext;
class ViewerDocument;
class ViewerSession;

// What the menus' grayed and checked states depend on.
struct ViewMenuFacts {
  // -1 when the layout shows no page.
  int32_t current_page = -1;
  int32_t layout_mode = 0;
  // 1 fit width, 3 fit page, others a zoom value's mode.
  int32_t zoom_mode = 0;
  // 2: the pen draws a zoom rectangle.
  int32_t default_pen_mode = 0;
  bool can_go_to_next_page = false;
  bool can_go_to_previous_page = false;
};

// The session deletes the view through this base.
class DocumentView {
 public:
  DocumentView() = default;
  DocumentView(const DocumentView&) = delete;
  DocumentView& operator=(const DocumentView&) = delete;
  virtual ~DocumentView() = default;

  virtual ViewMenuFacts MenuFacts() const = 0;
  // The view has just been installed: it lays out and renders its first pages on its task.
  virtual void StartFirstUpdate() {}
  // Paints the part `clip` (window pixels) of the document window from what is drawn so far;
  // on the main task. A view with nothing to show paints nothing.
  virtual void PaintWindow(DrawingTarget& /*target*/, const IntRect& /*clip*/) {}
  // The document window has a new size: the view lays out again for it.
  virtual void ResizeWindow(int32_t /*width*/, int32_t /*height*/) {}
  // Nothing is left to render or lay out for what the window shows.
  virtual bool Settled() const { return true; }
};

// What a new view of a document is made with: the document window's size and its scroll bars
// (mode 1: shown as needed).
struct DocumentViewRequest {
  EngineContext& ctx;
  ViewerDocument& document;
  ViewerSession& session;
  int32_t window_width = 0;
  int32_t window_height = 0;
  int32_t horizontal_bar_mode = 1;
  int32_t horizontal_bar_height = 0;
  int32_t vertical_bar_mode = 1;
  int32_t vertical_bar_width = 0;
};

// Makes a view with NewAccounted; throws when it cannot.
using DocumentViewFactory = DocumentView* (*)(const DocumentViewRequest& request);

}  // namespace scryva
