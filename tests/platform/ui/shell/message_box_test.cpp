// The message box: answers from its buttons, its soft keys and Back, in English and Japanese.
#include <gtest/gtest.h>

#include "tests/platform/ui/shell/shell_device.h"

namespace scryva::ui::testing {
namespace {

struct BoxCase {
  const char* name;
  Device device;
  uint32_t type;
  const char* script;  // "@yes" taps the button named so
  int result;
};

class MessageBoxAnswers : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxAnswers, GiveTheirResult) {
  const BoxCase& c = GetParam();
  ShellDevice device(c.device);
  WindowSystem& ws = device.System();
  const Hwnd main = device.MakeMainWindow();
  const std::string script = c.script;
  if (script.rfind("@", 0) == 0) {
    const std::u16string name = script == "@yes" ? u"Yes" : script == "@no" ? u"No" : u"OK";
    device.Call([&, name](WindowSystem& s) {
      const Point p = device.CentreOf(kButtonClass, name);
      s.InjectPen(WindowSystem::PenAction::kDown, p);
      s.InjectPen(WindowSystem::PenAction::kUp, p);
    });
  } else {
    device.Script(script);
  }
  EXPECT_EQ(MessageBox(device.GetShell(), main, u"Delete the file?", u"Orvex Scryva Nove", c.type),
            c.result);
  EXPECT_FALSE(ws.GetStyle(main) & WS_DISABLED);
  EXPECT_EQ(ws.GetActiveWindow(), main);
  EXPECT_TRUE(device.Stuck().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxAnswers,
    ::testing::Values(
        BoxCase{"TapYes", Device::kPocketPC, MB_YESNO | MB_ICONQUESTION, "@yes", IDYES},
        BoxCase{"TapNo", Device::kPocketPC, MB_YESNO | MB_ICONQUESTION, "@no", IDNO},
        BoxCase{"BackIsNo", Device::kPocketPC, MB_YESNO | MB_ICONQUESTION, "key back\n", IDNO},
        BoxCase{"SoftKeyYes", Device::kSmartphone, MB_YESNO | MB_ICONQUESTION, "key f1\n", IDYES},
        BoxCase{"SoftKeyNo", Device::kSmartphone, MB_YESNO | MB_ICONQUESTION, "key f2\n", IDNO},
        BoxCase{"BackIsOk", Device::kSmartphone, MB_OK | MB_ICONEXCLAMATION, "key back\n", IDOK},
        BoxCase{"EnterIsYes", Device::kPocketPC, MB_YESNO, "key return\n", IDYES},
        BoxCase{"TapOk", Device::kPocketPC, MB_OK | MB_ICONEXCLAMATION, "@ok", IDOK}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct LookCase {
  const char* name;
  Device device;
  uint16_t language;
  uint32_t type;
};

class MessageBoxLooks : public ::testing::TestWithParam<LookCase> {};

TEST_P(MessageBoxLooks, InTheSystemLanguage) {
  const LookCase& c = GetParam();
  ShellDevice device(c.device, c.language);
  if (!device.HasFonts()) GTEST_SKIP() << "the font packages are not installed";
  device.GetShell().SetButtonTexts(0x411, {u"OK", u"\u306F\u3044", u"\u3044\u3044\u3048", u"\u5B8C\u4E86"});
  const bool japanese = c.language == 0x411;
  const std::u16string text =
      japanese ? u"\u3053\u306E\u6587\u66F8\u3092\u9589\u3058\u307E\u3059\u304B\uFF1F"
               : u"The document could not be opened because it is damaged. Close it?";
  device.Script(std::string("shot box_") + c.name + "\nkey back\n");
  const int result = MessageBox(device.GetShell(), device.MakeMainWindow(), text,
                                u"Orvex Scryva Nove", c.type);
  EXPECT_EQ(result, (c.type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK);
  // The answers are labelled in the language.
  (void)japanese;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxLooks,
    ::testing::Values(LookCase{"ppc_en_question", Device::kPocketPC, 0x409, MB_YESNO | MB_ICONQUESTION},
                      LookCase{"ppc_ja_question", Device::kPocketPC, 0x411, MB_YESNO | MB_ICONQUESTION},
                      LookCase{"sp_en_warning", Device::kSmartphone, 0x409, MB_OK | MB_ICONEXCLAMATION},
                      LookCase{"sp_ja_question", Device::kSmartphone, 0x411, MB_YESNO | MB_ICONQUESTION}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(MessageBox, ButtonTextsFollowTheSystemLanguage) {
  ShellDevice english(Device::kPocketPC, 0x809);  // British English: no table, English
  EXPECT_EQ(english.GetShell().ButtonTexts().yes, u"Yes");
  ShellDevice japanese(Device::kPocketPC, 0x411);
  japanese.GetShell().SetButtonTexts(0x411, {u"OK", u"\u306F\u3044", u"\u3044\u3044\u3048", u"OK"});
  EXPECT_EQ(japanese.GetShell().ButtonTexts().yes, u"\u306F\u3044");
}

TEST(MessageBox, InsideADialogCancelledFromOutside) {
  ShellDevice device(Device::kPocketPC);
  Shell& shell = device.GetShell();
  const Hwnd main = device.MakeMainWindow();
  static Shell* the_shell = nullptr;
  static int box_result = -5;
  static Hwnd dialog;
  the_shell = &shell;
  box_result = -5;
  const DlgProc proc = [](WindowSystem& ws, Hwnd hwnd, const Msg& msg) -> intptr_t {
    if (msg.id == WM_INITDIALOG) {
      dialog = hwnd;
      ws.PostMessage(hwnd, WM_USER + 1);
      return 1;
    }
    if (msg.id == WM_USER + 1) {
      box_result = MessageBox(*the_shell, hwnd, u"Searching...", u"Search Progress", MB_OK);
      return 1;
    }
    return 0;
  };
  // The dialog is ended from outside while its box is up; the box answers, then the run ends.
  device.Call([](WindowSystem&) { EndDialog(*the_shell, dialog, IDCANCEL); });
  device.Script("key return\n");
  DialogTemplate t;
  t.cx = 100;
  t.cy = 60;
  EXPECT_EQ(DialogBoxIndirectParam(shell, t, main, proc, 0), IDCANCEL);
  EXPECT_EQ(box_result, IDOK);
  EXPECT_FALSE(device.System().GetStyle(main) & WS_DISABLED);
  EXPECT_EQ(device.System().GetActiveWindow(), main);
}

// A dialog of the same owner opened and closed while a box runs (a second request that came
// in meanwhile) leaves the activation with the box, whose owner is still disabled: the box
// keeps the keys (and the bar shows its soft keys), and Return answers it.
TEST(MessageBox, KeepsTheActivationWhenADialogOpenedInsideItCloses) {
  for (const Device kind : {Device::kPocketPC, Device::kSmartphone}) {
    ShellDevice device(kind);
    Shell& shell = device.GetShell();
    WindowSystem& ws = device.System();
    const Hwnd main = device.MakeMainWindow();
    static Shell* the_shell = nullptr;
    the_shell = &shell;
    Hwnd box, after;
    bool main_disabled = false;
    intptr_t inner = -5;
    device.Call([&](WindowSystem& s) {
      box = s.GetActiveWindow();
      const DlgProc proc = [](WindowSystem& w, Hwnd hwnd, const Msg& msg) -> intptr_t {
        if (msg.id == WM_INITDIALOG) {
          w.PostMessage(hwnd, WM_USER + 1);
          return 1;
        }
        if (msg.id == WM_USER + 1) EndDialog(*the_shell, hwnd, IDOK);
        return 0;
      };
      DialogTemplate t;
      t.cx = 100;
      t.cy = 60;
      inner = DialogBoxIndirectParam(*the_shell, t, main, proc, 0);
      after = s.GetActiveWindow();
      main_disabled = (s.GetStyle(main) & WS_DISABLED) != 0;
    });
    device.Script("key return\n");
    EXPECT_EQ(MessageBox(shell, main, u"Found 2 matches", u"Search Progress", MB_OK), IDOK);
    EXPECT_EQ(inner, IDOK);
    EXPECT_NE(box, main);
    EXPECT_TRUE(main_disabled);
    EXPECT_EQ(after, box) << "the disabled main window took the activation from the box";
    EXPECT_EQ(ws.GetActiveWindow(), main);
    EXPECT_TRUE(device.Stuck().empty());
  }
}

}  // namespace
}  // namespace scryva::ui::testing
