// The tree view: items in a tree, shown as rows of the expanded ones with lines, expand
// buttons and images. The selection follows the pen on its way down and the arrow keys; the
// parent hears of it with WM_NOTIFY (TVN_SELCHANGED), of a tap with NM_CLICK when the pen
// comes up over the item it went down on, and of Enter with NM_RETURN. With WS_HSCROLL the
// rows scroll sideways too: deep or long entries stay within reach, and the selected one is
// brought into view.
#include "platform/ui/controls/tree_view.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/control_support.h"
#include "platform/ui/controls/image_list.h"

namespace scryva::ui {

namespace {

constexpr uint32_t kNone = UINT32_MAX;

struct TreeItem {
  uint32_t parent = kNone;
  std::vector<uint32_t> children;
  std::u16string text;
  int image = 0;
  int selected_image = 0;
  intptr_t data = 0;
  int32_t text_width = -1;  // in the tree's font; measured when first needed
  bool expanded = false;
  uint32_t generation = 0;
  bool alive = false;
};

struct TreeState final : ControlState {
  std::vector<TreeItem> items;
  std::vector<uint32_t> free_slots;
  std::vector<uint32_t> roots;
  uint32_t selected = kNone;
  uint32_t pressed = kNone;  // the item the pen went down on
  size_t top = 0;            // the first row shown
  int32_t left = 0;          // pixels scrolled off the left (with WS_HSCROLL)
  size_t live = 0;
  ImageList* images = nullptr;
  std::vector<uint32_t> rows;  // the items shown, top to bottom; rebuilt when stale
  bool rows_stale = true;
  int32_t text_height = -1;  // of the font, measured once per font
  bool scroll_stale = true;  // the scroll bar waits for the next paint
};

TreeState& TreeStateOf(WindowSystem& system, Hwnd hwnd) {
  if (auto* state = dynamic_cast<TreeState*>(system.GetControlState(hwnd))) return *state;
  auto fresh = std::make_unique<TreeState>();
  TreeState& ref = *fresh;
  system.SetControlState(hwnd, std::move(fresh));
  return ref;
}

// The generation part of an item's handle: 31 bits keep every handle positive, apart from the
// special handles (TVI_ROOT and the like), which are negative, however often a slot is reused.
uint32_t HandleGeneration(const TreeItem& item) { return item.generation & 0x7FFFFFFF; }

intptr_t HandleOf(const TreeState& s, uint32_t index) {
  if (index == kNone) return 0;
  return static_cast<intptr_t>((uint64_t{HandleGeneration(s.items[index])} << 32) | (index + 1));
}

uint32_t IndexOf(const TreeState& s, intptr_t handle) {
  if (handle <= 0) return kNone;
  const uint64_t value = static_cast<uint64_t>(handle);
  const uint64_t slot = (value & 0xFFFFFFFF);
  if (slot == 0 || slot > s.items.size()) return kNone;
  const auto index = static_cast<uint32_t>(slot - 1);
  const TreeItem& item = s.items[index];
  if (!item.alive || HandleGeneration(item) != static_cast<uint32_t>(value >> 32)) return kNone;
  return index;
}

std::vector<uint32_t>& SiblingsOf(TreeState& s, uint32_t index) {
  const uint32_t parent = s.items[index].parent;
  return parent == kNone ? s.roots : s.items[parent].children;
}

const std::vector<uint32_t>& Rows(TreeState& s) {
  if (!s.rows_stale) return s.rows;
  s.rows.clear();
  // Depth first without recursion: a deep tree from bad input cannot exhaust the stack.
  struct Level {
    uint32_t parent;
    size_t at;
  };
  std::vector<Level> stack;
  stack.reserve(16);
  stack.push_back(Level{kNone, 0});
  while (!stack.empty()) {
    const Level level = stack.back();
    const std::vector<uint32_t>& list =
        level.parent == kNone ? s.roots : s.items[level.parent].children;
    if (level.at >= list.size()) {
      stack.pop_back();
      continue;
    }
    stack.back().at = level.at + 1;
    const uint32_t index = list[level.at];
    s.rows.push_back(index);
    const TreeItem& item = s.items[index];
    if (item.expanded && !item.children.empty()) stack.push_back(Level{index, 0});
  }
  s.rows_stale = false;
  return s.rows;
}

size_t RowOf(TreeState& s, uint32_t index) {
  const std::vector<uint32_t>& rows = Rows(s);
  const auto found = std::find(rows.begin(), rows.end(), index);
  return found == rows.end() ? SIZE_MAX : static_cast<size_t>(found - rows.begin());
}

int DepthOf(const TreeState& s, uint32_t index) {
  int depth = 0;
  for (uint32_t at = s.items[index].parent; at != kNone; at = s.items[at].parent) ++depth;
  return depth;
}

struct TreeMetrics {
  int32_t row = 1;
  int32_t indent = 1;
  int32_t image_width = 0;
  size_t visible_rows = 1;
  int32_t text_height = 0;
};

TreeMetrics TreeMetricsOf(WindowSystem& system, Hwnd hwnd, TreeState& s) {
  TreeMetrics m;
  if (s.text_height < 0) {
    const Hdc dc = system.GetDC(hwnd);
    {
      ControlFont font(system, hwnd, dc);
      TextMetrics tm;
      system.Graphics().GetTextMetrics(dc, tm);
      s.text_height = tm.height;
    }
    system.ReleaseDC(hwnd, dc);
  }
  m.text_height = s.text_height;
  const int32_t image_height = s.images ? s.images->Height() : 0;
  m.image_width = s.images ? s.images->Width() : 0;
  m.row = std::max({m.text_height + Scaled(system, 3), image_height + Scaled(system, 1), 1});
  m.indent = Scaled(system, 19);
  Rect client;
  system.GetClientRect(hwnd, client);
  m.visible_rows = static_cast<size_t>(std::max(1, client.Height() / m.row));
  return m;
}

// The left of an item's image (its text when there are no images).
int32_t ItemLeft(WindowSystem& system, Hwnd hwnd, const TreeState& s, uint32_t index,
                 const TreeMetrics& m) {
  const int root_column = (system.GetStyle(hwnd) & TVS_LINESATROOT) ? 1 : 0;
  return Scaled(system, 2) + (DepthOf(s, index) + root_column) * m.indent;
}

// Where an item's row begins to say something, unscrolled: its button's column.
int32_t ItemStart(WindowSystem& system, Hwnd hwnd, const TreeState& s, uint32_t index,
                  const TreeMetrics& m) {
  return std::max(0, ItemLeft(system, hwnd, s, index, m) - m.indent - Scaled(system, 2));
}

int32_t TextLeft(WindowSystem& system, int32_t item_left, const TreeMetrics& m) {
  return item_left + m.image_width + Scaled(system, 3);
}

int32_t TextWidth(WindowSystem& system, Hwnd hwnd, TreeState& s, uint32_t index) {
  TreeItem& item = s.items[index];
  if (item.text_width < 0) {
    const Hdc dc = system.GetDC(hwnd);
    Size size;
    {
      ControlFont font(system, hwnd, dc);
      system.Graphics().GetTextExtentPoint(dc, item.text, size);
    }
    system.ReleaseDC(hwnd, dc);
    item.text_width = std::max(0, size.cx);
  }
  return item.text_width;
}

// The right edge of an item's label as a tap finds it (a little past its highlight),
// unscrolled.
int64_t LabelRight(WindowSystem& system, Hwnd hwnd, TreeState& s, uint32_t index,
                   const TreeMetrics& m) {
  return int64_t{TextLeft(system, ItemLeft(system, hwnd, s, index, m), m)} +
         TextWidth(system, hwnd, s, index) + Scaled(system, 4);
}

// How wide the rows shown are: the furthest label's right edge.
int32_t RowsWidth(WindowSystem& system, Hwnd hwnd, TreeState& s, const TreeMetrics& m) {
  int64_t widest = 0;
  for (const uint32_t index : Rows(s)) {
    widest = std::max(widest, LabelRight(system, hwnd, s, index, m));
  }
  return static_cast<int32_t>(std::min<int64_t>(widest + Scaled(system, 1), INT32_MAX));
}

void UpdateTreeScrollBar(WindowSystem& system, Hwnd hwnd, TreeState& s, const TreeMetrics& m) {
  s.scroll_stale = false;
  const size_t rows = Rows(s).size();
  const size_t last_top = rows > m.visible_rows ? rows - m.visible_rows : 0;
  s.top = std::min(s.top, last_top);
  const uint32_t style = system.GetStyle(hwnd);
  if (style & WS_VSCROLL) {
    ScrollInfo info;
    info.min = 0;
    info.max = static_cast<int32_t>(std::min<size_t>(rows, INT32_MAX)) - 1;
    info.page = static_cast<uint32_t>(m.visible_rows);
    info.pos = static_cast<int32_t>(s.top);
    if (!system.SetScrollInfo(hwnd, SB_VERT, info, true)) return;
  }
  if (!(style & WS_HSCROLL)) {
    s.left = 0;
    return;
  }
  // The vertical bar's coming or going has set the width the rows have.
  Rect client;
  system.GetClientRect(hwnd, client);
  const int32_t total = RowsWidth(system, hwnd, s, m);
  s.left = std::clamp(s.left, 0, std::max(0, total - client.Width()));
  ScrollInfo info;
  info.min = 0;
  info.max = total - 1;
  info.page = static_cast<uint32_t>(std::max(0, client.Width()));
  info.pos = s.left;
  system.SetScrollInfo(hwnd, SB_HORZ, info, true);
}

void ScrollSideways(WindowSystem& system, Hwnd hwnd, TreeState& s, int64_t left) {
  if (!(system.GetStyle(hwnd) & WS_HSCROLL)) return;
  s.left = static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
  UpdateTreeScrollBar(system, hwnd, s, TreeMetricsOf(system, hwnd, s));
  system.InvalidateRect(hwnd, nullptr, false);
}

// Rows and the scroll bar are brought up to date when next needed, so that inserting many
// items costs no more than a walk of the tree per paint.
void Changed(WindowSystem& system, Hwnd hwnd, TreeState& s) {
  s.rows_stale = true;
  s.scroll_stale = true;
  system.InvalidateRect(hwnd, nullptr, false);
}

void EnsureNodeVisible(WindowSystem& system, Hwnd hwnd, TreeState& s, uint32_t index) {
  // Expand the ancestors, then scroll the row into view.
  bool expanded = false;
  for (uint32_t at = s.items[index].parent; at != kNone; at = s.items[at].parent) {
    if (!s.items[at].expanded) s.items[at].expanded = expanded = true;
  }
  if (expanded) s.rows_stale = true;
  // The bars first: the rows just shown may bring one, which takes room from the view.
  UpdateTreeScrollBar(system, hwnd, s, TreeMetricsOf(system, hwnd, s));
  if (!system.IsWindow(hwnd)) return;
  const TreeMetrics m = TreeMetricsOf(system, hwnd, s);
  const size_t row = RowOf(s, index);
  if (row != SIZE_MAX) {
    if (row < s.top) s.top = row;
    if (row >= s.top + m.visible_rows) s.top = row + 1 - m.visible_rows;
  }
  if (system.GetStyle(hwnd) & WS_HSCROLL) {
    // Sideways: the whole label when it fits, else its start, with the item's button.
    Rect client;
    system.GetClientRect(hwnd, client);
    const int64_t start = ItemStart(system, hwnd, s, index, m);
    // With the pixel past every label that the rows' width has.
    const int64_t end = LabelRight(system, hwnd, s, index, m) + Scaled(system, 1);
    int64_t left = s.left;
    if (end - left > client.Width()) left = end - client.Width();
    if (start < left) left = start;
    s.left = static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
  }
  UpdateTreeScrollBar(system, hwnd, s, m);
  system.InvalidateRect(hwnd, nullptr, false);
}

TvItem Describe(const TreeState& s, uint32_t index) {
  TvItem item;
  item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  if (index == kNone) return item;
  item.hItem = HandleOf(s, index);
  item.state =
      (s.items[index].expanded ? TVIS_EXPANDED : 0) | (s.selected == index ? TVIS_SELECTED : 0);
  item.stateMask = TVIS_EXPANDED | TVIS_SELECTED;
  item.lParam = s.items[index].data;
  return item;
}

intptr_t NotifyTreeParent(WindowSystem& system, Hwnd hwnd, NmTreeView& nm, int32_t code) {
  const Hwnd parent = system.GetParent(hwnd);
  if (!parent) return 0;
  nm.hdr = {hwnd, system.GetId(hwnd), code};
  return system.SendMessage(parent, WM_NOTIFY, system.GetId(hwnd), reinterpret_cast<intptr_t>(&nm));
}

void Select(WindowSystem& system, Hwnd hwnd, TreeState& s, uint32_t index, uint32_t cause) {
  if (index == s.selected) return;
  NmTreeView nm;
  nm.action = cause;
  nm.itemOld = Describe(s, s.selected);
  s.selected = index;
  nm.itemNew = Describe(s, index);
  if (index != kNone) EnsureNodeVisible(system, hwnd, s, index);
  system.InvalidateRect(hwnd, nullptr, false);
  NotifyTreeParent(system, hwnd, nm, TVN_SELCHANGED);
}

bool Expand(WindowSystem& system, Hwnd hwnd, TreeState& s, uint32_t index, uintptr_t action) {
  TreeItem& item = s.items[index];
  bool to = item.expanded;
  switch (action & 3) {
    case TVE_COLLAPSE:
      to = false;
      break;
    case TVE_EXPAND:
      to = true;
      break;
    case TVE_TOGGLE:
      to = !to;
      break;
    default:
      return false;
  }
  if (to == item.expanded) return true;
  item.expanded = to;
  // A collapse that hides the selection moves it to the collapsed item.
  if (!to && s.selected != kNone) {
    for (uint32_t at = s.items[s.selected].parent; at != kNone; at = s.items[at].parent) {
      if (at == index) {
        Changed(system, hwnd, s);
        Select(system, hwnd, s, index, TVC_UNKNOWN);
        return true;
      }
    }
  }
  Changed(system, hwnd, s);
  return true;
}

void DeleteSubtree(TreeState& s, uint32_t index) {
  std::vector<uint32_t> pending{index};
  while (!pending.empty()) {
    const uint32_t at = pending.back();
    pending.pop_back();
    TreeItem& item = s.items[at];
    pending.insert(pending.end(), item.children.begin(), item.children.end());
    item.children.clear();
    item.children.shrink_to_fit();
    item.text.clear();
    item.alive = false;
    ++item.generation;
    if (s.selected == at) s.selected = kNone;
    if (s.pressed == at) s.pressed = kNone;
    s.free_slots.push_back(at);
    --s.live;
  }
}

void Delete(TreeState& s, uint32_t index) {
  std::vector<uint32_t>& siblings = SiblingsOf(s, index);
  siblings.erase(std::find(siblings.begin(), siblings.end(), index));
  DeleteSubtree(s, index);
  s.rows_stale = true;
}

void ApplyFields(TreeState& s, uint32_t index, const TvItem& in) {
  TreeItem& item = s.items[index];
  if ((in.mask & TVIF_TEXT) && in.pszText) {
    item.text = in.pszText;
    item.text_width = -1;
  }
  if (in.mask & TVIF_IMAGE) item.image = in.iImage;
  if (in.mask & TVIF_SELECTEDIMAGE) item.selected_image = in.iSelectedImage;
  if (in.mask & TVIF_PARAM) item.data = in.lParam;
  if ((in.mask & TVIF_STATE) && (in.stateMask & TVIS_EXPANDED)) {
    item.expanded = (in.state & TVIS_EXPANDED) != 0;
    s.rows_stale = true;
  }
}

intptr_t Insert(TreeState& s, const TvInsertStruct& in) {
  uint32_t parent = kNone;
  if (in.hParent != TVI_ROOT && in.hParent != 0) {
    parent = IndexOf(s, in.hParent);
    if (parent == kNone) return 0;
  }
  uint32_t index;
  if (!s.free_slots.empty()) {
    index = s.free_slots.back();
    s.free_slots.pop_back();
  } else {
    if (s.items.size() >= 0x7FFFFFFF) return 0;
    index = static_cast<uint32_t>(s.items.size());
    s.items.emplace_back();
  }
  TreeItem& item = s.items[index];
  const uint32_t generation = item.generation;
  item = TreeItem{};
  item.generation = generation;
  item.alive = true;
  item.parent = parent;
  ++s.live;
  std::vector<uint32_t>& siblings = parent == kNone ? s.roots : s.items[parent].children;
  size_t position = siblings.size();  // TVI_LAST, TVI_SORT and unknown handles append
  if (in.hInsertAfter == TVI_FIRST) {
    position = 0;
  } else if (const uint32_t after = IndexOf(s, in.hInsertAfter); after != kNone) {
    for (size_t i = 0; i < siblings.size(); ++i) {
      if (siblings[i] == after) position = i + 1;
    }
  }
  siblings.resize(siblings.size() + 1);
  std::copy_backward(siblings.begin() + static_cast<ptrdiff_t>(position), siblings.end() - 1,
                     siblings.end());
  siblings[position] = index;
  ApplyFields(s, index, in.item);
  s.rows_stale = true;
  return HandleOf(s, index);
}

intptr_t GetItem(const TreeState& s, TvItem* out) {
  if (!out) return 0;
  const uint32_t index = IndexOf(s, out->hItem);
  if (index == kNone) return 0;
  const TreeItem& item = s.items[index];
  if ((out->mask & TVIF_TEXT) && out->pszText && out->cchTextMax > 0) {
    const size_t n = std::min(item.text.size(), static_cast<size_t>(out->cchTextMax - 1));
    std::memcpy(out->pszText, item.text.data(), n * sizeof(char16_t));
    out->pszText[n] = 0;
  }
  if (out->mask & TVIF_IMAGE) out->iImage = item.image;
  if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = item.selected_image;
  if (out->mask & TVIF_PARAM) out->lParam = item.data;
  if (out->mask & TVIF_CHILDREN) out->cChildren = item.children.empty() ? 0 : 1;
  if (out->mask & TVIF_STATE) {
    out->state = ((item.expanded ? TVIS_EXPANDED : 0) | (s.selected == index ? TVIS_SELECTED : 0)) &
                 (out->stateMask ? out->stateMask : ~0u);
  }
  return 1;
}

intptr_t NextItem(TreeState& s, uintptr_t relation, intptr_t handle) {
  const uint32_t index = IndexOf(s, handle);
  const auto sibling = [&](int step) -> uint32_t {
    if (index == kNone) return kNone;
    const std::vector<uint32_t>& siblings = SiblingsOf(s, index);
    const auto at = std::find(siblings.begin(), siblings.end(), index) - siblings.begin();
    const auto next = at + step;
    return next >= 0 && next < static_cast<ptrdiff_t>(siblings.size())
               ? siblings[static_cast<size_t>(next)]
               : kNone;
  };
  const auto row_step = [&](int step) -> uint32_t {
    const size_t row = index == kNone ? SIZE_MAX : RowOf(s, index);
    if (row == SIZE_MAX) return kNone;
    const auto next = static_cast<ptrdiff_t>(row) + step;
    return next >= 0 && next < static_cast<ptrdiff_t>(Rows(s).size())
               ? Rows(s)[static_cast<size_t>(next)]
               : kNone;
  };
  switch (relation) {
    case TVGN_ROOT:
      return s.roots.empty() ? 0 : HandleOf(s, s.roots.front());
    case TVGN_NEXT:
      return HandleOf(s, sibling(1));
    case TVGN_PREVIOUS:
      return HandleOf(s, sibling(-1));
    case TVGN_PARENT:
      return index == kNone ? 0 : HandleOf(s, s.items[index].parent);
    case TVGN_CHILD:
      if (handle == 0 || handle == TVI_ROOT)
        return s.roots.empty() ? 0 : HandleOf(s, s.roots.front());
      return index == kNone || s.items[index].children.empty()
                 ? 0
                 : HandleOf(s, s.items[index].children.front());
    case TVGN_FIRSTVISIBLE:
      return s.top < Rows(s).size() ? HandleOf(s, Rows(s)[s.top]) : 0;
    case TVGN_NEXTVISIBLE:
      return HandleOf(s, row_step(1));
    case TVGN_PREVIOUSVISIBLE:
      return HandleOf(s, row_step(-1));
    case TVGN_CARET:
      return HandleOf(s, s.selected);
    default:
      return 0;
  }
}

// Orders `list` by the caller's comparison with a merge sort, which ends and keeps every item
// whatever the comparison answers.
void SortBy(std::vector<uint32_t>& list, const TreeState& s, TreeCompare compare, intptr_t param) {
  std::vector<uint32_t> buffer(list.size());
  for (size_t width = 1; width < list.size(); width *= 2) {
    for (size_t left = 0; left < list.size(); left += 2 * width) {
      const size_t mid = std::min(left + width, list.size());
      const size_t right = std::min(left + 2 * width, list.size());
      size_t a = left, b = mid, out = left;
      while (a < mid && b < right) {
        buffer[out++] = compare(s.items[list[a]].data, s.items[list[b]].data, param) <= 0
                            ? list[a++]
                            : list[b++];
      }
      while (a < mid) buffer[out++] = list[a++];
      while (b < right) buffer[out++] = list[b++];
    }
    list.swap(buffer);
  }
}

intptr_t SortChildren(WindowSystem& system, Hwnd hwnd, TreeState& s, const TvSortCb* sort) {
  if (!sort || !sort->lpfnCompare) return 0;
  std::vector<uint32_t>* children = &s.roots;
  if (sort->hParent != 0 && sort->hParent != TVI_ROOT) {
    const uint32_t parent = IndexOf(s, sort->hParent);
    if (parent == kNone) return 0;
    children = &s.items[parent].children;
  }
  // The comparison may reach back into the tree: sort a copy and keep it only if the
  // children did not change meanwhile.
  const std::vector<uint32_t> before = *children;
  std::vector<uint32_t> sorted = before;
  const intptr_t parent_handle = sort->hParent;
  SortBy(sorted, s, sort->lpfnCompare, sort->lParam);
  if (!system.IsWindow(hwnd)) return 0;
  if (parent_handle != 0 && parent_handle != TVI_ROOT) {
    const uint32_t parent = IndexOf(s, parent_handle);
    if (parent == kNone) return 0;
    children = &s.items[parent].children;
  }
  if (*children != before) return 0;
  *children = std::move(sorted);
  Changed(system, hwnd, s);
  return 1;
}

// What lies under a client point.
uint32_t HitTest(WindowSystem& system, Hwnd hwnd, TreeState& s, Point p, uint32_t& flags) {
  flags = TVHT_NOWHERE;
  Rect client;
  system.GetClientRect(hwnd, client);
  if (!client.Contains(p)) return kNone;
  const TreeMetrics m = TreeMetricsOf(system, hwnd, s);
  const size_t row = s.top + static_cast<size_t>(p.y / m.row);
  const std::vector<uint32_t>& rows = Rows(s);
  if (row >= rows.size()) return kNone;
  const uint32_t index = rows[row];
  const int32_t left = ItemLeft(system, hwnd, s, index, m) - s.left;
  const bool has_button = (system.GetStyle(hwnd) & TVS_HASBUTTONS) &&
                          !s.items[index].children.empty() &&
                          (DepthOf(s, index) > 0 || (system.GetStyle(hwnd) & TVS_LINESATROOT));
  if (p.x < left) {
    flags = has_button && p.x >= left - m.indent ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  } else if (p.x < left + m.image_width) {
    flags = TVHT_ONITEMICON;
  } else {
    flags = p.x < LabelRight(system, hwnd, s, index, m) - s.left ? TVHT_ONITEMLABEL
                                                                  : TVHT_ONITEMRIGHT;
  }
  return index;
}

void DottedLine(Gdi& gdi, Hdc dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  for (int32_t x = x0; x <= x1; x += 2) {
    for (int32_t y = y0; y <= y1; y += 2) gdi.SetPixel(dc, x, y, kDisabledColor);
  }
}

void PaintTree(WindowSystem& system, Hwnd hwnd, TreeState& s) {
  Gdi& gdi = system.Graphics();
  PaintStruct ps;
  const Hdc dc = system.BeginPaint(hwnd, ps);
  Rect client;
  system.GetClientRect(hwnd, client);
  FillColor(gdi, dc, client, kWindowColor);
  const TreeMetrics m = TreeMetricsOf(system, hwnd, s);
  if (s.scroll_stale) UpdateTreeScrollBar(system, hwnd, s, m);
  const uint32_t style = system.GetStyle(hwnd);
  const bool focused = system.GetFocus() == hwnd;
  const bool enabled = IsEnabled(system, hwnd);
  const int32_t one = Scaled(system, 1);
  ControlFont font(system, hwnd, dc);
  gdi.SetBkMode(dc, TRANSPARENT);
  const std::vector<uint32_t>& rows = Rows(s);
  for (size_t r = s.top; r < rows.size() && r < s.top + m.visible_rows + 1; ++r) {
    const uint32_t index = rows[r];
    const TreeItem& item = s.items[index];
    const int32_t y = static_cast<int32_t>(r - s.top) * m.row;
    const int32_t mid = y + m.row / 2;
    const int32_t left = ItemLeft(system, hwnd, s, index, m) - s.left;
    const bool at_root_column = DepthOf(s, index) > 0 || (style & TVS_LINESATROOT);
    if ((style & TVS_HASLINES) && at_root_column) {
      // The item's own elbow, then the lines of ancestors that have siblings below.
      const int32_t cx = left - m.indent / 2;
      const std::vector<uint32_t>& siblings =
          item.parent == kNone ? s.roots : s.items[item.parent].children;
      const bool last = siblings.back() == index;
      const bool first_root = item.parent == kNone && siblings.front() == index;
      DottedLine(gdi, dc, cx, first_root ? mid : y, cx, last ? mid : y + m.row);
      DottedLine(gdi, dc, cx, mid, left - one, mid);
      int32_t ax = cx - m.indent;
      for (uint32_t at = item.parent; at != kNone; at = s.items[at].parent, ax -= m.indent) {
        const std::vector<uint32_t>& up =
            s.items[at].parent == kNone ? s.roots : s.items[s.items[at].parent].children;
        if (up.back() != at && (s.items[at].parent != kNone || (style & TVS_LINESATROOT)))
          DottedLine(gdi, dc, ax, y, ax, y + m.row);
      }
    }
    if ((style & TVS_HASBUTTONS) && at_root_column && !item.children.empty()) {
      const int32_t cx = left - m.indent / 2;
      const int32_t half = 4 * one;
      const Rect box{cx - half, mid - half, cx + half + 1, mid + half + 1};
      FillColor(gdi, dc, box, kWindowColor);
      FrameColor(gdi, dc, box, kFrameColor);
      FillColor(gdi, dc, {cx - half + 2 * one, mid, cx + half - 2 * one + 1, mid + one},
                kTextColor);
      if (!item.expanded)
        FillColor(gdi, dc, {cx, mid - half + 2 * one, cx + one, mid + half - 2 * one + 1},
                  kTextColor);
    }
    const bool selected = s.selected == index;
    if (s.images)
      s.images->Draw(gdi, dc, selected ? item.selected_image : item.image, left,
                     y + (m.row - s.images->Height()) / 2);
    const int32_t text_left = TextLeft(system, left, m);
    const int32_t text_width = TextWidth(system, hwnd, s, index);
    const Rect label{text_left - 2 * one, y, text_left + text_width + 2 * one, y + m.row};
    if (selected && (focused || (style & TVS_SHOWSELALWAYS))) {
      FillColor(gdi, dc, label, focused ? kSelectionColor : kFaceColor);
      gdi.SetTextColor(dc, focused ? kWindowColor : kTextColor);
    } else {
      gdi.SetTextColor(dc, enabled ? kTextColor : kDisabledColor);
    }
    gdi.ExtTextOut(dc, text_left, y + (m.row - m.text_height) / 2, 0, nullptr, item.text);
  }
  system.EndPaint(hwnd, ps);
}

// A sideways key moves half the view: the text before stays in sight to read on from.
int32_t SidewaysKeyStep(WindowSystem& system, Hwnd hwnd, const TreeMetrics& m) {
  Rect client;
  system.GetClientRect(hwnd, client);
  return std::max(m.indent, client.Width() / 2);
}

// Keys: true when the tree used the key.
bool KeyDown(WindowSystem& system, Hwnd hwnd, TreeState& s, uint32_t key) {
  const std::vector<uint32_t>& rows = Rows(s);
  if (rows.empty()) return false;
  const size_t row = s.selected == kNone ? SIZE_MAX : RowOf(s, s.selected);
  const TreeMetrics m = TreeMetricsOf(system, hwnd, s);
  const auto go_row = [&](size_t to) {
    Select(system, hwnd, s, Rows(s)[std::min(to, Rows(s).size() - 1)], TVC_BYKEYBOARD);
  };
  switch (key) {
    case VK_UP:
      go_row(row == SIZE_MAX || row == 0 ? 0 : row - 1);
      return true;
    case VK_DOWN:
      go_row(row == SIZE_MAX ? 0 : row + 1);
      return true;
    case VK_PRIOR:
      go_row(row == SIZE_MAX || row < m.visible_rows ? 0 : row - (m.visible_rows - 1));
      return true;
    case VK_NEXT:
      go_row(row == SIZE_MAX ? 0 : row + std::max<size_t>(1, m.visible_rows - 1));
      return true;
    case VK_HOME:
      go_row(0);
      return true;
    case VK_END:
      go_row(rows.size() - 1);
      return true;
    case VK_LEFT: {
      if (s.selected == kNone) return false;
      const TreeItem& item = s.items[s.selected];
      if (item.expanded && !item.children.empty()) {
        Expand(system, hwnd, s, s.selected, TVE_COLLAPSE);
      } else if (s.left > ItemStart(system, hwnd, s, s.selected, m)) {
        // Read back toward the start of a label scrolled past it before leaving the entry.
        ScrollSideways(system, hwnd, s, int64_t{s.left} - SidewaysKeyStep(system, hwnd, m));
      } else if (item.parent != kNone) {
        Select(system, hwnd, s, item.parent, TVC_BYKEYBOARD);
      }
      return true;
    }
    case VK_RIGHT: {
      if (s.selected == kNone) return false;
      const TreeItem& item = s.items[s.selected];
      if (item.children.empty()) {
        // An entry without children reads on along its label, where there is more to see.
        const int32_t before = s.left;
        ScrollSideways(system, hwnd, s, int64_t{s.left} + SidewaysKeyStep(system, hwnd, m));
        return s.left != before;
      }
      if (!item.expanded) {
        Expand(system, hwnd, s, s.selected, TVE_EXPAND);
      } else {
        Select(system, hwnd, s, item.children.front(), TVC_BYKEYBOARD);
      }
      return true;
    }
    case VK_RETURN: {
      NmTreeView nm;
      NotifyTreeParent(system, hwnd, nm, NM_RETURN);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

intptr_t TreeViewProc(WindowSystem& system, Hwnd hwnd, const Msg& msg) {
  TreeState& s = TreeStateOf(system, hwnd);
  if (IsScrollBarPen(system, hwnd, msg)) {
    Msg pen = msg;
    if (msg.id == WM_LBUTTONDBLCLK) pen.id = WM_LBUTTONDOWN;
    return system.DefWindowProc(hwnd, pen);
  }
  switch (msg.id) {
    case WM_CREATE:
      // The tree scrolls by itself: the bar shows once the rows are more than fit, and the
      // wheel turns it.
      if (!(system.GetStyle(hwnd) & TVS_NOSCROLL))
        system.SetStyle(hwnd, system.GetStyle(hwnd) | WS_VSCROLL);
      return system.DefWindowProc(hwnd, msg);
    case WM_PAINT:
      PaintTree(system, hwnd, s);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      system.InvalidateRect(hwnd, nullptr, false);
      return 0;
    case WM_SIZE:
    case WM_SETFONT:
      system.DefWindowProc(hwnd, msg);
      s.text_height = -1;
      if (msg.id == WM_SETFONT) {
        for (TreeItem& item : s.items) item.text_width = -1;
      }
      Changed(system, hwnd, s);
      return 0;
    case TVM_INSERTITEM: {
      const auto* in = reinterpret_cast<const TvInsertStruct*>(msg.lParam);
      if (!in) return 0;
      const intptr_t handle = Insert(s, *in);
      if (handle) Changed(system, hwnd, s);
      return handle;
    }
    case TVM_DELETEITEM: {
      if (msg.lParam == 0 || msg.lParam == TVI_ROOT) {
        while (!s.roots.empty()) Delete(s, s.roots.back());
        s.top = 0;
        s.left = 0;
      } else {
        const uint32_t index = IndexOf(s, msg.lParam);
        if (index == kNone) return 0;
        Delete(s, index);
      }
      Changed(system, hwnd, s);
      return 1;
    }
    case TVM_EXPAND: {
      const uint32_t index = IndexOf(s, msg.lParam);
      return index != kNone && Expand(system, hwnd, s, index, msg.wParam) ? 1 : 0;
    }
    case TVM_GETCOUNT:
      return static_cast<intptr_t>(s.live);
    case TVM_SETIMAGELIST: {
      ImageList* old = s.images;
      s.images = reinterpret_cast<ImageList*>(msg.lParam);
      Changed(system, hwnd, s);
      return reinterpret_cast<intptr_t>(old);
    }
    case TVM_GETNEXTITEM:
      return NextItem(s, msg.wParam, msg.lParam);
    case TVM_SELECTITEM: {
      if (msg.wParam != TVGN_CARET) return 0;
      const uint32_t index = IndexOf(s, msg.lParam);
      if (msg.lParam != 0 && index == kNone) return 0;
      Select(system, hwnd, s, index, TVC_UNKNOWN);
      return 1;
    }
    case TVM_ENSUREVISIBLE: {
      const uint32_t index = IndexOf(s, msg.lParam);
      if (index == kNone) return 0;
      EnsureNodeVisible(system, hwnd, s, index);
      return 1;
    }
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TvHitTestInfo*>(msg.lParam);
      if (!info) return 0;
      info->hItem = HandleOf(s, HitTest(system, hwnd, s, info->pt, info->flags));
      return info->hItem;
    }
    case TVM_SORTCHILDRENCB:
      return SortChildren(system, hwnd, s, reinterpret_cast<const TvSortCb*>(msg.lParam));
    case TVM_GETITEM:
      return GetItem(s, reinterpret_cast<TvItem*>(msg.lParam));
    case TVM_SETITEM: {
      const auto* in = reinterpret_cast<const TvItem*>(msg.lParam);
      const uint32_t index = in ? IndexOf(s, in->hItem) : kNone;
      if (index == kNone) return 0;
      ApplyFields(s, index, *in);
      Changed(system, hwnd, s);
      return 1;
    }
    case WM_VSCROLL: {
      const TreeMetrics m = TreeMetricsOf(system, hwnd, s);
      const uint32_t code = LowWord(msg.wParam);
      size_t top = s.top;
      if (code == 0) top = top > 0 ? top - 1 : 0;
      if (code == 1) top = top + 1;
      if (code == 2) top = top > m.visible_rows ? top - m.visible_rows : 0;
      if (code == 3) top = top + m.visible_rows;
      if (code == 4 || code == 5) top = HighWord(msg.wParam);
      if (code == 6) top = 0;
      if (code == 7) top = Rows(s).size();
      s.top = top;
      UpdateTreeScrollBar(system, hwnd, s, m);
      system.InvalidateRect(hwnd, nullptr, false);
      return 0;
    }
    case WM_HSCROLL: {
      const TreeMetrics m = TreeMetricsOf(system, hwnd, s);
      Rect client;
      system.GetClientRect(hwnd, client);
      ScrollInfo info;
      system.GetScrollInfo(hwnd, SB_HORZ, info);
      const int64_t left = s.left;
      switch (LowWord(msg.wParam)) {
        case 0: ScrollSideways(system, hwnd, s, left - m.indent); break;
        case 1: ScrollSideways(system, hwnd, s, left + m.indent); break;
        case 2: ScrollSideways(system, hwnd, s, left - client.Width()); break;
        case 3: ScrollSideways(system, hwnd, s, left + client.Width()); break;
        case 4:
        case 5: ScrollSideways(system, hwnd, s, info.track_pos); break;
        case 6: ScrollSideways(system, hwnd, s, 0); break;
        case 7: ScrollSideways(system, hwnd, s, INT32_MAX); break;
        default: break;
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (KeyDown(system, hwnd, s, static_cast<uint32_t>(msg.wParam))) return 0;
      return system.DefWindowProc(hwnd, msg);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsEnabled(system, hwnd)) return 0;
      if (system.GetFocus() != hwnd) system.SetFocus(hwnd);
      if (!system.IsWindow(hwnd)) return 0;
      uint32_t flags = 0;
      const uint32_t index = HitTest(system, hwnd, s, PointFromParam(msg.lParam), flags);
      if (index == kNone) return 0;
      if (flags == TVHT_ONITEMBUTTON) {
        Expand(system, hwnd, s, index, TVE_TOGGLE);
        return 0;
      }
      if (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT)) {
        s.pressed = index;
        system.SetCapture(hwnd);
        const intptr_t handle = HandleOf(s, index);
        Select(system, hwnd, s, index, TVC_BYMOUSE);
        if (!system.IsWindow(hwnd)) return 0;
        const uint32_t still = IndexOf(s, handle);
        if (msg.id == WM_LBUTTONDBLCLK && still != kNone && !s.items[still].children.empty())
          Expand(system, hwnd, s, still, TVE_TOGGLE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const uint32_t pressed = s.pressed;
      s.pressed = kNone;
      if (system.GetCapture() == hwnd) system.ReleaseCapture();
      if (pressed == kNone || !system.IsWindow(hwnd)) return 0;
      uint32_t flags = 0;
      if (HitTest(system, hwnd, s, PointFromParam(msg.lParam), flags) == pressed &&
          flags != TVHT_ONITEMBUTTON) {
        NmTreeView nm;
        NotifyTreeParent(system, hwnd, nm, NM_CLICK);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      s.pressed = kNone;
      return 0;
    default:
      return system.DefWindowProc(hwnd, msg);
  }
}

}  // namespace scryva::ui
