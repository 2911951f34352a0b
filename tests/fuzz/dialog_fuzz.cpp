// Fuzzes the shell: random dialog templates (controls outside the dialog, unknown classes,
// duplicate ids), menus (deep, wide, long labels) and scripts whose steps and handlers end
// dialogs, menus and message boxes in any order, a box inside a dialog cancelled from outside
// among them. Nothing may crash or hang, and no owner may stay disabled once every run ended.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/backends/headless_backend.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/shell/dialog.h"
#include "platform/ui/shell/full_screen.h"
#include "platform/ui/shell/input_panel.h"
#include "platform/ui/shell/menu.h"
#include "platform/ui/shell/menu_bar.h"
#include "platform/ui/shell/message_box.h"
#include "platform/ui/window_system.h"

namespace {

using namespace scryva::ui;

struct Plan {
  Plan(const uint8_t* d, size_t n) : data(d), size(n) {}
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  Shell* shell = nullptr;
  Hwnd main;
  std::vector<Hwnd> dialogs;  // running, innermost last
  std::vector<Hmenu> menus;
  int budget = 80;  // actions left
  int menu_items = 2500;  // items left to make: a deep menu of wide menus stays small
  uint8_t Next() { return size ? data[at++ % size] : 0; }
  uint32_t Wide() { return static_cast<uint32_t>(Next()) << 8 | Next(); }
};

std::u16string Label(Plan& plan) {
  static constexpr char16_t kUnits[] = {u'a', u' ', u'\t', u'1', 0xD83D, 0xDE00, 0x4E2D, u'&'};
  std::u16string text;
  const size_t length = plan.Next() % 16 == 0 ? plan.Wide() % 600 : plan.Next() % 12;
  for (size_t i = 0; i < length; ++i) text.push_back(kUnits[plan.Next() % std::size(kUnits)]);
  return text;
}

Hmenu RandomMenu(Plan& plan, int depth) {
  Shell& shell = *plan.shell;
  const Hmenu menu = CreatePopupMenu(shell);
  const size_t count = plan.Next() % 32 == 0 ? 1000 : plan.Next() % 8;
  for (size_t i = 0; i < count && plan.menu_items > 0; ++i) {
    --plan.menu_items;
    const uint8_t kind = plan.Next();
    if (kind % 7 == 0 && depth < 40) {
      const Hmenu sub = RandomMenu(plan, depth + 1);
      if (!AppendMenu(shell, menu, MF_POPUP | (kind & MF_GRAYED), sub.value, Label(plan)))
        DestroyMenu(shell, sub);
    } else {
      AppendMenu(shell, menu, kind & (MF_GRAYED | MF_CHECKED | MF_SEPARATOR), 100 + (kind % 40),
                 Label(plan));
    }
  }
  plan.menus.push_back(menu);
  return menu;
}

DialogTemplate RandomTemplate(Plan& plan) {
  static constexpr const char16_t* kClasses[] = {kStaticClass, kButtonClass, kEditClass,
                                                 kTreeViewClass, u"NoSuchClass", kTrackbarClass};
  DialogTemplate t;
  t.style = (plan.Next() & 1 ? DS_CENTER : 0) | (plan.Next() & 1 ? WS_BORDER : 0);
  t.x = static_cast<int16_t>(plan.Wide());
  t.y = static_cast<int16_t>(plan.Next());
  t.cx = static_cast<int16_t>(plan.Wide());
  t.cy = static_cast<int16_t>(plan.Wide());
  t.point_size = static_cast<int16_t>(plan.Next() % 40 - 4);
  t.title = Label(plan);
  const size_t items = plan.Next() % 7;
  for (size_t i = 0; i < items; ++i) {
    // One class in sixteen is unknown; ids repeat; positions reach far outside.
    const uint8_t pick = plan.Next();
    const char16_t* cls = pick % 16 == 0 ? kClasses[4] : kClasses[pick % 6 == 4 ? 0 : pick % 6];
    t.items.push_back({cls, Label(plan), static_cast<uint16_t>(plan.Next() % 4 + 1),
                       (plan.Wide() & 0x3FFF) | (plan.Next() & 1 ? WS_TABSTOP : 0u),
                       static_cast<int16_t>(plan.Wide()), static_cast<int16_t>(plan.Wide()),
                       static_cast<int16_t>(plan.Next()), static_cast<int16_t>(plan.Next())});
  }
  return t;
}

intptr_t FuzzDialogProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg);

