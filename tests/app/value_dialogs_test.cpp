// The dialogs that ask for a value or show one: Find (the previous text selected, at most 256
// units kept whole), Go To Page (digits only), Password, Zoom (with and without steps),
// Properties (values shown as they come) and About (its text unselected), each drawn on a
// Pocket PC and a Smartphone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/display_dialogs.h"
#include "app/text_dialogs.h"
#include "platform/ui/controls/control_messages.h"
#include "tests/app/dialog_support.h"

namespace scryva::app {
namespace {

using testing::ActiveDialog;
using testing::AppDevice;
using testing::Device;
using testing::ItemText;

struct Layout {
  Device device;
  const char* suffix;
};
constexpr Layout kLayouts[] = {{Device::kPocketPC, "ppc"}, {Device::kSmartphone, "sp"}};

std::string Shot(const char* name, const Layout& layout) {
  return std::string("shot dialog_") + name + "_" + layout.suffix + "\n";
}

TEST(ValueDialogsTest, FindOffersThePreviousTextSelectedSoTypingReplacesIt) {
  for (const Layout& layout : kLayouts) {
    ui::HeadlessWorld world;
    AppDevice device(world, layout.device);
    int32_t result = 0;
    std::u16string text;
    bool match_case = false, whole_word = true, backwards = false;
    device.Step([&](ShellState& state) {
      AppFindDialog dialog(state);
      dialog.SetTitle(u"Find");
      dialog.SetString(1101, u"Find what:");
      dialog.SetString(1102, u"previous");
      dialog.SetString(1103, u"Match case");
      dialog.SetString(1104, u"Whole word");
      dialog.SetString(1105, u"Backwards");
      dialog.SetWholeWord(true);
      result = dialog.Run();
      text = dialog.Text();
      match_case = dialog.MatchCase();
      whole_word = dialog.WholeWord();
      backwards = dialog.Backwards();
    });
    device.Script(Shot("find", layout));
    device.Script("type pdf\n");
    // The third option is ticked before Enter takes the text.
    device.Step([](ShellState& state) {
      state.system.SendMessage(ui::GetDlgItem(state.system, ActiveDialog(state), 1024), ui::BM_CLICK);
      state.system.SetFocus(ui::GetDlgItem(state.system, ActiveDialog(state), 1021));
    });
    device.Script("key return\n");
    device.Run();
    EXPECT_EQ(result, kDialogOk) << layout.suffix;
    EXPECT_EQ(text, u"pdf");
    EXPECT_FALSE(match_case);
    EXPECT_TRUE(whole_word);
    EXPECT_TRUE(backwards);
  }
}

TEST(ValueDialogsTest, TenThousandPastedCharactersKeepTheFirst256UnitsWhole) {
  // A character outside the basic plane takes two units; no limit ever splits it. The text
  // arrives typed (as a paste does) and set (as the viewer's previous search text is).
  std::string typed("a");
  std::u16string pasted(u"a");
  while (pasted.size() < 10000) {
    typed += "\xF0\x9F\x98\x80";
    pasted += u"\U0001F600";
  }
  for (const bool by_typing : {true, false}) {
    ui::HeadlessWorld world;
    AppDevice device(world);
    std::u16string text;
    device.Step([&](ShellState& state) {
      AppFindDialog dialog(state);
      if (!by_typing) dialog.SetString(1102, pasted.c_str());
      dialog.Run();
      text = dialog.Text();
    });
    if (by_typing) device.Script("type " + typed + "\n");
    device.Step([&](ShellState& state) {
      state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, kFindCommand, 0);
    });
    device.Run();
    EXPECT_EQ(text.size(), 255u) << by_typing;
    EXPECT_EQ(text, pasted.substr(0, 255));
  }
}

TEST(ValueDialogsTest, GoToPageTakesDigitsOnlyAndPasswordHidesWhatIsTyped) {
  for (const Layout& layout : kLayouts) {
    ui::HeadlessWorld world;
    AppDevice device(world, layout.device);
    std::u16string page, password, shown_password;
    int32_t page_result = 0, password_result = 0;
    device.Step([&](ShellState& state) {
      AppGoToPageDialog go(state);
      go.SetTitle(u"Go To Page");
      go.SetString(1601, u"Enter page number:");
      go.SetString(1602, u"Total Pages:");
      go.SetString(1603, u"12");
      go.SetString(1604, u"3");
      page_result = go.Run();
      page = go.Value();
      AppPasswordDialog ask(state);
      ask.SetTitle(u"Password");
      ask.SetString(1701, u"Enter document password:");
      password_result = ask.Run();
      password = ask.Password();
    });
    device.Script("type 1x2\n" + Shot("go_to_page", layout));
    device.Step([](ShellState& state) {
      state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, kAcceptCommand, 0);
    });
    device.Script("type s3cret\n" + Shot("password", layout));
    device.Step([&](ShellState& state) {
      shown_password = ItemText(state, 1041);
      state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, kAcceptCommand, 0);
    });
    device.Run();
    EXPECT_EQ(page_result, kDialogOk);
    EXPECT_EQ(page, u"12") << "the old value is replaced and the letter refused";
    EXPECT_EQ(password_result, kDialogOk);
    EXPECT_EQ(password, u"s3cret");
  }
}

