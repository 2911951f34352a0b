// The dialog base: end codes become the viewer's results, failed and interrupted runs answer
// cancel, minimising cancels, the Done button stands in for missing soft keys, Back edits a
// Smartphone's text field, labels get a readable font by language, and the input panel goes
// down with the dialog.
#include <gtest/gtest.h>

#include <optional>

#include "app/dialog_base.h"
#include "app/dialog_templates.h"
#include "app/display_dialogs.h"
#include "app/text_dialogs.h"
#include "platform/ui/shell/input_panel.h"
#include "tests/app/dialog_support.h"
#include "viewer/session/menu_node.h"

namespace scryva::app {
namespace {

using testing::ActiveDialog;
using testing::AppDevice;
using testing::Device;

// A dialog of template 509 (five labels) that may end itself as soon as it is up.
class ProbeDialog final : public ShellDialog<DialogInterface> {
 public:
  ProbeDialog(ShellState& state, uint32_t template_id) : ShellDialog(state), id_(template_id) {}
  uint32_t TemplateId() override { return id_; }
  void OnInitDialog() override {
    DefaultInitDialog();
    if (font_height) {
      const ui::Hwnd label = Item(1065);
      platform::LogFont logical;
      logical.height = *font_height;
      logical.face = u"Tahoma";
      given_font = state_.system.Graphics().CreateFontIndirect(logical);
      state_.system.SendMessage(label, ui::WM_SETFONT, static_cast<uintptr_t>(given_font.value));
      ApplyMinimumFont(label, 0, kMinimumFontLanguages);
      const ui::Hgdi now{static_cast<uint64_t>(state_.system.SendMessage(label, ui::WM_GETFONT))};
      platform::LogFont after;
      if (state_.system.Graphics().GetFont(now, after)) height_after = after.height;
    }
    if (end_at_once) End(*end_at_once);
  }

  std::optional<intptr_t> end_at_once;
  std::optional<int32_t> font_height;
  int32_t height_after = 0;
  ui::Hgdi given_font;

 private:
  uint32_t id_;
};

TEST(DialogBaseTest, EndCodesBecomeResultsAndCommandsPassThrough) {
  const struct {
    intptr_t code;
    int32_t result;
  } cases[] = {{ui::IDOK, kDialogOk},   {ui::IDCANCEL, kDialogCancel}, {134, 134},
               {135, 135},              {-1, -1},                      {205, kDialogOtherChoice},
               {203, kDialogBrowse}};
  for (const auto& c : cases) {
    ui::HeadlessWorld world;
    AppDevice device(world);
    int32_t result = 0;
    device.Step([&](ShellState& state) {
      ProbeDialog dialog(state, kPropertiesTemplate);
      dialog.end_at_once = c.code;
      result = dialog.Run();
    });
    device.Run();
    EXPECT_EQ(result, c.result) << c.code;
  }
}

TEST(DialogBaseTest, RunsThatCannotStartOrAreEndedByAQuitAnswerCancel) {
  ui::HeadlessWorld world;
  AppDevice device(world);
  // A template whose control class does not exist cannot be made.
  ui::DialogTemplate broken;
  broken.items.push_back({u"NoSuchClass", u"", 1, 0, 0, 0, 10, 10});
  device.Resources().AddDialog(900, broken);
  int32_t missing = 0, unmade = 0, quit = 0;
  device.Step([&](ShellState& state) {
    ProbeDialog absent(state, 899);
    missing = absent.Run();
    ProbeDialog failing(state, 900);
    unmade = failing.Run();
    ProbeDialog waiting(state, kPropertiesTemplate);
    // Nothing else is scripted: the idle program quits while the dialog waits.
    quit = waiting.Run();
  });
  device.Run();
  // The viewer's Open command would otherwise show its next dialog at once, without end.
  EXPECT_EQ(missing, kDialogCancel);
  EXPECT_EQ(unmade, kDialogCancel);
  EXPECT_EQ(quit, kDialogCancel);
}

TEST(DialogBaseTest, MinimisingCancelsAndOtherSizesReachTheDialog) {
  ui::HeadlessWorld world;
  AppDevice device(world);
  int32_t result = 0;
  device.Step([&](ShellState& state) {
    AppPropertiesDialog dialog(state);
    result = dialog.Run();
  });
  device.Step([](ShellState& state) {
    const ui::Hwnd dialog = ActiveDialog(state);
    // Maximise-show and -hide are ignored; a plain size reaches the dialog.
    state.system.SendMessage(dialog, ui::WM_SIZE, 3, 0);
    state.system.SendMessage(dialog, ui::WM_SIZE, 0, 100 | 200 << 16);
    EXPECT_TRUE(state.system.IsWindow(dialog));
    state.system.SendMessage(dialog, ui::WM_SIZE, 1, 0);
  });
  device.Run();
  EXPECT_EQ(result, kDialogCancel);
}

TEST(DialogBaseTest, APocketPcDialogWithOneSoftKeyGetsTheDoneButton) {
  ui::HeadlessWorld world;
  AppDevice device(world);
  MenuNode left;
  left.command = 134;
  left.text = u"OK";
  MenuNode right;
  left.next_sibling = &right;
  int32_t result = 0;
  bool done_button = false, two_keys_done = true;
  device.Step([&](ShellState& state) {
    AppPropertiesDialog one(state);
    one.SetSoftKeyMenu(&left);
    result = one.Run();
    right.command = 135;
    right.text = u"Cancel";
    AppPropertiesDialog two(state);
    two.SetSoftKeyMenu(&left);
    two.Run();
  });
  device.Step([&](ShellState& state) {
    const ui::Hwnd dialog = ActiveDialog(state);
    done_button = state.shell.done_windows.count(dialog.value) == 1;
    // The title strip's OK sends IDOK.
    state.system.SendMessage(dialog, ui::WM_COMMAND, ui::IDOK, 0);
  });
  device.Step([&](ShellState& state) {
    two_keys_done = state.shell.done_windows.count(ActiveDialog(state).value) == 1;
    state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, ui::IDCANCEL, 0);
  });
  device.Run();
  EXPECT_TRUE(done_button);
  EXPECT_FALSE(two_keys_done);
  EXPECT_EQ(result, kDialogOk);
}

TEST(DialogBaseTest, SmartphoneBackDeletesInTheFindFieldAndClosesElsewhere) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kSmartphone);
  int32_t result = 0;
  std::u16string text, while_typing;
  bool open_after_back = false;
  device.Step([&](ShellState& state) {
    AppFindDialog dialog(state);
    dialog.SetString(1102, u"");
    result = dialog.Run();
    text = dialog.Text();
  });
  device.Script("type abc\nkey back\n");
  device.Step([&](ShellState& state) {
    while_typing = testing::ItemText(state, 1021);
    open_after_back = state.system.IsWindow(ActiveDialog(state));
    // The focus leaves the field for the first check box.
    state.system.SetFocus(ui::GetDlgItem(state.system, ActiveDialog(state), 1022));
  });
  device.Script("key back\n");
  device.Run();
  EXPECT_EQ(while_typing, u"ab");
  EXPECT_TRUE(open_after_back);
  EXPECT_EQ(result, kDialogCancel);
  EXPECT_EQ(text, u"ab");
}