// Something a handler or a script step does: end, open, destroy, cancel.
void Act(Plan& plan, Hwnd here) {
  Shell& shell = *plan.shell;
  WindowSystem& ws = shell.System();
  // Every action costs one: handlers that act on each message cannot keep a loop busy.
  if (--plan.budget <= 0) return;
  switch (plan.Next() % 15) {
    case 0:
      if (!plan.dialogs.empty())
        EndDialog(shell, plan.dialogs[plan.Next() % plan.dialogs.size()], plan.Next());
      break;
    case 1:
      if (plan.budget > 0) {
        plan.dialogs.push_back({});
        const DialogTemplate t = RandomTemplate(plan);
        DialogBoxIndirectParam(shell, t, ws.IsWindow(here) ? here : plan.main, FuzzDialogProc,
                               reinterpret_cast<intptr_t>(&plan));
        plan.dialogs.pop_back();
      }
      break;
    case 2:
      if (plan.budget > 0) {
        plan.dialogs.push_back({});
        MessageBox(shell, here, Label(plan), Label(plan), plan.Next() & 1 ? MB_YESNO : MB_OK);
        plan.dialogs.pop_back();
      }
      break;
    case 3:
      EndMenu(shell);
      break;
    case 4:
      if (!plan.menus.empty()) DestroyMenu(shell, plan.menus[plan.Next() % plan.menus.size()]);
      break;
    case 5:
      if (ws.IsWindow(here))
        TrackPopupMenu(shell, RandomMenu(plan, 0), 0, plan.Next(), plan.Next(), here);
      break;
    case 6: {
      ShMenuBarInfo info;
      info.hwndParent = ws.IsWindow(here) ? here : plan.main;
      info.nToolBarId = 100 + plan.Next() % 12;
      info.dwFlags = plan.Next() & 7;
      if (plan.Next() % 4 == 0) shell.FailMenuBars(1);
      if (!SHCreateMenuBar(shell, info) && !plan.dialogs.empty() && ws.IsWindow(here))
        EndDialog(shell, here, IDCANCEL);
      break;
    }
    case 7:
      SHInitDialog(shell, {SHIDIM_FLAGS, here, static_cast<uint32_t>(plan.Next() & 0x3F)});
      break;
    case 8:
      SHFullScreen(shell, here, plan.Next() & 0xF);
      break;
    case 9:
      SetInputPanel(shell, plan.Next() & 1);
      break;
    case 10:
      if (const Hwnd bar = SHFindMenuBar(shell, here))
        ws.SendMessage(bar, SHCMBM_OVERRIDEKEY, plan.Next() % 3 == 0 ? VK_TBACK : VK_F1 + plan.Next() % 2,
                       static_cast<intptr_t>(plan.Wide() & 0x30003));
      break;
    case 11:
      // Destroying a running dialog, or the one that owns it, from inside.
      if (plan.Next() % 4 == 0 && !plan.dialogs.empty())
        ws.DestroyWindow(plan.dialogs[plan.Next() % plan.dialogs.size()]);
      break;
    case 12:
      // Whatever is active now (a message box too) is cancelled from outside.
      EndDialog(shell, ws.GetActiveWindow(), IDCANCEL);
      break;
    default:
      break;
  }
}

intptr_t FuzzDialogProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* plan = static_cast<Plan*>(ws.GetUserData(hwnd));
  if (msg.id == WM_INITDIALOG) {
    plan = reinterpret_cast<Plan*>(msg.lParam);
    ws.SetUserData(hwnd, plan);
    if (!plan->dialogs.empty()) plan->dialogs.back() = hwnd;
    if (plan->Next() % 3 == 0) Act(*plan, hwnd);
    return plan->Next() & 1;
  }
  if (!plan) return 0;
  switch (msg.id) {
    case WM_COMMAND:
    case WM_HOTKEY:
    case WM_NOTIFY:
    case WM_DESTROY:
    case WM_WINDOWPOSCHANGED:
      if (msg.id == WM_HOTKEY) SHSendBackToFocusWindow(*plan->shell, msg.id, msg.wParam, msg.lParam);
      if (plan->Next() % 4 == 0) Act(*plan, hwnd);
      if (msg.id == WM_COMMAND && plan->Next() % 3 == 0)
        EndDialog(*plan->shell, hwnd, LowWord(msg.wParam));
      return 1;
    default:
      return 0;
  }
}

