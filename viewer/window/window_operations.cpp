#include "viewer/window/window_operations.h"

#include <algorithm>
#include <string>

#include "runtime/try_frame.h"
#include "viewer/host/host_window.h"
#include "viewer/session/application_entry.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/window/child_window_layout.h"

namespace scryva {
namespace {

__extension__ using Int128 = __int128;

IntRect WindowRect(ViewerSession& session, HostWindow* window) {
  IntRect rect;
  HostCallGetWindowRect(session.Engine(), window, rect);
  return rect;
}

// One axis of the scroll bars: (position, end, total), or none.
struct ScrollAxis {
  int32_t position = 0;
  int32_t end = 0;
  int32_t total = 0;
  bool no_bar = true;
};

// In 128 bits: an extent near the 64-bit limits would overflow the rounding sum, and an
// inverted one would give a scale of 0.
ScrollAxis ComputeAxis(int64_t extent_end, int64_t visible_start, int64_t visible_end) {
  constexpr Int128 kLimit = 0x7FFFFFFF;
  const Int128 scale = std::max<Int128>((Int128{extent_end} + kLimit) / kLimit, 1);
  const Int128 total = extent_end / scale;
  const Int128 position = std::clamp<Int128>(visible_start / scale, 0, kLimit - 1);
  const Int128 end = std::clamp<Int128>(visible_end / scale, position + 1, kLimit);
  ScrollAxis axis;
  if (end - position >= total) return axis;
  axis.position = static_cast<int32_t>(position);
  axis.end = static_cast<int32_t>(end);
  axis.total = static_cast<int32_t>(total);
  axis.no_bar = false;
  return axis;
}

void AppendDecimal(std::u16string& out, int64_t value, size_t room) {
  const std::string digits = std::to_string(value);
  for (size_t i = 0; i < digits.size() && i < room; ++i) out.push_back(digits[i]);
}

}  // namespace

void SetFullScreenState(ViewerSession& session, bool on) {
  if (on == session.full_screen) return;
  const bool before = IsFullScreenActive(session);
  session.full_screen = on;
  const bool after = IsFullScreenActive(session);
  if (before == after) return;
  TryRun(session.Engine(), [&] {
    HostCallSetWindowFullScreen(session.Engine(), session.Window(kMainWindow),
                                after ? session.Window(kDocumentWindow) : nullptr, after);
  });
}

void RefitViewerWindows(ViewerSession& session) {
  SetFullScreenState(session, false);
  const IntRect main = WindowRect(session, session.Window(kMainWindow));
  int32_t available = main.y1 - main.y0;
  if (session.Window(kToolbarStrip) != nullptr) available -= session.toolbar_height;
  session.pane_shown = false;
  int32_t strip_height = 0;
  if (HostWindow* tree = session.Window(kBookmarkTree)) {
    if (HostWindow* strip = session.Window(kPaneStrip)) {
      strip_height = session.has_bookmarks ? session.pane_strip_height : 0;
      const IntRect rect = WindowRect(session, strip);
      if (rect.y0 != 0 || rect.y1 != strip_height) {
        HostCallSetWindowRect(session.Engine(), strip, {rect.x0, 0, rect.x1, strip_height});
      }
      if (HostWindow* toggle = session.Window(kPaneToggleButton)) {
        const ButtonImage* image = toggle->ViewerButtonImage();
        const int32_t width = 11 * (image != nullptr ? image->scale : 1);
        const int32_t x = (rect.x1 - rect.x0 - width) / 2;
        HostCallSetWindowRect(session.Engine(), toggle, {x, 0, x + width, strip_height});
      }
    }
    const IntRect rect = WindowRect(session, tree);
    if (rect.y0 != 0 || rect.y1 != 0) {
      HostCallSetWindowRect(session.Engine(), tree, {rect.x0, 0, rect.x1, 0});
    }
  }
  if (HostWindow* document = session.Window(kDocumentWindow)) {
    const IntRect rect = WindowRect(session, document);
    if (rect.y0 != strip_height || rect.y1 != available) {
      HostCallSetWindowRect(session.Engine(), document,
                            {rect.x0, strip_height, rect.x1, available});
    }
  }
}

ScrollBarSettings ComputeScrollBars(const WideRect& extent, const WideRect& visible) {
  // Negating the origin saturates; only an origin at the very 64-bit minimum is off by one.
  const int64_t dx = extent.x0 == INT64_MIN ? INT64_MAX : -extent.x0;
  const int64_t dy = extent.y0 == INT64_MIN ? INT64_MAX : -extent.y0;
  const WideRect e = TranslateWideRect(extent, dx, dy);
  const WideRect v = TranslateWideRect(visible, dx, dy);
  const ScrollAxis x = ComputeAxis(e.x1, v.x0, v.x1);
  const ScrollAxis y = ComputeAxis(e.y1, v.y0, v.y1);
  return {x.position, x.end, x.total, y.position, y.end, y.total, x.no_bar, y.no_bar};
}

void UpdateScrollBars(ViewerSession& session, const WideRect& extent, const WideRect& visible) {
  HostCallSetScrollBars(session.Engine(), session.Window(kDocumentWindow),
                        ComputeScrollBars(extent, visible));
}

std::u16string FormatPageNumberText(int64_t page_number, int64_t page_count, size_t capacity) {
  std::u16string text;
  if (capacity == 0) return text;
  const size_t room = capacity - 1;
  AppendDecimal(text, page_number, room);
  if (text.size() + 2 <= room) {
    text.push_back(u'/');
    AppendDecimal(text, page_count, room - text.size());
  }
  return text;
}

void UpdatePageNumberControl(ViewerSession& session, int32_t page_index, int32_t zoom) {
  session.current_zoom = zoom;
  if (!session.page_number_refresh_forced && page_index == session.shown_page) return;
  session.shown_page = page_index;
  HostWindow* field = session.Window(kPageNumberEdit);
  if (!session.current_document || field == nullptr) return;
  const std::u16string text =
      FormatPageNumberText(int64_t{page_index} + 1, session.page_count, kPageNumberCapacity);
  HostCallSetWindowText(session.Engine(), field, text.c_str());
  session.page_number_refresh_forced = false;
}

void ViewerOnControlFocus(ViewerContext& context, HostWindow* window) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] {
    if (window != nullptr && window == session.Window(kPageNumberEdit)) window->SelectAllText();
  });
}

void ViewerRestoreFocus(ViewerContext& context) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] {
    if (HostWindow* focus = session.Window(kFocusWindow)) focus->Focus();
  });
}

}  // namespace scryva
