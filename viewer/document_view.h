#pragma once
// The view of the current document, as the session owns it and the menus read it.

#include <cstdint>

namespace scryva {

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
};

}  // namespace scryva