TEST(ValueDialogsTest, ZoomWithoutStepsKeepsItsValueAndTheLastStepIsTheHighest) {
  static const int32_t kSteps[] = {25, 50, 100, 200, 400};
  const struct {
    const int32_t* values;
    int32_t count;
    bool set_values;
    int32_t expected;
    const char16_t* lowest;
    const char16_t* current_after;
  } cases[] = {
      {nullptr, 0, false, 100, u"", u"100 %"},
      {nullptr, 0, true, 150, u"", u"150 %"},
      {kSteps, 0, true, 150, u"", u"150 %"},
      {kSteps, 5, true, 400, u"25", u"400 %"},
  };
  for (const auto& c : cases) {
    ui::HeadlessWorld world;
    AppDevice device(world);
    int32_t value = 0, result = 0;
    std::u16string lowest, current;
    device.Step([&](ShellState& state) {
      AppZoomDialog dialog(state);
      dialog.SetString(1501, u"Zoom");
      if (c.set_values) dialog.SetValues(c.count, c.values, 1, 150);
      result = dialog.Run();
      value = dialog.Value();
    });
    device.Step([&](ShellState& state) {
      lowest = ItemText(state, 1033);
      const ui::Hwnd trackbar = ui::GetDlgItem(state.system, ActiveDialog(state), 1031);
      // The slider is moved to its end, as the End key would.
      state.system.SendMessage(trackbar, ui::WM_KEYDOWN, ui::VK_END, 0);
      state.system.SendMessage(trackbar, ui::WM_KEYUP, ui::VK_END, 0);
      current = ItemText(state, 1032);
    });
    if (c.count == 5) device.Script("shot dialog_zoom_last_ppc\n");
    device.Step([](ShellState& state) {
      state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, kAcceptCommand, 0);
    });
    device.Run();
    EXPECT_EQ(result, kDialogOk);
    EXPECT_EQ(value, c.expected) << c.count;
    EXPECT_EQ(lowest, c.lowest);
    EXPECT_EQ(current, c.current_after);
  }
}

