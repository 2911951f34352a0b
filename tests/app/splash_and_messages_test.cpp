// The splash (shown, measured, ended by its timer even when it could not be made or was never
// painted), the message box's answers and help in the user's language.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/button_texts.h"
#include "app/dialog_templates.h"
#include "app/help.h"
#include "app/text_dialogs.h"
#include "platform/ui/shell/input_panel.h"
#include "tests/app/dialog_support.h"

namespace scryva::app {
namespace {

using testing::ActiveDialog;
using testing::AppDevice;
using testing::Device;

TEST(SplashTest, ShowsItsTitleOverTheScreenAndEndsAfterItsDuration) {
  for (const Device kind : {Device::kPocketPC, Device::kSmartphone}) {
    ui::HeadlessWorld world;
    AppDevice device(world, kind);
    bool pending_at_once = false, pending_later = true, window_later = true;
    ui::Hwnd splash;
    device.Step([&](ShellState& state) {
      testing::Host(state).ShowSplash(2500, u"Orvex Scryva Nove");
      splash = testing::Host(state).Splash().Window();
      pending_at_once = state.splash_pending;
    });
    device.Script(kind == Device::kPocketPC ? "shot dialog_splash_ppc\n" : "shot dialog_splash_sp\n");
    device.Step([&](ShellState& state) {
      pending_later = state.splash_pending;
      window_later = state.system.IsWindow(splash);
    }, 2600);
    device.Run();
    EXPECT_TRUE(pending_at_once);
    EXPECT_FALSE(pending_later);
    EXPECT_FALSE(window_later);
  }
}

TEST(SplashTest, ASplashThatCannotBeMadeOrIsNeverPaintedStopsBeingPending) {
  ui::HeadlessWorld world;
  AppDevice device(world);
  ui::DialogTemplate broken;
  broken.items.push_back({u"NoSuchClass", u"", 1, 0, 0, 0, 10, 10});
  bool unmade_pending = true, unpainted_soon = false, unpainted_later = true;
  device.Step([&](ShellState& state) {
    const ui::DialogTemplate kept = *state.resources.FindDialog(kSplashTemplate);
    device.Resources().AddDialog(kSplashTemplate, broken);
    testing::Host(state).ShowSplash(2500, u"title");
    unmade_pending = state.splash_pending;
    device.Resources().AddDialog(kSplashTemplate, kept);
    testing::Host(state).ShowSplash(2500, u"title");
    // Nothing of it is ever painted.
    state.system.ValidateRect(testing::Host(state).Splash().Window(), nullptr);
    state.system.ShowWindow(testing::Host(state).Splash().Window(), ui::SW_HIDE);
  });
  device.Step([&](ShellState& state) { unpainted_soon = state.splash_pending; }, 2000);
  device.Step([&](ShellState& state) { unpainted_later = state.splash_pending; }, 600);
  device.Run();
  EXPECT_FALSE(unmade_pending);
  EXPECT_TRUE(unpainted_soon);
  EXPECT_FALSE(unpainted_later);
}

TEST(SplashTest, AScreenWithoutRoomPaintsNothingAndStillEnds) {
  ui::HeadlessWorld world;
  // The title strip takes the whole height: the area left is empty.
  AppDevice device(world, Device::kPocketPC, 1, 16, true, testing::Entries::kRecording, {64, 20});
  bool pending_later = true;
  device.Step([&](ShellState& state) { testing::Host(state).ShowSplash(500, u"title"); });
  device.Step([&](ShellState& state) { pending_later = state.splash_pending; }, 700);
  device.Run();
  EXPECT_FALSE(pending_later);
}

TEST(SplashTest, ASmallJapaneseSmartphoneUsesTheCompactTemplatesAfterwards) {
  const struct {
    Device kind;
    uint32_t language;
    int32_t height;
    uint32_t find_template;
  } cases[] = {{Device::kSmartphone, 0x411, 180, kCompactFindTemplate},
               {Device::kSmartphone, 0x411, 220, kFindTemplate},
               {Device::kSmartphone, 0x409, 180, kFindTemplate},
               {Device::kPocketPC, 0x411, 180, kFindTemplate}};
  for (const auto& c : cases) {
    ui::HeadlessWorld world;
    AppDevice device(world, c.kind, 1, 16, true, testing::Entries::kRecording, {176, c.height});
    testing::SetLanguage(device.Settings(), c.language);
    uint32_t chosen = 0;
    device.Step([&](ShellState& state) { testing::Host(state).ShowSplash(100, u"title"); });
    device.Step([&](ShellState& state) {
      AppFindDialog find(state);
      chosen = find.TemplateId();
    }, 200);
    device.Run();
    EXPECT_EQ(chosen, c.find_template) << std::hex << c.language << std::dec << " " << c.height;
  }
}

TEST(MessageBoxTest, AnswersYesNoOrOkAndCannotBeCancelledFromOutside) {
  const struct {
    int32_t kind;
    intptr_t answer;
    int32_t result;
  } cases[] = {{kMessageKindYesNo, ui::IDNO, kDialogNo},
               {kMessageKindYesNo, ui::IDYES, kDialogYes},
               {kMessageKindOneButton, ui::IDOK, kDialogOk},
               {kMessageKindOneButton, ui::IDCANCEL, kDialogOk}};
  for (const auto& c : cases) {
    ui::HeadlessWorld world;
    AppDevice device(world);
    int32_t result = 0;
    bool cancelled = true, panel_on = true;
    device.Step([&](ShellState& state) {
      ui::SetInputPanel(state.shell, true);
      MessageBoxPrompt* box = testing::Host(state).CreateMessageBox();
      box->SetTitle(u"Orvex Scryva Nove");
      box->SetText(u"Do you want to leave?");
      box->SetKind(c.kind);
      EXPECT_FALSE(box->SetString(1, u"x"));
      EXPECT_FALSE(box->CanCancel());
      cancelled = box->Cancel();
      result = box->Run();
      testing::Host(state).DestroyMessageBox(box);
    });
    device.Step([&](ShellState& state) {
      ui::SipInfo sip;
      ui::SHSipInfo(state.shell, ui::SPI_GETSIPINFO, 0, &sip);
      panel_on = (sip.fdwFlags & ui::SIPF_ON) != 0;
      state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, static_cast<uintptr_t>(c.answer));
    });
    device.Run();
    EXPECT_EQ(result, c.result) << c.kind << " " << c.answer;
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(panel_on);
  }
}

TEST(MessageBoxTest, TheButtonsSpeakTheSystemsLanguage) {
  const struct {
    uint16_t language;
    const char16_t* no;
  } cases[] = {{0x409, u"No"}, {0x407, u"Nein"}, {0x807, u"Nein"}, {0x419, u"\u041D\u0435\u0442"},
               {0x804, u"\u5426"}, {0x412, u"\uC544\uB2C8\uC694"}};
  for (const auto& c : cases) {
    ui::HeadlessWorld world;
    ui::HeadlessOptions options = testing::DeviceOptions(Device::kPocketPC, 16);
    options.ui_language = c.language;
    ui::HeadlessBackend backend(world, options);
    ui::WindowSystem system(backend, nullptr);
    ui::ResourceTable resources;
    ui::Shell shell(system, resources);
    SetShellButtonTexts(shell);
    EXPECT_EQ(shell.ButtonTexts().no, c.no) << std::hex << c.language;
  }
}

TEST(HelpTest, TheUsersLanguageOrEnglishWhenItHasNone) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("scryva-help-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "OSNV0409.htm") << "en";
  std::ofstream(dir / "OSNV040c.htm") << "fr";
  const std::u16string folder = testing::Utf16Path(dir);
  EXPECT_EQ(HelpFilePath(folder, 0x407), folder + u"/OSNV0409.htm");
  EXPECT_EQ(HelpFilePath(folder, 0x40C), folder + u"/OSNV040c.htm");
  EXPECT_EQ(HelpFilePath(folder + u"/", 0x409), folder + u"/OSNV0409.htm");
  // Without either file the English name is still what the help viewer gets.
  EXPECT_EQ(HelpFilePath(folder + u"/missing", 0x407), folder + u"/missing/OSNV0409.htm");

  // Help asked for inside a dialog opens the German user's file in English.
  ui::HeadlessWorld world;
  AppDevice device(world);
  device.SetHelpDir(folder);
  testing::SetLanguage(device.Settings(), 0x407);
  device.Step([](ShellState& state) {
    AppGoToPageDialog dialog(state);
    dialog.Run();
  });
  device.Script("help\n");
  device.Run();
  std::filesystem::remove_all(dir);
  ASSERT_EQ(world.Launches().size(), 1u);
  EXPECT_EQ(world.Launches()[0].program, "xdg-open");
  EXPECT_EQ(world.Launches()[0].arguments, folder + u"/OSNV0409.htm");
}

}  // namespace
}  // namespace scryva::app
