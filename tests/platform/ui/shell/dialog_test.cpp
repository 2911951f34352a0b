// Dialogs: units, modal runs and their ends, keyboard navigation, Back on a Smartphone and the
// Done button.
#include <gtest/gtest.h>

#include "platform/ui/controls/tree_view.h"
#include "tests/platform/ui/shell/shell_device.h"

namespace scryva::ui::testing {
namespace {

using Lines = std::vector<std::string>;

// What a test's dialog procedure does and what it saw.
struct DialogScript {
  explicit DialogScript(Shell* s = nullptr) : shell(s) {}
  Shell* shell = nullptr;
  Lines lines;
  bool end_in_init = false;
  bool focus_first = true;
  uint32_t bar = 0;  // a bar made in WM_INITDIALOG; failing ends the dialog
  bool back_to_edit = false;  // Smartphone: the edit takes Back while it has the focus
  uint32_t init_flags = 0;  // SHInitDialog flags
  std::u16string text_at_destroy;
  Hwnd dialog;
};

intptr_t ScriptedProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* script = static_cast<DialogScript*>(ws.GetUserData(hwnd));
  char line[64];
  switch (msg.id) {
    case WM_INITDIALOG: {
      script = reinterpret_cast<DialogScript*>(msg.lParam);
      ws.SetUserData(hwnd, script);
      script->dialog = hwnd;
      script->lines.push_back("init");
      Shell& shell = *script->shell;
      if (script->init_flags) SHInitDialog(shell, {SHIDIM_FLAGS, hwnd, script->init_flags});
      if (script->bar) {
        ShMenuBarInfo info;
        info.hwndParent = hwnd;
        info.nToolBarId = script->bar;
        if (!SHCreateMenuBar(shell, info)) EndDialog(shell, hwnd, IDCANCEL);
      }
      if (script->end_in_init) EndDialog(shell, hwnd, 42);
      return script->focus_first;
    }
    case WM_WINDOWPOSCHANGED:
      if (script && (msg.lParam & SWP_SHOWWINDOW)) script->lines.push_back("shown");
      return 0;
    case WM_COMMAND: {
      if (!script) return 0;
      const uint32_t id = LowWord(msg.wParam), code = HighWord(msg.wParam);
      std::snprintf(line, sizeof line, "command %u %u", id, code);
      script->lines.push_back(line);
      Shell& shell = *script->shell;
      if (script->back_to_edit && id == 1021 && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) {
        ws.SendMessage(SHFindMenuBar(shell, hwnd), SHCMBM_OVERRIDEKEY, VK_TBACK,
                       code == EN_SETFOCUS ? 0x30003 : 3);
      }
      if (code == BN_CLICKED && (id == IDOK || id == IDCANCEL || id == 1011))
        EndDialog(shell, hwnd, id);
      return 1;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NmHdr*>(msg.lParam);
      std::snprintf(line, sizeof line, "notify %d", header ? header->code : 0);
      if (script) script->lines.push_back(line);
      return 1;
    }
    case WM_HOTKEY:
      if (script) SHSendBackToFocusWindow(*script->shell, msg.id, msg.wParam, msg.lParam);
      return 1;
    case WM_DESTROY:
      if (script) {
        char16_t buffer[64];
        ws.GetWindowText(GetDlgItem(ws, hwnd, 1021), buffer, 64);
        script->text_at_destroy = buffer;
        script->lines.push_back("destroy");
      }
      return 1;
    default:
      return 0;
  }
}

// A find dialog: a prompt, an edit, a check box, a Browse push button and a tree.
DialogTemplate FindTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP;
  t.cx = 160;
  t.cy = 150;
  t.title = u"Find";
  t.items = {
      {kStaticClass, u"Find what:", 1020, SS_LEFT, 4, 4, 150, 10},
      {kEditClass, u"abc", 1021, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 4, 16, 150, 14},
      {kButtonClass, u"Match case", 1022, WS_TABSTOP | BS_AUTOCHECKBOX, 4, 34, 150, 12},
      {kButtonClass, u"Browse", 1011, WS_TABSTOP | BS_PUSHBUTTON, 100, 50, 50, 16},
      {kTreeViewClass, u"", 1000, WS_BORDER | WS_TABSTOP, 4, 70, 150, 60},
  };
  return t;
}

