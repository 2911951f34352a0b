// Edits: one line that scrolls sideways, or many lines that scroll down, wrapped unless they
// scroll sideways too (ES_AUTOHSCROLL). Keys and pen move the caret (Shift extends the
// selection), characters replace the selection. The caret and the selection show only while
// the edit has the focus.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/ui/controls/control_support.h"
#include "platform/ui/controls/controls.h"
#include "platform/ui/controls/edit_text.h"

namespace scryva::ui {

namespace {

// The most units an edit takes from typing when no limit was set.
constexpr size_t kDefaultLimit = 30000;
constexpr size_t kLargestLimit = 0x7FFFFFFE;

struct EditState final : ControlState {
  std::u16string text;
  size_t anchor = 0;
  size_t caret = 0;
  size_t limit = kDefaultLimit;
  int32_t scroll_x = 0;   // single line: pixels scrolled off the left
  size_t first_line = 0;  // many lines: the top visible line
  bool dragging = false;
  bool resizing = false;  // the scroll bar coming or going resizes the client within a resize
  bool taking_focus = false;       // a tap is giving the edit the focus
  bool selected_on_focus = false;  // meanwhile the owner chose a selection (EM_SETSEL)
};

// Where the text lies in the client area and how it is cut into lines.
struct EditLayout {
  std::vector<int32_t> x;  // pen position at each unit boundary
  std::vector<EditLine> lines;
  Rect area;  // client area inside the margins
  int32_t line_height = 1;
  size_t visible_lines = 1;
};

EditState& EditStateOf(WindowSystem& system, Hwnd hwnd) {
  if (auto* state = dynamic_cast<EditState*>(system.GetControlState(hwnd))) return *state;
  auto fresh = std::make_unique<EditState>();
  EditState& ref = *fresh;
  // The text given at creation sits in the window record.
  Msg length{WM_GETTEXTLENGTH, 0, 0};
  fresh->text.resize(static_cast<size_t>(system.DefWindowProc(hwnd, length)));
  Msg get{WM_GETTEXT, fresh->text.size() + 1, 0};
  std::u16string buffer(fresh->text.size() + 1, u'\0');
  get.lParam = reinterpret_cast<intptr_t>(buffer.data());
  system.DefWindowProc(hwnd, get);
  fresh->text.assign(buffer.data(), fresh->text.size());
  system.SetControlState(hwnd, std::move(fresh));
  return ref;
}

uint32_t StyleOf(WindowSystem& system, Hwnd hwnd) { return system.GetStyle(hwnd); }

bool IsMultiline(WindowSystem& system, Hwnd hwnd) {
  return (StyleOf(system, hwnd) & ES_MULTILINE) != 0;
}

// A line that passes the right edge scrolls sideways rather than wrapping: always in one
// line, and in many lines that asked for it (then only line breaks begin a line).
bool ScrollsSideways(WindowSystem& system, Hwnd hwnd) {
  return !IsMultiline(system, hwnd) || (StyleOf(system, hwnd) & ES_AUTOHSCROLL) != 0;
}

size_t SelStart(const EditState& s) { return std::min(s.anchor, s.caret); }
size_t SelEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

char32_t CodePointAt(std::u16string_view text, size_t at, size_t next) {
  if (next == at + 2 && text[at] >= 0xD800 && text[at] <= 0xDBFF) {
    return 0x10000 + ((static_cast<char32_t>(text[at]) - 0xD800) << 10) + (text[at + 1] - 0xDC00);
  }
  return text[at];
}

// What is drawn for text[start, end): stars for a password, one per code point.
std::u16string Shown(WindowSystem& system, Hwnd hwnd, std::u16string_view text, size_t start,
                     size_t end) {
  if (!(StyleOf(system, hwnd) & ES_PASSWORD))
    return std::u16string(text.substr(start, end - start));
  std::u16string stars;
  for (size_t i = start; i < end; i = NextBoundary(text, i)) stars.push_back(u'*');
  return stars;
}

EditLayout Layout(WindowSystem& system, Hwnd hwnd, const EditState& state, Hdc dc) {
  Gdi& gdi = system.Graphics();
  EditLayout layout;
  Rect client;
  system.GetClientRect(hwnd, client);
  const int32_t margin = Scaled(system, 2);
  layout.area = {client.left + margin, client.top + margin / 2, client.right - margin,
                 client.bottom - margin / 2};
  TextMetrics tm;
  gdi.GetTextMetrics(dc, tm);
  layout.line_height = std::max(1, tm.height);
  layout.visible_lines =
      static_cast<size_t>(std::max(1, layout.area.Height() / layout.line_height));
  const std::u16string_view text = state.text;
  const bool password = (StyleOf(system, hwnd) & ES_PASSWORD) != 0;
  // Widths by code point: a long text measures each distinct character once.
  std::unordered_map<char32_t, int32_t> widths;
  layout.x.assign(text.size() + 1, 0);
  int32_t pen = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t next = NextBoundary(text, i);
    const char32_t cp = password ? U'*' : CodePointAt(text, i, next);
    int32_t w = 0;
    if (cp != U'\r' && cp != U'\n') {
      auto found = widths.find(cp);
      if (found == widths.end()) {
        Size size;
        const std::u16string one =
            password ? std::u16string(u"*") : std::u16string(text.substr(i, next - i));
        gdi.GetTextExtentPoint(dc, one, size);
        found = widths.emplace(cp, size.cx).first;
      }
      w = found->second;
    }
    for (size_t k = i + 1; k < next; ++k) layout.x[k] = pen;
    pen += w;
    layout.x[next] = pen;
    i = next;
  }
  if (IsMultiline(system, hwnd)) {
    const int32_t width =
        ScrollsSideways(system, hwnd) ? INT32_MAX : std::max(1, layout.area.Width());
    layout.lines = WrapLines(text, layout.x, width);
  } else {
    layout.lines = {EditLine{0, text.size()}};
  }
  return layout;
}

size_t LineOf(const EditLayout& layout, size_t at) {
  for (size_t i = layout.lines.size(); i-- > 0;) {
    if (layout.lines[i].start <= at) return i;
  }
  return 0;
}

// The left of a line's text in client coordinates.
int32_t LineLeft(WindowSystem& system, Hwnd hwnd, const EditState& state, const EditLayout& layout,
                 const EditLine& line) {
  const int32_t width = layout.x[line.end] - layout.x[line.start];
  const uint32_t align = StyleOf(system, hwnd) & 3;
  int32_t left = layout.area.left;
  if (width < layout.area.Width()) {
    if (align == ES_CENTER) left += (layout.area.Width() - width) / 2;
    if (align == ES_RIGHT) left += layout.area.Width() - width;
  }
  if (ScrollsSideways(system, hwnd)) left -= state.scroll_x;
  return left;
}

// Measures with the edit's font on a context of its own.
template <typename Body>
auto WithLayout(WindowSystem& system, Hwnd hwnd, const EditState& state, Body body) {
  const Hdc dc = system.GetDC(hwnd);
  auto result = [&] {
    ControlFont font(system, hwnd, dc);
    const EditLayout layout = Layout(system, hwnd, state, dc);
    return body(layout);
  }();
  system.ReleaseDC(hwnd, dc);
  return result;
}

void UpdateEditScrollBar(WindowSystem& system, Hwnd hwnd, const EditState& state,
                     const EditLayout& layout) {
  if (!(StyleOf(system, hwnd) & WS_VSCROLL)) return;
  ScrollInfo info;
  info.min = 0;
  info.max = static_cast<int32_t>(std::min<size_t>(layout.lines.size(), INT32_MAX)) - 1;
  info.page = static_cast<uint32_t>(layout.visible_lines);
  info.pos = static_cast<int32_t>(std::min<size_t>(state.first_line, INT32_MAX));
  system.SetScrollInfo(hwnd, SB_VERT, info, true);
}

// Scrolls so that the caret is in view.
void ScrollToCaret(WindowSystem& system, Hwnd hwnd, EditState& state) {
  WithLayout(system, hwnd, state, [&](const EditLayout& layout) {
    const size_t line = LineOf(layout, state.caret);
    if (IsMultiline(system, hwnd)) {
      if (line < state.first_line) state.first_line = line;
      if (line >= state.first_line + layout.visible_lines)
        state.first_line = line + 1 - layout.visible_lines;
      state.first_line = std::min(state.first_line, layout.lines.size() - 1);
    }
    if (ScrollsSideways(system, hwnd)) {
      // Measured along the caret's line.
      const int32_t start = layout.x[layout.lines[line].start];
      const int32_t caret = layout.x[state.caret] - start;
      const int32_t room = std::max(1, layout.area.Width() - Scaled(system, 1));
      if (caret - state.scroll_x > room) state.scroll_x = caret - room;
      if (caret < state.scroll_x) state.scroll_x = std::max(0, caret - room / 3);
      const int32_t total = layout.x[layout.lines[line].end] - start;
      if (state.scroll_x > 0 && total - state.scroll_x < room)
        state.scroll_x = std::max(0, total - room);
    }
    UpdateEditScrollBar(system, hwnd, state, layout);
    return 0;
  });
  system.InvalidateRect(hwnd, nullptr, false);
}

void SetSelection(WindowSystem& system, Hwnd hwnd, EditState& state, size_t anchor, size_t caret) {
  state.anchor = SnapToBoundary(state.text, anchor);
  state.caret = SnapToBoundary(state.text, caret);
  system.InvalidateRect(hwnd, nullptr, false);
}

void MirrorText(WindowSystem& system, Hwnd hwnd, const EditState& state) {
  system.DefWindowProc(hwnd, Msg{WM_SETTEXT, 0, reinterpret_cast<intptr_t>(state.text.c_str())});
}

// Replaces the selection with `insert`, cut to the limit without splitting a pair; false when
// nothing could go in.
bool ReplaceSelection(WindowSystem& system, Hwnd hwnd, EditState& state, std::u16string_view insert,
                      bool limited) {
  const size_t start = SelStart(state);
  const size_t end = SelEnd(state);
  const size_t kept = state.text.size() - (end - start);
  size_t room = insert.size();
  if (limited) {
    room = state.limit > kept ? std::min(insert.size(), state.limit - kept) : 0;
    room = SnapToBoundary(insert, room);
  }
  if (room == 0 && start == end && !insert.empty()) return false;
  state.text.replace(start, end - start, insert.substr(0, room));
  state.anchor = state.caret = start + room;
  MirrorText(system, hwnd, state);
  return room == insert.size();
}

void Changed(WindowSystem& system, Hwnd hwnd, EditState& state) {
  ScrollToCaret(system, hwnd, state);
  NotifyCommand(system, hwnd, EN_CHANGE);
}

void TypeCharacter(WindowSystem& system, Hwnd hwnd, EditState& state, char16_t unit) {
  const uint32_t style = StyleOf(system, hwnd);
  if (style & ES_READONLY) return;
  if (unit == VK_BACK) {
    if (state.anchor == state.caret) state.anchor = PreviousBoundary(state.text, state.caret);
    if (state.anchor == state.caret) return;
    ReplaceSelection(system, hwnd, state, {}, false);
    Changed(system, hwnd, state);
    return;
  }
  std::u16string insert;
  if (unit == u'\r' || unit == u'\n') {
    if (!(style & ES_MULTILINE)) return;
    insert = u"\r\n";
  } else if (unit == u'\t' && (style & ES_MULTILINE)) {
    insert = u"\t";
  } else if (unit < 0x20 || unit == 0x7F) {
    return;
  } else if ((style & ES_NUMBER) && (unit < u'0' || unit > u'9')) {
    return;
  } else {
    insert.push_back(unit);
  }
  if (!ReplaceSelection(system, hwnd, state, insert, true)) {
    NotifyCommand(system, hwnd, EN_MAXTEXT);
    if (!system.IsWindow(hwnd)) return;
  }
  Changed(system, hwnd, state);
}

bool ShiftDown(WindowSystem& system) { return (system.GetKeyState(VK_SHIFT) & 0x8000) != 0; }

void MoveCaret(WindowSystem& system, Hwnd hwnd, EditState& state, size_t to) {
  const size_t anchor = ShiftDown(system) ? state.anchor : to;
  SetSelection(system, hwnd, state, anchor, to);
  ScrollToCaret(system, hwnd, state);
}

// The unit boundary nearest a client point.
size_t HitTest(WindowSystem& system, Hwnd hwnd, const EditState& state, Point p) {
  return WithLayout(system, hwnd, state, [&](const EditLayout& layout) {
    size_t line = 0;
    if (IsMultiline(system, hwnd)) {
      const int32_t row = (p.y - layout.area.top) / layout.line_height;
      line = std::min(layout.lines.size() - 1,
                      state.first_line + static_cast<size_t>(std::max(0, row)));
    }
    const EditLine& l = layout.lines[line];
    const int32_t left = LineLeft(system, hwnd, state, layout, l) - layout.x[l.start];
    size_t best = l.start;
    for (size_t i = l.start; i <= l.end; i = i < l.end ? NextBoundary(state.text, i) : l.end + 1) {
      if (std::abs(left + layout.x[i] - p.x) < std::abs(left + layout.x[best] - p.x)) best = i;
      if (i == l.end) break;
    }
    return best;
  });
}

size_t VerticalMove(WindowSystem& system, Hwnd hwnd, const EditState& state, int direction) {
  return WithLayout(system, hwnd, state, [&](const EditLayout& layout) {
    const size_t line = LineOf(layout, state.caret);
    if ((direction < 0 && line == 0) || (direction > 0 && line + 1 >= layout.lines.size()))
      return state.caret;
    const EditLine& from = layout.lines[line];
    const EditLine& to = layout.lines[direction < 0 ? line - 1 : line + 1];
    const int32_t column = layout.x[state.caret] - layout.x[from.start];
    size_t best = to.start;
    for (size_t i = to.start; i <= to.end; i = NextBoundary(state.text, i)) {
      if (std::abs(layout.x[i] - layout.x[to.start] - column) <
          std::abs(layout.x[best] - layout.x[to.start] - column))
        best = i;
      if (i == to.end) break;
    }
    return best;
  });
}

size_t LineEdge(WindowSystem& system, Hwnd hwnd, const EditState& state, bool end) {
  if (!IsMultiline(system, hwnd)) return end ? state.text.size() : 0;
  return WithLayout(system, hwnd, state, [&](const EditLayout& layout) {
    const EditLine& line = layout.lines[LineOf(layout, state.caret)];
    return end ? line.end : line.start;
  });
}

void KeyDown(WindowSystem& system, Hwnd hwnd, EditState& state, uint32_t key) {
  switch (key) {
    case VK_LEFT:
      if (state.anchor != state.caret && !ShiftDown(system)) {
        MoveCaret(system, hwnd, state, SelStart(state));
      } else {
        MoveCaret(system, hwnd, state, PreviousBoundary(state.text, state.caret));
      }
      return;
    case VK_RIGHT:
      if (state.anchor != state.caret && !ShiftDown(system)) {
        MoveCaret(system, hwnd, state, SelEnd(state));
      } else {
        MoveCaret(system, hwnd, state, NextBoundary(state.text, state.caret));
      }
      return;
    case VK_UP:
    case VK_DOWN:
      if (IsMultiline(system, hwnd))
        MoveCaret(system, hwnd, state, VerticalMove(system, hwnd, state, key == VK_UP ? -1 : 1));
      return;
    case VK_HOME:
    case VK_END:
      MoveCaret(system, hwnd, state, LineEdge(system, hwnd, state, key == VK_END));
      return;
    case VK_DELETE:
      if (StyleOf(system, hwnd) & ES_READONLY) return;
      if (state.anchor == state.caret) state.anchor = NextBoundary(state.text, state.caret);
      if (state.anchor == state.caret) return;
      ReplaceSelection(system, hwnd, state, {}, false);
      Changed(system, hwnd, state);
      return;
    default:
      return;
  }
}

void PaintEdit(WindowSystem& system, Hwnd hwnd, EditState& state) {
  Gdi& gdi = system.Graphics();
  PaintStruct ps;
  const Hdc dc = system.BeginPaint(hwnd, ps);
  Rect client;
  system.GetClientRect(hwnd, client);
  const uint32_t style = StyleOf(system, hwnd);
  const bool enabled = IsEnabled(system, hwnd);
  const bool focused = system.GetFocus() == hwnd;
  FillColor(gdi, dc, client, enabled && !(style & ES_READONLY) ? kWindowColor : kFaceColor);
  {
    ControlFont font(system, hwnd, dc);
    const EditLayout layout = Layout(system, hwnd, state, dc);
    gdi.IntersectClipRect(dc, {layout.area.left, client.top, layout.area.right, client.bottom});
    gdi.SetBkMode(dc, TRANSPARENT);
    const size_t sel_start = SelStart(state);
    const size_t sel_end = SelEnd(state);
    const size_t first = IsMultiline(system, hwnd) ? state.first_line : 0;
    for (size_t i = first; i < layout.lines.size() && i < first + layout.visible_lines + 1; ++i) {
      const EditLine& line = layout.lines[i];
      const int32_t y = layout.area.top + static_cast<int32_t>(i - first) * layout.line_height;
      const int32_t left = LineLeft(system, hwnd, state, layout, line) - layout.x[line.start];
      gdi.SetTextColor(dc, enabled ? kTextColor : kDisabledColor);
      gdi.ExtTextOut(dc, left + layout.x[line.start], y, 0, nullptr,
                     Shown(system, hwnd, state.text, line.start, line.end));
      const size_t a = std::max(sel_start, line.start);
      const size_t b = std::min(sel_end, line.end);
      if (focused && a < b) {
        FillColor(gdi, dc, {left + layout.x[a], y, left + layout.x[b], y + layout.line_height},
                  kSelectionColor);
        gdi.SetTextColor(dc, kWindowColor);
        gdi.ExtTextOut(dc, left + layout.x[a], y, 0, nullptr,
                       Shown(system, hwnd, state.text, a, b));
      }
      const bool caret_here =
          state.caret >= line.start && state.caret <= line.end &&
          (i + 1 == layout.lines.size() || state.caret < layout.lines[i + 1].start);
      if (focused && caret_here) {
        const int32_t cx = left + layout.x[state.caret];
        FillColor(gdi, dc, {cx, y, cx + Scaled(system, 1), y + layout.line_height}, kTextColor);
      }
    }
  }
  system.EndPaint(hwnd, ps);
}

}  // namespace

