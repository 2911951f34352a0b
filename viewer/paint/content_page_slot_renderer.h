#pragma once
// The page-slot renderer of the program: it draws the visible part of a page view's slot
// from the page's content into the view's surface, through the layout's page matrix. A slow
// page shows while it draws: what is painted is copied into the surface first after 100 ms,
// then every 500 ms, and at the end.

#include <cstdint>

#include "viewer/pages/page_slot_renderer.h"

namespace scryva {

class ViewerHost;

class ContentPageSlotRenderer final : public PageSlotRenderer {
 public:
  explicit ContentPageSlotRenderer(ViewerHost& host) : host_(host) {}

  bool RenderPageSlot(PageView& view) override;

  static constexpr int32_t kFirstCopyMs = 100;
  static constexpr int32_t kCopyIntervalMs = 500;

 private:
  ViewerHost& host_;
};

}  // namespace scryva