std::u16string FocusedText(WindowSystem& ws) {
  char16_t buffer[64] = {};
  ws.GetWindowText(ws.GetFocus(), buffer, 64);
  return buffer;
}

TEST(Dialog, MapDialogRectRoundsHalfAwayFromZero) {
  ShellOptions options;
  options.dialog_base_units = Size{6, 13};
  ShellDevice device(Device::kPocketPC, 0x409, options);
  Shell& shell = device.GetShell();
  DialogScript script{&shell};
  script.end_in_init = true;
  struct Case {
    Rect units;
    Rect pixels;
  };
  static constexpr Case kCases[] = {
      {{0, 0, 4, 8}, {0, 0, 6, 13}},
      {{1, 1, 1, 1}, {2, 2, 2, 2}},          // 1.5 and 1.625 round up
      {{-1, -1, 3, 4}, {-2, -2, 5, 7}},       // -1.5 rounds away from zero; 4.5 to 5, 6.5 to 7
      {{10, 20, 160, 150}, {15, 33, 240, 244}},
  };
  DialogTemplate t = FindTemplate();
  struct Probe {
    Shell* shell;
    std::vector<Rect> mapped;
  } probe{&shell, {}};
  const DlgProc proc = [](WindowSystem& ws, Hwnd hwnd, const Msg& msg) -> intptr_t {
    if (msg.id != WM_INITDIALOG) return 0;
    auto* p = reinterpret_cast<Probe*>(msg.lParam);
    for (const Case& c : kCases) {
      Rect r = c.units;
      EXPECT_TRUE(MapDialogRect(*p->shell, hwnd, r));
      p->mapped.push_back(r);
    }
    Rect edit;
    ws.GetWindowRect(GetDlgItem(ws, hwnd, 1021), edit);
    Rect dialog;
    ws.GetWindowRect(hwnd, dialog);
    p->mapped.push_back(edit.Offset(-dialog.left, -dialog.top));
    EndDialog(*p->shell, hwnd, 1);
    return 0;
  };
  EXPECT_EQ(DialogBoxIndirectParam(shell, t, {}, proc, reinterpret_cast<intptr_t>(&probe)), 1);
  ASSERT_EQ(probe.mapped.size(), std::size(kCases) + 1);
  for (size_t i = 0; i < std::size(kCases); ++i) EXPECT_EQ(probe.mapped[i], kCases[i].pixels);
  EXPECT_EQ(probe.mapped.back(), (Rect{6, 26, 231, 49}));  // the template's edit
  Rect none{1, 1, 1, 1};
  EXPECT_FALSE(MapDialogRect(shell, device.MakeMainWindow(), none));
}

TEST(Dialog, BaseUnitsComeFromTheDialogFont) {
  ShellDevice device(Device::kPocketPC);
  if (!device.HasFonts()) GTEST_SKIP() << "the font packages are not installed";
  Shell& shell = device.GetShell();
  Size units;
  struct Probe {
    Shell* shell;
    Size* units;
  } probe{&shell, &units};
  const DlgProc proc = [](WindowSystem&, Hwnd hwnd, const Msg& msg) -> intptr_t {
    if (msg.id != WM_INITDIALOG) return 0;
    auto* p = reinterpret_cast<Probe*>(msg.lParam);
    *p->units = DialogBaseUnits(*p->shell, hwnd);
    EndDialog(*p->shell, hwnd, 1);
    return 0;
  };
  DialogBoxIndirectParam(shell, FindTemplate(), {}, proc, reinterpret_cast<intptr_t>(&probe));
  // 8 points at 96 dpi: an 11-pixel em. DejaVu Sans, which stands in for Tahoma, is wider
  // than it (7 by 14 against about 5 by 13).
  EXPECT_GE(units.cx, 5);
  EXPECT_LE(units.cx, 7);
  EXPECT_GE(units.cy, 12);
  EXPECT_LE(units.cy, 15);
}