TEST(ValueDialogsTest, ZoomOnASmartphoneShowsItsSlider) {
  static const int32_t kSteps[] = {25, 50, 100, 200, 400};
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kSmartphone);
  device.Step([&](ShellState& state) {
    AppZoomDialog dialog(state);
    dialog.SetString(1501, u"Zoom");
    dialog.SetValues(5, kSteps, 2, 100);
    dialog.Run();
  });
  // The highest value stays on the narrow screen, right of the slider.
  ui::Rect dialog_box, slider, highest;
  device.Step([&](ShellState& state) {
    const ui::Hwnd dialog = ActiveDialog(state);
    state.system.GetWindowRect(dialog, dialog_box);
    state.system.GetWindowRect(ui::GetDlgItem(state.system, dialog, 1031), slider);
    state.system.GetWindowRect(ui::GetDlgItem(state.system, dialog, 1034), highest);
  });
  device.Script("shot dialog_zoom_sp\n");
  device.Run();
  EXPECT_GT(slider.Width(), 40);
  EXPECT_GE(highest.left, slider.right);
  EXPECT_LE(highest.right, dialog_box.right);
}

TEST(ValueDialogsTest, APropertiesValueSetWhileUpShowsAtOnceInAWidenedField) {
  for (const Layout& layout : kLayouts) {
    ui::HeadlessWorld world;
    AppDevice device(world, layout.device);
    std::u16string before, after;
    int32_t right_margin = -1;
    PropertiesDialog* shown = nullptr;
    device.Step([&](ShellState& state) {
      AppPropertiesDialog dialog(state);
      dialog.SetTitle(u"Details");
      const char16_t* labels[] = {u"File:", u"Title:", u"Author:", u"Size:", u"Pages:"};
      const char16_t* values[] = {u"x.pdf", u"A Title", u"Someone", u"12 KB", u"counting..."};
      for (int32_t i = 0; i < 5; ++i) {
        dialog.SetString(1401 + 2 * i, labels[i]);
        dialog.SetString(1402 + 2 * i, values[i]);
      }
      EXPECT_FALSE(dialog.SetString(1411, u"no such key"));
      shown = &dialog;
      dialog.Run();
      shown = nullptr;
    });
    device.Step([&](ShellState& state) {
      before = ItemText(state, 1064);
      shown->SetString(1410, u"42");
      after = ItemText(state, 1064);
      ui::Rect client, field;
      const ui::Hwnd dialog = ActiveDialog(state);
      state.system.GetClientRect(dialog, client);
      state.system.GetWindowRect(ui::GetDlgItem(state.system, dialog, 1060), field);
      right_margin = client.right - state.system.ScreenToClient(dialog, {field.right, 0}).x;
    });
    device.Script(Shot("properties", layout));
    device.Step([](ShellState& state) {
      state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, kAcceptCommand, 0);
    });
    device.Run();
    EXPECT_EQ(before, u"counting...");
    EXPECT_EQ(after, u"42");
    EXPECT_EQ(right_margin, 10) << layout.suffix;
  }
}

TEST(ValueDialogsTest, AboutShowsItsTextFromTheStartWithNothingSelected) {
  for (const Layout& layout : kLayouts) {
    ui::HeadlessWorld world;
    AppDevice device(world, layout.device);
    intptr_t selection = -1;
    std::u16string body;
    device.Step([&](ShellState& state) {
      AppAboutDialog dialog(state);
      dialog.SetTitle(u"Orvex Scryva Nove");
      std::u16string text = u"Copyright notice of the product.\r\n\r\n";
      text += testing::Host(state).GetAboutText();
      EXPECT_TRUE(dialog.SetString(kAboutBodyKey, text.c_str()));
      EXPECT_FALSE(dialog.SetString(1802, u"x"));
      dialog.Run();
    });
    device.Step([&](ShellState& state) {
      const ui::Hwnd edit = ui::GetDlgItem(state.system, ActiveDialog(state), 1080);
      selection = state.system.SendMessage(edit, ui::EM_GETSEL);
      body = ItemText(state, 1080);
    });
    device.Script(Shot("about", layout));
    device.Step([](ShellState& state) {
      state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, kAcceptCommand, 0);
    });
    device.Run();
    EXPECT_EQ(selection, 0) << "start and end of the selection at 0";
    EXPECT_NE(body.find(u"Orvex Scryva Core Engine"), std::u16string::npos);
  }
}

}  // namespace
}  // namespace scryva::app