intptr_t FuzzMainProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* plan = static_cast<Plan*>(ws.GetUserData(hwnd));
  if (plan && (msg.id == WM_COMMAND || msg.id == WM_INITMENUPOPUP || msg.id == WM_HOTKEY) &&
      plan->Next() % 4 == 0) {
    Act(*plan, hwnd);
    return 0;
  }
  return ws.DefWindowProc(hwnd, msg);
}

void AddBars(ResourceTable& resources) {
  resources.AddString(410, u"Key");
  const MenuTemplateItem empty{};
  const MenuTemplateItem popup{u"", 0, 0, {MenuTemplateItem{u"Item", 150, 0, {}}}};
  for (uint32_t id = 102; id <= 109; ++id) {
    resources.AddMenu(id, {{id % 2 ? popup : empty, id % 3 ? popup : empty}});
    resources.AddMenuBar(
        id, {id, {MenuBarButton{I_IMAGENONE, 200, static_cast<uint8_t>(id % 2 ? 4 : 8),
                                static_cast<uint8_t>(id % 2 ? 0x18 : 0x10), 410, 0},
                  MenuBarButton{I_IMAGENONE, 201, 4, static_cast<uint8_t>(id % 3 ? 0x18 : 0x10),
                                410, static_cast<int32_t>(id % 4) - 1}}});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeadlessWorld world;
  HeadlessOptions options{{}, {}, [](std::string_view) {}};
  options.platform_name = size && data[0] & 1 ? u"Smartphone" : u"PocketPC";
  if (size && (data[0] & 1)) options.screen = {176, 220, 96, 16};
  HeadlessBackend backend(world, options);
  Plan plan(data, size);
  {
    WindowSystem ws(backend, nullptr);
    ResourceTable resources;
    AddBars(resources);
    Shell shell(ws, resources);
    plan.shell = &shell;
    WindowClass c;
    c.name = u"FuzzMain";
    c.proc = FuzzMainProc;
    ws.RegisterClass(c);
    plan.main = ws.CreateWindow(u"FuzzMain", nullptr, WS_VISIBLE, {0, 26, 240, 294}, {});
    ws.SetUserData(plan.main, &plan);
    ShMenuBarInfo info;
    info.hwndParent = plan.main;
    info.nToolBarId = 102 + plan.Next() % 8;
    SHCreateMenuBar(shell, info);
    for (size_t i = 0; i < size && i < 48; ++i) {
      ScriptStep step;
      static constexpr uint32_t kKeys[] = {VK_F1,   VK_F2,    VK_TBACK, VK_TAB, VK_RETURN,
                                           VK_UP,   VK_DOWN,  VK_LEFT,  VK_RIGHT, '1'};
      switch (data[i] % 5) {
        case 0:
          step.kind = ScriptStep::Kind::kTap;
          break;
        case 1:
        case 2:
          step.kind = ScriptStep::Kind::kKey;
          break;
        case 3:
          step.kind = ScriptStep::Kind::kPanel;
          break;
        default:
          step.kind = ScriptStep::Kind::kCall;
          step.call = [&plan](WindowSystem&) {
            Act(plan, plan.dialogs.empty() ? plan.main : plan.dialogs.back());
          };
          break;
      }
      step.key = kKeys[(data[i] / 5) % std::size(kKeys)];
      step.from = {(data[i] * 7) % 240, (data[i] * 13) % 320};
      step.delay_ms = data[i] % 3 == 0 ? 300 : 0;
      backend.AddStep(std::move(step));
    }
    // A dialog first, so that the script meets one; then the program's own loop.
    Act(plan, plan.main);
    QueuedMessage m;
    while (ws.GetMessage(m)) {
      if (plan.dialogs.empty() && plan.budget > 0 && plan.Next() % 16 == 0) Act(plan, plan.main);
      ws.TranslateMessage(m);
      ws.DispatchMessage(m);
    }
    // Every run has returned: no owner may be left disabled.
    for (const WindowInfo& w : ws.WindowTree()) {
      if (w.depth == 0 && (ws.GetStyle(w.hwnd) & WS_DISABLED)) __builtin_trap();
    }
  }
  return 0;
}