TEST(Dialog, AModalDialogInATimerProcedureKeepsTheTimerTicking) {
  ShellDevice device(Device::kPocketPC);
  WindowSystem& ws = device.System();
  static Shell* shell = nullptr;
  static int ticks = 0;
  static intptr_t result = 0;
  static DialogScript script;
  shell = &device.GetShell();
  ticks = 0;
  script = DialogScript{shell};
  const Hwnd main = device.MakeMainWindow();
  ws.SetTimer(main, 1, 100, [](WindowSystem&, Hwnd owner, uintptr_t, uint64_t) {
    if (++ticks == 1)
      result = DialogBoxIndirectParam(*shell, FindTemplate(), owner, ScriptedProc,
                                      reinterpret_cast<intptr_t>(&script));
  });
  device.Call([&](WindowSystem& s) {
    EXPECT_FALSE(s.IsWindowVisible(script.dialog) && !ticks);
    EndDialog(*shell, script.dialog, IDOK);
  }, 1100);
  device.Script("wait 300\n");
  device.RunUntilIdle();
  ws.KillTimer(main, 1);
  EXPECT_EQ(result, IDOK);
  EXPECT_GE(ticks, 10);
  EXPECT_TRUE(device.Stuck().empty());
}

TEST(Dialog, EndDialogInInitEndsUnseenWithTheOwnerEnabled) {
  ShellDevice device(Device::kPocketPC);
  WindowSystem& ws = device.System();
  const Hwnd main = device.MakeMainWindow();
  const size_t windows = ws.LiveWindowCount();
  DialogScript script{&device.GetShell()};
  script.end_in_init = true;
  EXPECT_EQ(DialogBoxIndirectParam(device.GetShell(), FindTemplate(), main, ScriptedProc,
                                   reinterpret_cast<intptr_t>(&script)),
            42);
  EXPECT_EQ(script.lines, (Lines{"init", "destroy"}));
  EXPECT_FALSE(ws.GetStyle(main) & WS_DISABLED);
  EXPECT_EQ(ws.GetActiveWindow(), main);
  EXPECT_EQ(ws.LiveWindowCount(), windows);
}

// A bar that cannot be made ends the dialog in WM_INITDIALOG: it is never shown and its owner
// stays enabled.
TEST(Dialog, AFailedBarEndsTheDialogUnseen) {
  ShellDevice device(Device::kPocketPC);
  WindowSystem& ws = device.System();
  const Hwnd main = device.MakeMainWindow();
  DialogScript script{&device.GetShell()};
  script.bar = 106;
  device.GetShell().FailMenuBars(1);
  EXPECT_EQ(DialogBoxIndirectParam(device.GetShell(), FindTemplate(), main, ScriptedProc,
                                   reinterpret_cast<intptr_t>(&script)),
            IDCANCEL);
  EXPECT_EQ(script.lines, (Lines{"init", "destroy"}));
  EXPECT_FALSE(ws.GetStyle(main) & WS_DISABLED);
}

TEST(Dialog, AMissingTemplateOrAnUnknownClassGivesMinusOne) {
  ShellDevice device(Device::kPocketPC);
  WindowSystem& ws = device.System();
  const Hwnd main = device.MakeMainWindow();
  const size_t windows = ws.LiveWindowCount();
  DialogScript script{&device.GetShell()};
  EXPECT_EQ(DialogBoxParam(device.GetShell(), 501, main, ScriptedProc,
                           reinterpret_cast<intptr_t>(&script)),
            -1);
  DialogTemplate t = FindTemplate();
  t.items.push_back({u"NoSuchClass", u"", 5, 0, 0, 0, 10, 10});
  device.Resources().AddDialog(501, t);
  EXPECT_EQ(DialogBoxParam(device.GetShell(), 501, main, ScriptedProc,
                           reinterpret_cast<intptr_t>(&script)),
            -1);
  EXPECT_TRUE(script.lines.empty());
  EXPECT_EQ(ws.LiveWindowCount(), windows);
  EXPECT_FALSE(ws.GetStyle(main) & WS_DISABLED);
  EXPECT_FALSE(CreateDialogParam(device.GetShell(), 777, main, ScriptedProc, 0));
}

