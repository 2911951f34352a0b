#include "viewer/window/child_window_layout.h"

#include <algorithm>

#include "viewer/host/host_window.h"
#include "viewer/host/viewer_host.h"
#include "viewer/menus/menu_tree.h"
#include "viewer/session/button_image.h"
#include "viewer/session/document_view.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_session.h"

namespace scryva {
namespace {

// The toolbar's windows by what they show: the button artwork was drawn in the order of the
// windows, the first four before the page-number field and five after it.
struct ToolbarSlotRole {
  ViewerWindowSlot slot;
  ToolbarRole role;
};
constexpr ToolbarSlotRole kToolbarRoles[] = {
    {static_cast<ViewerWindowSlot>(kFirstToolbarButton + 0), ToolbarRole::kFirstPage},
    {static_cast<ViewerWindowSlot>(kFirstToolbarButton + 1), ToolbarRole::kPreviousPage},
    {static_cast<ViewerWindowSlot>(kFirstToolbarButton + 2), ToolbarRole::kZoomOut},
    {static_cast<ViewerWindowSlot>(kFirstToolbarButton + 3), ToolbarRole::kZoomIn},
    {static_cast<ViewerWindowSlot>(kLaterToolbarButton + 0), ToolbarRole::kNextPage},
    {static_cast<ViewerWindowSlot>(kLaterToolbarButton + 1), ToolbarRole::kLastPage},
    {static_cast<ViewerWindowSlot>(kLaterToolbarButton + 2), ToolbarRole::kFitWidth},
    {static_cast<ViewerWindowSlot>(kLaterToolbarButton + 3), ToolbarRole::kFitScreen},
    {static_cast<ViewerWindowSlot>(kLaterToolbarButton + 4), ToolbarRole::kFind},
};

HostWindow* ButtonWithRole(ViewerSession& session, ToolbarRole role) {
  for (const ToolbarSlotRole& entry : kToolbarRoles) {
    if (entry.role == role) return session.Window(entry.slot);
  }
  return nullptr;
}

IntRect NonNegative(IntRect r) {
  r.x1 = std::max(r.x1, r.x0);
  r.y1 = std::max(r.y1, r.y0);
  return r;
}

bool SameRect(const IntRect& a, const IntRect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

void Show(HostWindow* window, bool visible) {
  if (window != nullptr) window->Show(visible);
}

void Place(HostWindow* window, const IntRect& rect) {
  if (window != nullptr) window->SetRect(NonNegative(rect));
}

// The split between tree and document stays between three units from the top and four units
// (and the toolbar) from the bottom.
void ClampSplit(ViewerSession& session, int32_t height) {
  const int32_t unit = session.pane_unit;
  int32_t maximum = height - 4 * unit;
  if (session.Window(kToolbarStrip) != nullptr) maximum -= session.toolbar_height;
  const int32_t minimum = 3 * unit;
  maximum = std::max(maximum, minimum);
  session.pane_split_minimum = minimum;
  session.pane_split_maximum = maximum;
  int32_t& split = session.pane_split_position;
  if (split == -1) split = (minimum + maximum) / 2;
  split = std::clamp(split, minimum, maximum);
}

void PlacePaneStrip(ViewerSession& session, const IntRect& strip_rect) {
  HostWindow* strip = session.Window(kPaneStrip);
  const IntRect rect = NonNegative(strip_rect);
  if (SameRect(rect, strip->GetRect())) return;
  strip->SetRect(rect);
  const int32_t grip = std::max(1, session.pane_unit / 12);
  if (HostWindow* toggle = session.Window(kPaneToggleButton)) {
    if (ButtonImage* image = toggle->ViewerButtonImage()) image->scale = grip;
    const int32_t x = (rect.x1 - rect.x0 - 11 * grip) / 2;
    toggle->SetRect({x, 0, x + 11 * grip, rect.y1 - rect.y0});
  }
}

void PlaceToolbarButtons(ViewerSession& session, int32_t width) {
  const int32_t height = session.toolbar_height;
  int32_t n = std::max(1, height / 20);
  // A narrow strip keeps the buttons at their own size.
  if (n > 1 && width * 13 / 16 < 180) n = 1;
  const int32_t gap = (height - 18 * n) / 2;
  const int32_t size = 17 * n;
  const int32_t top = 2 * gap;
  for (const ToolbarSlotRole& entry : kToolbarRoles) {
    if (HostWindow* button = session.Window(entry.slot)) {
      if (ButtonImage* image = button->ViewerButtonImage()) image->scale = n;
    }
  }
  auto at = [&](ToolbarRole role, int32_t left) {
    Place(ButtonWithRole(session, role), {left, top, left + size, top + size});
    return left + size;
  };
  int32_t x = at(ToolbarRole::kFitWidth, 2 * gap);
  at(ToolbarRole::kFitScreen, x + gap);
  const int32_t edit_width = std::min(51 * n, width * 3 / 16);
  const int32_t edit_left = width / 2 - edit_width / 2;
  Place(session.Window(kPageNumberEdit), {edit_left, top, edit_left + edit_width, top + size});
  const int32_t previous_left = edit_left - gap - size;
  at(ToolbarRole::kPreviousPage, previous_left);
  at(ToolbarRole::kFirstPage, previous_left - gap - size);
  x = at(ToolbarRole::kNextPage, edit_left + edit_width + gap);
  x = at(ToolbarRole::kLastPage, x + gap);
  at(ToolbarRole::kFind, x + gap);
  const int32_t zoom_in_left = width - 2 * gap - size;
  at(ToolbarRole::kZoomIn, zoom_in_left);
  at(ToolbarRole::kZoomOut, zoom_in_left - gap - size);
}

}  // namespace

bool IsFullScreenActive(const ViewerSession& session) {
  return session.full_screen && (session.mode.bookmark_pane || !session.pane_shown);
}

void LayoutChildWindows(ViewerSession& session, int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  const bool pane_strip = session.mode.bookmark_pane;
  const bool full_screen = IsFullScreenActive(session);
  HostWindow* tree = session.Window(kBookmarkTree);
  HostWindow* document = session.Window(kDocumentWindow);
  HostWindow* toolbar = session.Window(kToolbarStrip);
  if (pane_strip) ClampSplit(session, height);

  IntRect t{0, 0, width, height};
  IntRect d{0, 0, width, height};
  if (!full_screen && toolbar != nullptr) d.y1 = height - session.toolbar_height;
  // The toolbar shows wherever the document does (the Smartphone's pane hides both).
  Show(toolbar, true);
  if (!session.has_bookmarks) {
    Show(tree, false);
    Show(document, true);
    if (session.Window(kPaneStrip) != nullptr) t.y0 = t.y1 = 0;
  } else if (!session.pane_shown) {
    Show(tree, false);
    Show(document, true);
    t.y0 = t.y1 = 0;
    if (!full_screen && pane_strip) d.y0 += session.pane_strip_height;
  } else if (!pane_strip) {
    // The tree takes the whole client area.
    Show(tree, true);
    Show(document, false);
    Show(toolbar, false);
  } else {
    Show(tree, !full_screen);
    Show(document, true);
    if (!full_screen) {
      t.y1 = session.pane_split_position;
      d.y0 = t.y1 + session.pane_unit;
    } else {
      t.y1 = t.y0;
    }
  }
  // A client area shorter than the pane and the toolbar leaves the document window empty,
  // never inverted.
  t = NonNegative(t);
  d = NonNegative(d);
  Place(tree, t);
  if (session.Window(kPaneStrip) != nullptr) PlacePaneStrip(session, {t.x0, t.y1, t.x1, d.y0});
  if (toolbar != nullptr) {
    const IntRect strip{0, full_screen ? height : std::max(0, height - session.toolbar_height),
                        width, height};
    if (!SameRect(strip, toolbar->GetRect())) {
      toolbar->SetRect(strip);
      PlaceToolbarButtons(session, width);
    }
  }
  if (session.pane_remembered && document != nullptr) {
    document->SetRect(d);
    if (DocumentView* view = session.document_view.Get()) {
      view->ResizeWindow(d.x1 - d.x0, d.y1 - d.y0);
    }
  }
}

void ToggleBookmarkPane(ViewerSession& session) {
  HostWindow* main = session.Window(kMainWindow);
  if (main == nullptr) return;
  EngineContext& ctx = session.Engine();
  const bool before = IsFullScreenActive(session);
  const bool was_shown = session.pane_shown;
  session.pane_shown = !was_shown;
  const bool own_strip = session.mode.bookmark_pane;
  if (!own_strip) session.pane_remembered = was_shown;
  const bool after = IsFullScreenActive(session);
  if (before && !after) HostCallSetWindowFullScreen(ctx, main, nullptr, false);
  const IntRect rect = main->GetRect();
  Show(session.Window(kBookmarkTree), session.pane_shown);
  if (!own_strip) {
    if (session.pane_shown) {
      HostCallSetMenuBar(ctx, session.Host(), session.pane_menu, main, kPaneMenuBar);
    } else {
      HostCallSetMenuBar(ctx, session.Host(), session.menu_root, main, kMainMenuBar);
    }
    session.windows[kFocusWindow] =
        session.Window(session.pane_shown ? kBookmarkTree : kDocumentWindow);
    if (HostWindow* focus = session.Window(kFocusWindow)) focus->Focus();
  }
  LayoutChildWindows(session, rect.x1 - rect.x0, rect.y1 - rect.y0);
  if (!before && after) {
    HostCallSetWindowFullScreen(ctx, main, session.Window(kDocumentWindow), true);
  }
}

void LayOutAtStart(ViewerSession& session) {
  HostWindow* main = session.Window(kMainWindow);
  if (main == nullptr) return;
  const IntRect screen = session.Host().GetUsableScreenRect();
  const IntRect rect = main->GetRect();
  if (SameRect(screen, rect)) {
    LayoutChildWindows(session, rect.x1 - rect.x0, rect.y1 - rect.y0);
  } else {
    main->SetRect(screen);
  }
}

ToolbarRole ToolbarButtonRole(const ViewerSession& session, const HostWindow* control) {
  if (control == nullptr) return ToolbarRole::kNone;
  if (control == session.Window(kPaneToggleButton)) return ToolbarRole::kPane;
  for (const ToolbarSlotRole& entry : kToolbarRoles) {
    if (session.Window(entry.slot) == control) return entry.role;
  }
  return ToolbarRole::kNone;
}

}  // namespace scryva