intptr_t EditProc(WindowSystem& system, Hwnd hwnd, const Msg& msg) {
  EditState& state = EditStateOf(system, hwnd);
  if (IsScrollBarPen(system, hwnd, msg)) {
    Msg pen = msg;
    if (msg.id == WM_LBUTTONDBLCLK) pen.id = WM_LBUTTONDOWN;
    return system.DefWindowProc(hwnd, pen);
  }
  switch (msg.id) {
    case WM_PAINT:
      PaintEdit(system, hwnd, state);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE: {
      intptr_t code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      const uint32_t style = StyleOf(system, hwnd);
      // Enter stays with the dialog unless a many-line edit asked for it.
      if (msg.wParam == VK_RETURN && (style & ES_MULTILINE) && (style & ES_WANTRETURN))
        code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char16_t*>(msg.lParam);
      state.text = text ? std::u16string(text) : std::u16string();
      state.anchor = state.caret = 0;
      state.scroll_x = 0;
      state.first_line = 0;
      MirrorText(system, hwnd, state);
      ScrollToCaret(system, hwnd, state);
      return 1;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char16_t*>(msg.lParam);
      if (!buffer || msg.wParam == 0) return 0;
      const size_t n = std::min<size_t>(state.text.size(), msg.wParam - 1);
      std::memcpy(buffer, state.text.data(), n * sizeof(char16_t));
      buffer[n] = 0;
      return static_cast<intptr_t>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<intptr_t>(state.text.size());
    case WM_SETFONT:
    case WM_SIZE:
    case WM_ENABLE:
      system.DefWindowProc(hwnd, msg);
      // Wrapping to a narrower client may show the bar that made it narrower; the nested
      // resize is left to the next paint, which lays the text out again.
      if (state.resizing) return 0;
      state.resizing = true;
      ScrollToCaret(system, hwnd, state);
      state.resizing = false;
      return 0;
    case WM_SETFOCUS:
      system.InvalidateRect(hwnd, nullptr, false);
      NotifyCommand(system, hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state.dragging = false;
      system.InvalidateRect(hwnd, nullptr, false);
      NotifyCommand(system, hwnd, EN_KILLFOCUS);
      return 0;
    case WM_CHAR:
      TypeCharacter(system, hwnd, state, static_cast<char16_t>(msg.wParam));
      return 0;
    case WM_KEYDOWN:
      KeyDown(system, hwnd, state, static_cast<uint32_t>(msg.wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsEnabled(system, hwnd)) return 0;
      if (system.GetFocus() != hwnd) {
        state.taking_focus = true;
        state.selected_on_focus = false;
        system.SetFocus(hwnd);
        state.taking_focus = false;
        if (!system.IsWindow(hwnd)) return 0;
        // A selection the owner made as the focus came (the whole text, so that typing
        // replaces it) stands: the tap that brought the focus does not move the caret.
        if (state.selected_on_focus && system.GetFocus() == hwnd) return 0;
      }
      const size_t at = HitTest(system, hwnd, state, PointFromParam(msg.lParam));
      SetSelection(system, hwnd, state, ShiftDown(system) ? state.anchor : at, at);
      state.dragging = true;
      system.SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (state.dragging) {
        const size_t at = HitTest(system, hwnd, state, PointFromParam(msg.lParam));
        SetSelection(system, hwnd, state, state.anchor, at);
        ScrollToCaret(system, hwnd, state);
      }
      return 0;
    case WM_LBUTTONUP:
      if (state.dragging) {
        state.dragging = false;
        if (system.GetCapture() == hwnd) system.ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      state.dragging = false;
      return 0;
    case EM_GETSEL: {
      const auto start = static_cast<uint32_t>(std::min<size_t>(SelStart(state), UINT32_MAX));
      const auto end = static_cast<uint32_t>(std::min<size_t>(SelEnd(state), UINT32_MAX));
      if (auto* out = reinterpret_cast<uint32_t*>(msg.wParam)) *out = start;
      if (auto* out = reinterpret_cast<uint32_t*>(msg.lParam)) *out = end;
      return static_cast<intptr_t>(MakeWParam(start, end));
    }
    case EM_SETSEL: {
      // Either order; the caret goes to the second. -1 as the start drops the selection, a
      // negative end reaches the end of the text.
      if (state.taking_focus) state.selected_on_focus = true;
      const auto start = static_cast<intptr_t>(msg.wParam);
      const intptr_t end = msg.lParam;
      if (start == -1) {
        SetSelection(system, hwnd, state, state.caret, state.caret);
        return 0;
      }
      const size_t size = state.text.size();
      const size_t a = start < 0 ? size : std::min(static_cast<size_t>(start), size);
      const size_t b = end < 0 ? size : std::min(static_cast<size_t>(end), size);
      SetSelection(system, hwnd, state, a, b);
      return 0;
    }
    case EM_SCROLLCARET:
      ScrollToCaret(system, hwnd, state);
      return 0;
    case EM_GETRECT:
      if (auto* out = reinterpret_cast<Rect*>(msg.lParam)) {
        *out = WithLayout(system, hwnd, state,
                          [](const EditLayout& layout) { return layout.area; });
      }
      return 0;
    case EM_LIMITTEXT:
      state.limit = msg.wParam == 0 ? kLargestLimit : std::min<size_t>(msg.wParam, kLargestLimit);
      return 0;
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<const char16_t*>(msg.lParam);
      ReplaceSelection(system, hwnd, state,
                       text ? std::u16string_view(text) : std::u16string_view(), false);
      Changed(system, hwnd, state);
      return 0;
    }
    case EM_SETREADONLY:
      system.SetStyle(hwnd, msg.wParam ? StyleOf(system, hwnd) | ES_READONLY
                                       : StyleOf(system, hwnd) & ~ES_READONLY);
      system.InvalidateRect(hwnd, nullptr, false);
      return 1;
    case EM_GETLINECOUNT:
      return WithLayout(system, hwnd, state, [&](const EditLayout& layout) {
        return static_cast<intptr_t>(IsMultiline(system, hwnd) ? layout.lines.size() : 1);
      });
    case EM_GETFIRSTVISIBLELINE:
      return static_cast<intptr_t>(state.first_line);
    case WM_VSCROLL: {
      if (!IsMultiline(system, hwnd)) return 0;
      WithLayout(system, hwnd, state, [&](const EditLayout& layout) {
        const size_t last = layout.lines.size() > layout.visible_lines
                                ? layout.lines.size() - layout.visible_lines
                                : 0;
        const uint32_t code = LowWord(msg.wParam);
        size_t line = state.first_line;
        if (code == 0) line = line > 0 ? line - 1 : 0;
        if (code == 1) line = line + 1;
        if (code == 2) line = line > layout.visible_lines ? line - layout.visible_lines : 0;
        if (code == 3) line = line + layout.visible_lines;
        if (code == 4 || code == 5) line = HighWord(msg.wParam);
        state.first_line = std::min(line, last);
        UpdateEditScrollBar(system, hwnd, state, layout);
        return 0;
      });
      system.InvalidateRect(hwnd, nullptr, false);
      return 0;
    }
    default:
      return system.DefWindowProc(hwnd, msg);
  }
}

}  // namespace scryva::ui