TEST(Dialog, ShowsDisablesTheOwnerAndReadsTheControlsInDestroy) {
  ShellDevice device(Device::kPocketPC);
  WindowSystem& ws = device.System();
  const Hwnd main = device.MakeMainWindow();
  DialogScript script{&device.GetShell()};
  bool owner_disabled = false;
  device.Call([&](WindowSystem& s) {
    owner_disabled = s.GetStyle(main) & WS_DISABLED;
    EXPECT_EQ(FocusedText(s), u"abc");  // init returned true: the first tab stop
  });
  device.Script("key end\ntype de\nshot dialog_find\nkey return\n");
  EXPECT_EQ(DialogBoxIndirectParam(device.GetShell(), FindTemplate(), main, ScriptedProc,
                                   reinterpret_cast<intptr_t>(&script)),
            IDOK);
  EXPECT_TRUE(owner_disabled);
  EXPECT_FALSE(ws.GetStyle(main) & WS_DISABLED);
  EXPECT_EQ(ws.GetActiveWindow(), main);
  EXPECT_EQ(script.text_at_destroy, u"abcde");
  // Shown once; the edit's notifications; Enter in an edit is OK.
  ASSERT_GE(script.lines.size(), 3u);
  EXPECT_EQ(script.lines[0], "init");
  EXPECT_EQ(std::count(script.lines.begin(), script.lines.end(), "shown"), 1);
  EXPECT_EQ(script.lines[script.lines.size() - 2], "command 1 0");
  EXPECT_EQ(script.lines.back(), "destroy");
  EXPECT_TRUE(device.Stuck().empty());
}

TEST(Dialog, TabAndArrowsMoveAmongTabStopsAndEnterClicksAFocusedButton) {
  ShellDevice device(Device::kPocketPC);
  WindowSystem& ws = device.System();
  DialogScript script{&device.GetShell()};
  Lines focus;
  const auto note = [&] { device.Call([&](WindowSystem& s) { focus.push_back(Narrow(FocusedText(s))); }); };
  note();
  device.Script("key 0x09\n");
  note();
  device.Script("key down\n");  // a check box wants no arrows
  note();
  device.Script("key 0x09\n");
  note();
  device.Script("key up\nkey 0x09\n");  // the tree keeps its arrows; Tab wraps to the edit
  note();
  device.Script("key 0x09\nkey down\nkey return\n");  // Browse has the focus: its command
  EXPECT_EQ(DialogBoxIndirectParam(device.GetShell(), FindTemplate(), device.MakeMainWindow(),
                                   ScriptedProc, reinterpret_cast<intptr_t>(&script)),
            1011);
  EXPECT_EQ(focus, (Lines{"abc", "Match case", "Browse", "", "abc"}));
  EXPECT_EQ(script.lines[script.lines.size() - 2], "command 1011 0");
  (void)ws;
}

// A tree that answers WM_GETDLGCODE for Enter with DLGC_WANTALLKEYS gets Enter itself.
WindowProc g_tree_proc = nullptr;
intptr_t WantsEnter(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  if (msg.id == WM_GETDLGCODE && msg.wParam == VK_RETURN)
    return ws.CallWindowProc(g_tree_proc, hwnd, msg) | DLGC_WANTALLKEYS;
  return ws.CallWindowProc(g_tree_proc, hwnd, msg);
}

TEST(Dialog, EnterReachesATreeThatWantsIt) {
  ShellDevice device(Device::kPocketPC);
  DialogScript script{&device.GetShell()};
  device.Call([&](WindowSystem& s) {
    const Hwnd tree = GetDlgItem(s, script.dialog, 1000);
    std::u16string label = u"My Device";
    TvInsertStruct in;
    in.hParent = TVI_ROOT;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT;
    in.item.pszText = label.data();
    s.SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<intptr_t>(&in));
    g_tree_proc = s.SetWindowProc(tree, WantsEnter);
    s.SetFocus(tree);
  });
  device.Script("key return\n");
  device.Call([&](WindowSystem&) { EndDialog(device.GetShell(), script.dialog, IDCANCEL); });
  EXPECT_EQ(DialogBoxIndirectParam(device.GetShell(), FindTemplate(), device.MakeMainWindow(),
                                   ScriptedProc, reinterpret_cast<intptr_t>(&script)),
            IDCANCEL);
  // NM_RETURN from the tree, and no OK.
  EXPECT_NE(std::find(script.lines.begin(), script.lines.end(), "notify -4"), script.lines.end());
  EXPECT_EQ(std::find(script.lines.begin(), script.lines.end(), "command 1 0"), script.lines.end());
}