TEST(DialogBaseTest, LabelsGetAtLeastTwelvePixelsInTheLanguagesThatNeedThem) {
  const struct {
    uint32_t language;
    int32_t height;
    int32_t expected;
  } cases[] = {{0x409, -8, -12}, {0x411, -8, -8},  {0x412, -8, -8}, {0x804, -8, -12},
               {0x404, -8, -12}, {0x409, 8, 10},   {0x409, -13, -13}, {0x409, 12, 12},
               {0x409, 0, 0}};
  for (const auto& c : cases) {
    ui::HeadlessWorld world;
    AppDevice device(world);
    testing::SetLanguage(device.Settings(), c.language);
    int32_t after = 0;
    device.Step([&](ShellState& state) {
      ProbeDialog dialog(state, kPropertiesTemplate);
      dialog.font_height = c.height;
      dialog.end_at_once = ui::IDOK;
      dialog.Run();
      after = dialog.height_after;
      state.system.Graphics().DeleteObject(dialog.given_font);
    });
    device.Run();
    EXPECT_EQ(after, c.expected) << std::hex << c.language << std::dec << " " << c.height;
  }
}

// A text dialog brings the input panel up as it shows (there is room for both on a Pocket PC)
// and takes it down when it ends.
TEST(DialogBaseTest, ATextDialogShowsTheInputPanelWhileItIsUp) {
  ui::HeadlessWorld world;
  AppDevice device(world);
  bool panel_while_up = false, panel_after = true;
  device.Step([&](ShellState& state) {
    AppGoToPageDialog dialog(state);
    dialog.Run();
    ui::SipInfo sip;
    ui::SHSipInfo(state.shell, ui::SPI_GETSIPINFO, 0, &sip);
    panel_after = (sip.fdwFlags & ui::SIPF_ON) != 0;
  });
  device.Step([&](ShellState& state) {
    ui::SipInfo sip;
    ui::SHSipInfo(state.shell, ui::SPI_GETSIPINFO, 0, &sip);
    panel_while_up = (sip.fdwFlags & ui::SIPF_ON) != 0;
    state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, 134, 0);
  });
  device.Run();
  EXPECT_TRUE(panel_while_up);
  EXPECT_FALSE(panel_after);
}

}  // namespace
}  // namespace scryva::app
