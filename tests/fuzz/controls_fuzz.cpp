// Fuzzes the controls: random texts (lone surrogates and all), ranges, selections, styles,
// pen and keys on every control, with a parent that destroys controls, the notifying one
// among them, inside their notifications. Nothing may be touched after it is freed, and the
// loop always ends.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/backends/headless_backend.h"
#include "platform/ui/controls/controls.h"
#include "platform/ui/controls/list_view.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/window_system.h"

namespace {

using namespace scryva::ui;

struct Plan {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  std::vector<Hwnd> controls;
  std::vector<intptr_t> items;  // tree items made so far, deleted ones among them
  int budget = 300;
  int depth = 0;  // operations running inside notifications
  uint8_t Next() { return size ? data[at++ % size] : 0; }
  uint32_t Wide() { return static_cast<uint32_t>(Next()) << 8 | Next(); }
};

Hwnd Pick(Plan& plan) {
  if (plan.controls.empty()) return {};
  return plan.controls[plan.Next() % plan.controls.size()];
}

std::u16string RandomText(Plan& plan) {
  static constexpr char16_t kUnits[] = {u'a',   u' ',   u'7',   u'\r', u'\n', 0xD83D,
                                        0xDE00, 0xDC00, 0xD800, u'\t', u'*',  0x4E2D};
  std::u16string text;
  // Now and then a long text; an edit lays its whole text out on each change, so a run of
  // hundreds of long replacements would only measure that.
  const size_t length = plan.Next() % 16 == 0 ? plan.Wide() % 700 : plan.Next() % 24;
  for (size_t i = 0; i < length; ++i) text.push_back(kUnits[plan.Next() % std::size(kUnits)]);
  return text;
}

intptr_t PickItem(Plan& plan) {
  if (plan.items.empty() || plan.Next() % 8 == 0) return plan.Next() & 1 ? TVI_ROOT : 0;
  return plan.items[plan.Next() % plan.items.size()];
}

// A comparison that answers at random: the order may be anything, the items must all stay.
int LyingCompare(intptr_t, intptr_t, intptr_t sort_param) {
  return static_cast<int>(reinterpret_cast<Plan*>(sort_param)->Next() % 3) - 1;
}

void OperateTree(WindowSystem& ws, Plan& plan, Hwnd target) {
  switch (plan.Next() % 8) {
    case 0:
    case 1: {
      std::u16string text = RandomText(plan);
      TvInsertStruct in;
      in.hParent = PickItem(plan);
      in.hInsertAfter = plan.Next() & 1 ? TVI_LAST : PickItem(plan);
      in.item.mask = 0x2F;
      in.item.pszText = text.data();
      in.item.state = plan.Next() & 1 ? TVIS_EXPANDED : 0;
      in.item.stateMask = TVIS_EXPANDED;
      in.item.iImage = plan.Next() % 3;
      in.item.lParam = plan.Next();
      const intptr_t made =
          ws.SendMessage(target, TVM_INSERTITEM, 0, reinterpret_cast<intptr_t>(&in));
      if (made) plan.items.push_back(made);
      break;
    }
    case 2:
      ws.SendMessage(target, TVM_DELETEITEM, 0, PickItem(plan));
      break;
    case 3:
      ws.SendMessage(target, TVM_EXPAND, plan.Next() % 4, PickItem(plan));
      break;
    case 4:
      ws.SendMessage(target, TVM_SELECTITEM, plan.Next() & 1 ? TVGN_CARET : plan.Next(),
                     PickItem(plan));
      break;
    case 5: {
      TvSortCb sort{PickItem(plan), LyingCompare, reinterpret_cast<intptr_t>(&plan)};
      ws.SendMessage(target, TVM_SORTCHILDRENCB, 0, reinterpret_cast<intptr_t>(&sort));
      break;
    }
    case 6: {
      char16_t buffer[8];
      TvItem item;
      item.mask = 0x7F;
      item.hItem = PickItem(plan);
      item.pszText = buffer;
      item.cchTextMax = plan.Next() % 9;
      ws.SendMessage(target, TVM_GETITEM, 0, reinterpret_cast<intptr_t>(&item));
      ws.SendMessage(target, TVM_GETNEXTITEM, plan.Next() % 11, item.hItem);
      break;
    }
    default: {
      TvHitTestInfo info;
      info.pt = {static_cast<int16_t>(plan.Wide()), plan.Next()};
      ws.SendMessage(target, TVM_HITTEST, 0, reinterpret_cast<intptr_t>(&info));
      break;
    }
  }
}

void OperateList(WindowSystem& ws, Plan& plan, Hwnd target) {
  std::u16string text = RandomText(plan);
  LvItem item;
  item.mask = LVIF_TEXT;
  item.iItem = static_cast<int16_t>(plan.Wide());
  item.iSubItem = plan.Next() % 5;
  item.pszText = text.data();
  item.state = item.stateMask = plan.Next() & 3;
  switch (plan.Next() % 8) {
    case 0: {
      LvColumn column;
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.cx = static_cast<int16_t>(plan.Wide());
      column.pszText = text.data();
      ws.SendMessage(target, LVM_INSERTCOLUMN, plan.Next() % 6,
                     reinterpret_cast<intptr_t>(&column));
      break;
    }
    case 1:
    case 2:
      ws.SendMessage(target, LVM_INSERTITEM, 0, reinterpret_cast<intptr_t>(&item));
      break;
    case 3:
      ws.SendMessage(target, LVM_SETITEMTEXT, static_cast<uintptr_t>(item.iItem % 8),
                     reinterpret_cast<intptr_t>(&item));
      break;
    case 4: {
      char16_t buffer[6];
      item.pszText = buffer;
      item.cchTextMax = plan.Next() % 7;
      ws.SendMessage(target, LVM_GETITEMTEXT, static_cast<uintptr_t>(item.iItem % 8),
                     reinterpret_cast<intptr_t>(&item));
      break;
    }
    case 5:
      ws.SendMessage(target, LVM_SETITEMSTATE, static_cast<uintptr_t>(item.iItem % 8),
                     reinterpret_cast<intptr_t>(&item));
      break;
    case 6:
      ws.SendMessage(target, plan.Next() & 1 ? LVM_DELETEITEM : LVM_DELETEALLITEMS,
                     static_cast<uintptr_t>(item.iItem % 8), 0);
      break;
    default:
      ws.SendMessage(target, LVM_GETSTRINGWIDTH, 0, reinterpret_cast<intptr_t>(text.c_str()));
      ws.SendMessage(target, LVM_GETNEXTITEM, static_cast<uintptr_t>(item.iItem % 8),
                     LVNI_SELECTED);
      break;
  }
}

void Operate(WindowSystem& ws, Plan& plan) {
  const Hwnd target = Pick(plan);
  const intptr_t a = static_cast<int16_t>(plan.Wide());
  const intptr_t b = static_cast<int16_t>(plan.Wide());
  switch (plan.Next() % 24) {
    case 0: {
      const std::u16string text = RandomText(plan);
      ws.SendMessage(target, WM_SETTEXT, 0, reinterpret_cast<intptr_t>(text.c_str()));
      break;
    }
    case 1:
      ws.SendMessage(target, EM_SETSEL, static_cast<uintptr_t>(a), b);
      break;
    case 2: {
      // Short insertions: long ones come through WM_SETTEXT, which replaces the whole text.
      std::u16string text = RandomText(plan);
      text.resize(std::min<size_t>(text.size(), 24));
      ws.SendMessage(target, EM_REPLACESEL, 0, reinterpret_cast<intptr_t>(text.c_str()));
      break;
    }
    case 3:
      ws.SendMessage(target, EM_LIMITTEXT, static_cast<uintptr_t>(plan.Next()), 0);
      break;
    case 4:
      ws.SendMessage(
          target, TBM_SETRANGE, 1,
          static_cast<intptr_t>(MakeWParam(static_cast<uint32_t>(a), static_cast<uint32_t>(b))));
      break;
    case 5:
      ws.SendMessage(target, TBM_SETPOS, 1, a);
      break;
    case 6:
      ws.SendMessage(target, plan.Next() & 1 ? TBM_SETLINESIZE : TBM_SETPAGESIZE, 0, a);
      break;
    case 7:
      ws.SendMessage(target, TBM_SETBUDDY, plan.Next() & 1, HwndParam(Pick(plan)));
      break;
    case 8:
      ws.SendMessage(target, BM_SETCHECK, plan.Next() % 3, 0);
      break;
    case 9:
      ws.SetStyle(target, ws.GetStyle(target) ^ (1u << (plan.Next() % 16)));
      break;
    case 10:
      ws.EnableWindow(target, plan.Next() & 1);
      break;
    case 11:
      ws.SetFocus(target);
      break;
    case 12:
      ws.MoveWindow(target,
                    {plan.Next(), plan.Next(), plan.Next() + plan.Next() % 3, plan.Next() + 4});
      break;
    case 13:
      ws.SendMessage(target, WM_VSCROLL, MakeWParam(plan.Next() % 9, plan.Next()), 0);
      break;
    case 14:
      ws.SendMessage(target, EM_SCROLLCARET);
      break;
    case 15:
      ws.SendMessage(target, EM_GETLINECOUNT);
      break;
    case 16:
    case 17:
    case 18:
    case 19:
      OperateTree(ws, plan, target);
      break;
    default:
      OperateList(ws, plan, target);
      break;
  }
}

intptr_t ParentProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* plan = static_cast<Plan*>(ws.GetUserData(hwnd));
  if (plan && (msg.id == WM_COMMAND || msg.id == WM_HSCROLL || msg.id == WM_VSCROLL ||
               msg.id == WM_DRAWITEM || msg.id == WM_NOTIFY)) {
    if (--plan->budget < 0) ws.PostQuitMessage(0);
    const uint8_t choice = plan->Next() % 8;
    if (choice == 0 && msg.id == WM_NOTIFY)
      ws.DestroyWindow(reinterpret_cast<const NmHdr*>(msg.lParam)->hwndFrom);
    if (choice == 0 && msg.id != WM_DRAWITEM && msg.id != WM_NOTIFY)
      ws.DestroyWindow(HwndFromParam(msg.lParam));
    if (choice == 3 && msg.id == WM_NOTIFY)
      ws.SendMessage(reinterpret_cast<const NmHdr*>(msg.lParam)->hwndFrom, TVM_DELETEITEM, 0,
                     PickItem(*plan));
    if (choice == 1) ws.DestroyWindow(Pick(*plan));
    // Operations inside notifications nest only a few deep, as a real parent's would.
    if (choice == 2 && plan->budget > 0 && plan->depth < 3) {
      ++plan->depth;
      Operate(ws, *plan);
      --plan->depth;
    }
    return 0;
  }
  return ws.DefWindowProc(hwnd, msg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeadlessWorld world;
  HeadlessBackend backend(world, HeadlessOptions{{}, {}, [](std::string_view) {}});
  Plan plan{data, size, 0, {}, {}, 300, 0};
  {
    WindowSystem ws(backend, nullptr);
    InitCommonControls(ws);
    WindowClass c;
    c.name = u"P";
    c.proc = ParentProc;
    ws.RegisterClass(c);
    const Hwnd parent = ws.CreateWindow(u"P", nullptr, WS_VISIBLE, {0, 0, 240, 320}, {});
    ws.SetUserData(parent, &plan);
    const char16_t* classes[] = {kStaticClass,   kButtonClass,   kEditClass,
                                 kTrackbarClass, kTreeViewClass, kListViewClass};
    for (int i = 0; i < 8; ++i) {
      const uint32_t style = WS_CHILD | WS_VISIBLE | (plan.Wide() & 0x3FFF) |
                             ((plan.Next() & 1) ? WS_VSCROLL | WS_BORDER : 0);
      const Hwnd h = ws.CreateWindow(
          classes[plan.Next() % 6], nullptr, style,
          {(i % 2) * 120, (i / 2) * 80, (i % 2) * 120 + 110, (i / 2) * 80 + 70}, parent, 100 + i);
      if (h) plan.controls.push_back(h);
    }
    for (int i = 0; i < 40 && plan.budget > 0; ++i) Operate(ws, plan);
    for (size_t i = 0; i < size && i < 64; ++i) {
      ScriptStep step;
      static constexpr uint32_t kKeys[] = {VK_LEFT, VK_RIGHT,  VK_UP,    VK_DOWN,
                                           VK_HOME, VK_END,    VK_PRIOR, VK_NEXT,
                                           VK_BACK, VK_DELETE, VK_SPACE, VK_SHIFT};
      switch (data[i] % 4) {
        case 0:
          step.kind = ScriptStep::Kind::kTap;
          break;
        case 1:
          step.kind = ScriptStep::Kind::kDrag;
          break;
        case 2:
          step.kind = ScriptStep::Kind::kKey;
          break;
        default:
          step.kind = ScriptStep::Kind::kType;
          step.text = RandomText(plan);
          break;
      }
      step.from = {data[i] % 240, (data[i] * 7) % 320};
      step.to = {(data[i] * 13) % 240, (data[i] * 3) % 320};
      step.key = kKeys[data[i] % std::size(kKeys)];
      step.delay_ms = data[i] % 40;
      backend.AddStep(step);
    }
    QueuedMessage m;
    while (ws.GetMessage(m)) {
      ws.TranslateMessage(m);
      ws.DispatchMessage(m);
    }
  }
  return 0;
}