TEST(Dialog, SmartphoneBackDeletesInAnEditThatTookItAndElseCancels) {
  ShellDevice device(Device::kSmartphone);
  DialogScript script{&device.GetShell()};
  script.bar = 106;
  script.back_to_edit = true;
  script.init_flags = SHIDIF_SIZEDLGFULLSCREEN;
  device.Script("key end\nkey back\nkey back\nshot dialog_sp_back\n");
  std::u16string after;
  device.Call([&](WindowSystem& s) {
    char16_t buffer[16];
    s.GetWindowText(GetDlgItem(s, script.dialog, 1021), buffer, 16);
    after = buffer;
  });
  Rect sized;
  device.Call([&](WindowSystem& s) { s.GetWindowRect(script.dialog, sized); });
  device.Script("key 0x09\nkey back\n");  // the focus leaves the edit: Back cancels
  EXPECT_EQ(DialogBoxIndirectParam(device.GetShell(), FindTemplate(), device.MakeMainWindow(),
                                   ScriptedProc, reinterpret_cast<intptr_t>(&script)),
            IDCANCEL);
  EXPECT_EQ(after, u"a");
  // Sized to the work area, then again less the bar that came after.
  const Shell& shell = device.GetShell();
  EXPECT_EQ(sized, (Rect{0, shell.TitleStripHeight(), 176, 220 - shell.MenuBarHeight()}));
  EXPECT_EQ(script.text_at_destroy, u"a");
  EXPECT_TRUE(device.Stuck().empty());
}

TEST(Dialog, TheDoneButtonSendsOkAndFullScreenSizingFollowsTheBar) {
  ShellDevice device(Device::kPocketPC);
  WindowSystem& ws = device.System();
  Shell& shell = device.GetShell();
  DialogScript script{&shell};
  script.init_flags =
      SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_EMPTYMENU | SHIDIF_SIPDOWN;
  SetInputPanel(shell, true);
  Rect sized;
  device.Call([&](WindowSystem& s) { s.GetWindowRect(script.dialog, sized); });
  device.Script("shot dialog_done\ntap 220 12\n");
  EXPECT_EQ(DialogBoxIndirectParam(shell, FindTemplate(), device.MakeMainWindow(), ScriptedProc,
                                   reinterpret_cast<intptr_t>(&script)),
            IDOK);
  EXPECT_EQ(sized, (Rect{0, shell.TitleStripHeight(), 240, 320 - shell.MenuBarHeight()}));
  EXPECT_TRUE(shell.done_windows.empty());
  EXPECT_FALSE(shell.panel_on);
  (void)ws;
}

TEST(Dialog, AQuitEndsTheRunAndIsPostedAgain) {
  ShellDevice device(Device::kPocketPC);
  WindowSystem& ws = device.System();
  const Hwnd main = device.MakeMainWindow();
  DialogScript script{&device.GetShell()};
  device.Call([](WindowSystem& s) { s.PostQuitMessage(5); });
  EXPECT_EQ(DialogBoxIndirectParam(device.GetShell(), FindTemplate(), main, ScriptedProc,
                                   reinterpret_cast<intptr_t>(&script)),
            0);
  QueuedMessage m;
  EXPECT_FALSE(ws.GetMessage(m));
  EXPECT_EQ(m.msg.id, WM_QUIT);
  EXPECT_EQ(m.msg.wParam, 5u);
  EXPECT_FALSE(ws.GetStyle(main) & WS_DISABLED);
}

TEST(Dialog, ModelessDialogsRunBesideTheLoop) {
  ShellDevice device(Device::kPocketPC);
  WindowSystem& ws = device.System();
  DialogScript script{&device.GetShell()};
  DialogTemplate t = FindTemplate();
  t.style |= WS_VISIBLE;
  const Hwnd dialog = CreateDialogIndirectParam(device.GetShell(), t, device.MakeMainWindow(),
                                                ScriptedProc, reinterpret_cast<intptr_t>(&script));
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(ws.IsWindowVisible(dialog));
  EXPECT_TRUE(EndDialog(device.GetShell(), dialog, 3));
  EXPECT_FALSE(ws.IsWindowVisible(dialog));
  EXPECT_TRUE(ws.DestroyWindow(dialog));
  EXPECT_FALSE(EndDialog(device.GetShell(), dialog, 3));
}

}  // namespace
}  // namespace scryva::ui::testing
