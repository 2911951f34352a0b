// The dialogs in the running program with the viewer's own start and open, on a Pocket PC
// (240 x 320) and a Smartphone (176 x 220), with screens written for a look: the browser of a
// first start, a file chosen in it, the restart that lists it with its day (a stale entry left
// out), three wrong passwords and then the right one, About and help, Details of a document
// whose information has line breaks, a tab and a control code.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app_host_window.h"
#include "scryva_build_paths.h"
#include "tests/app/dialog_support.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/menus/viewer_messages.h"
#include "viewer/open/open_command.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::ActiveDialog;
using testing::AppDevice;
using testing::Device;
using testing::Entries;
namespace fs = std::filesystem;

struct Layout {
  Device device;
  std::string suffix;
};
const Layout kLayouts[] = {{Device::kPocketPC, "ppc"}, {Device::kSmartphone, "sp"}};

// Two pages with a coloured block each, so that a shown document is seen.
void WriteDocument(const fs::path& path) {
  scryva::testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R >>");
  writer.AddStream(4, "<<>>", "0.2 0.4 0.8 rg 30 30 240 340 re f");
  writer.AddObject(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 6 0 R >>");
  writer.AddStream(6, "<<>>", "0.8 0.2 0.2 rg 50 50 200 200 re f");
  writer.SetTrailer("/Root 1 0 R");
  writer.WriteTo(path.string());
}

using Folder = testing::TempTree;

ViewerSession& Session(ShellState& state) { return state.context->Session(); }

// The two-page document as doc.pdf in `folder`; its path as the program takes it.
std::u16string WriteDocumentIn(const Folder& folder) {
  WriteDocument(folder.Root() / "doc.pdf");
  return testing::Utf16Path(folder.Root() / "doc.pdf");
}

TEST(DialogScenario, AFirstStartBrowsesOpensAndARestartListsTheFile) {
  for (const Layout& layout : kLayouts) {
    Folder folder("scene-first-" + layout.suffix);
    fs::create_directories(folder.Root() / "docs");
    WriteDocument(folder.Root() / "docs" / "x.pdf");
    const std::u16string path = testing::Utf16Path(folder.Root() / "docs" / "x.pdf");
    std::string settings;
    {
      ui::HeadlessWorld world;
      AppDevice device(world, layout.device, 1, 16, true, Entries::kDocument);
      device.SetBrowserRoot(testing::Utf16Path(folder.Root()));
      std::u16string opened;
      int32_t pages = 0;
      // The browser comes once the splash is over; the root is opened, then docs, then x.pdf.
      device.Script("wait 3000\nshot scene_browser_" + layout.suffix +
                    "\nkey return\nkey down\nkey return\nkey down\nshot scene_browser_file_" +
                    layout.suffix + "\nkey return\nwait 500\nshot scene_opened_" + layout.suffix + "\n");
      device.Step([&](ShellState& state) {
        opened = Session(state).current_path;
        pages = Session(state).page_count;
      });
      device.Run(u"");
      settings = device.Settings().Serialize();
      EXPECT_EQ(opened, path) << layout.suffix;
      EXPECT_EQ(pages, 2);
    }
    // The restart without a file offers the recent files: x.pdf with its day; a file that was
    // deleted meanwhile is left out.
    WriteDocument(folder.Root() / "gone.pdf");
    {
      ui::HeadlessWorld world;
      AppDevice device(world, layout.device, 1, 16, true, Entries::kDocument);
      device.Settings().Load(settings);
      device.Step([&](ShellState& state) {
        testing::Host(state).AddRecentFile(testing::Utf16Path(folder.Root() / "gone.pdf").c_str());
      });
      device.Step([&](ShellState&) { fs::remove(folder.Root() / "gone.pdf"); });
      std::u16string listed, chosen_path;
      intptr_t items = 0;
      device.Script("wait 3000\nshot scene_recent_" + layout.suffix + "\n");
      device.Step([&](ShellState& state) {
        const ui::Hwnd list = ui::GetDlgItem(state.system, ActiveDialog(state), 1010);
        items = state.system.SendMessage(list, 0x1004 /* LVM_GETITEMCOUNT */);
        listed = testing::WindowText(state, ActiveDialog(state));
      });
      device.Script("key return\nwait 500\n");
      device.Step([&](ShellState& state) { chosen_path = Session(state).current_path; });
      device.Run(u"");
      EXPECT_EQ(items, 1) << layout.suffix;
      EXPECT_EQ(listed, u"Orvex Scryva Nove");
      EXPECT_EQ(chosen_path, path);
    }
  }
}

TEST(DialogScenario, ThreeWrongPasswordsLeaveTheOldDocumentThenTheRightOneOpens) {
  if (std::system("qpdf --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no qpdf";
  for (const Layout& layout : kLayouts) {
    Folder folder("scene-password-" + layout.suffix);
    WriteDocument(folder.Root() / "plain.pdf");
    WriteDocument(folder.Root() / "open.pdf");
    const std::string encrypt = "qpdf --allow-weak-crypto --encrypt secret owner 40 -- '" +
                                (folder.Root() / "open.pdf").string() + "' '" +
                                (folder.Root() / "locked.pdf").string() + "'";
    ASSERT_EQ(std::system(encrypt.c_str()), 0);
    const std::u16string plain = testing::Utf16Path(folder.Root() / "plain.pdf");
    const std::u16string locked = testing::Utf16Path(folder.Root() / "locked.pdf");
    ui::HeadlessWorld world;
    AppDevice device(world, layout.device, 1, 16, true, Entries::kDocument);
    std::u16string after_refusal, after_right;
    bool first_open = true, second_open = false;
    std::u16string message;
    bool has_ok = false;
    device.Step([&](ShellState& state) {
      first_open = OpenDocumentByPath(Session(state), locked.c_str());
      after_refusal = Session(state).current_path;
    }, 3500);
    device.Script("type wrong1\nshot scene_password_" + layout.suffix +
                  "\nkey return\ntype wrong2\nkey return\ntype wrong3\nkey return\nshot scene_password_refused_" +
                  layout.suffix + "\n");
    device.Step([&](ShellState& state) {
      // The message over the old document: the product's caption and one OK button.
      message = testing::WindowText(state, ActiveDialog(state));
      has_ok = static_cast<bool>(ui::GetDlgItem(state.system, ActiveDialog(state), ui::IDOK)) &&
               !ui::GetDlgItem(state.system, ActiveDialog(state), 1041);
      state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, ui::IDOK);
    });
    device.Step([&](ShellState& state) {
      second_open = OpenDocumentByPath(Session(state), locked.c_str());
      after_right = Session(state).current_path;
    });
    device.Script("type secret\nkey return\nwait 500\nshot scene_password_accepted_" + layout.suffix + "\n");
    device.Run(u"\"" + plain + u"\"");
    EXPECT_FALSE(first_open) << layout.suffix;
    EXPECT_EQ(message, u"Orvex Scryva Nove");
    EXPECT_TRUE(has_ok);
    EXPECT_EQ(after_refusal, plain);
    EXPECT_TRUE(second_open);
    EXPECT_EQ(after_right, locked);
  }
}

TEST(DialogScenario, AboutAndHelpOverAnOpenDocument) {
  for (const Layout& layout : kLayouts) {
    Folder folder("scene-about-" + layout.suffix);
    const std::u16string doc = WriteDocumentIn(folder);
    ui::HeadlessWorld world;
    AppDevice device(world, layout.device, 1, 16, true, Entries::kDocument);
    device.SetHelpDir(testing::Utf16Path(fs::path(SCRYVA_SOURCE_DIR) / "data" / "help"));
    std::u16string body;
    device.Step([&](ShellState& state) { RunAboutDialog(Session(state)); }, 3500);
    device.Step([&](ShellState& state) {
      body = testing::ItemText(state, 1080);
    });
    device.Script("shot scene_about_" + layout.suffix + "\nhelp\nkey return\n");
    device.Run(u"\"" + doc + u"\"");
    EXPECT_NE(body.find(u"Orvex Scryva Core Engine"), std::u16string::npos) << layout.suffix;
    ASSERT_EQ(world.Launches().size(), 1u);
    EXPECT_TRUE(fs::exists(std::string(world.Launches()[0].arguments.begin(),
                                       world.Launches()[0].arguments.end())));
  }
}

// Details shows each value on its one line: a title's line break, an author's tab and a
// subject's control code read as spaces, never as boxes of glyphs the font lacks.
TEST(DialogScenario, DetailsShowsLineBreaksAndControlCodesAsSpaces) {
  for (const Layout& layout : kLayouts) {
    Folder folder("scene-details-" + layout.suffix);
    scryva::testing::TestPdfWriter writer;
    writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
    // "Line1" CR LF "Line2", "A" 0x01 "B", "Tab" TAB "here".
    writer.AddObject(4, "<< /Title <4C696E65310D0A4C696E6532> /Subject <410142> "
                        "/Author <5461620968657265> >>");
    writer.SetTrailer("/Root 1 0 R /Info 4 0 R");
    const fs::path path = folder.Root() / "details.pdf";
    writer.WriteTo(path.string());
    ui::HeadlessWorld world;
    AppDevice device(world, layout.device, 1, 16, true, Entries::kDocument);
    std::u16string title, subject, author;
    device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandDetails); }, 3000);
    device.Script("wait 1000\nshot scene_details_" + layout.suffix + "\n");
    device.Step([&](ShellState& state) {
      title = testing::ItemText(state, 1060);
      subject = testing::ItemText(state, 1061);
      author = testing::ItemText(state, 1062);
    });
    device.Script("key return\n");
    device.Run(u"\"" + testing::Utf16Path(path) + u"\"");
    EXPECT_EQ(title, u"Line1  Line2") << layout.suffix;
    EXPECT_EQ(subject, u"A B") << layout.suffix;
    EXPECT_EQ(author, u"Tab here") << layout.suffix;
  }
}

// Zoomed in, the page fills the view up to its scroll bars: the window's size, not the client
// area left beside the bars, is what the view takes off their widths from.
TEST(DialogScenario, AZoomedPageReachesTheScrollBars) {
  Folder folder("scene-zoomed");
  const std::u16string doc = WriteDocumentIn(folder);
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, true, Entries::kDocument);
  for (int i = 0; i < 4; ++i) {
    device.Step([&](ShellState& state) { ViewerCommand(*state.context, 105); }, 2000);
  }
  std::vector<ui::ColorRef> edge;
  device.Step([&](ShellState& state) {
    auto* window = static_cast<AppHostWindow*>(Session(state).Window(kDocumentWindow));
    ASSERT_NE(window, nullptr);
    ui::Rect client;
    ASSERT_TRUE(device.System().GetClientRect(window->Handle(), client));
    const ui::Point corner = device.System().ClientToScreen(window->Handle(), {0, 0});
    // Just inside the vertical bar, and just above the horizontal one.
    const int32_t y = corner.y + client.Height() / 2;
    const int32_t x = corner.x + client.Width() / 2;
    for (int32_t d = 1; d <= 3; ++d) {
      edge.push_back(device.System().Screen().GetPixel(corner.x + client.Width() - d, y));
      edge.push_back(device.System().Screen().GetPixel(x, corner.y + client.Height() - d));
    }
  }, 3000);
  device.Script("shot scene_zoomed\n");
  device.Run(u"\"" + doc + u"\"");
  ASSERT_EQ(edge.size(), 6u);
  // The page's blue block covers the middle of the view at this zoom.
  for (const ui::ColorRef colour : edge) EXPECT_NE(colour, ui::ColorRef{0xFFFFFF}) << std::hex << colour;
}

// Page 0 is no page: the message, then the Go To dialog again, where a page that exists is
// gone to.
TEST(DialogScenario, GoingToPageZeroShowsTheMessageAndTheDialogAgain) {
  for (const Layout& layout : kLayouts) {
    Folder folder("scene-goto-" + layout.suffix);
    const std::u16string doc = WriteDocumentIn(folder);
    ui::HeadlessWorld world;
    AppDevice device(world, layout.device, 1, 16, true, Entries::kDocument);
    bool message_has_ok = false, dialog_again = false;
    int32_t page_after = -1;
    device.Step([&](ShellState& state) { ViewerCommand(*state.context, kCommandGoToPage); }, 3000);
    device.Script("shot scene_goto_" + layout.suffix + "\ntype 0\nkey return\nshot scene_goto_message_" +
                  layout.suffix + "\n");
    device.Step([&](ShellState& state) {
      const ui::Hwnd box = ActiveDialog(state);
      message_has_ok = static_cast<bool>(ui::GetDlgItem(state.system, box, ui::IDOK)) &&
                       !ui::GetDlgItem(state.system, box, 1051);
      state.system.SendMessage(box, ui::WM_COMMAND, ui::IDOK);
    });
    std::vector<ui::ColorRef> edge;
    device.Step([&](ShellState& state) {
      const ui::Hwnd edit = ui::GetDlgItem(state.system, ActiveDialog(state), 1051);
      dialog_again = static_cast<bool>(edit);
      // The new dialog paints over the message's text: its edit's border and the rows above.
      ui::Rect box;
      if (!edit || !state.system.GetWindowRect(edit, box)) return;
      const ui::Dib& screen = state.system.Screen();
      edge = {screen.GetPixel(box.left, (box.top + box.bottom) / 2),
              screen.GetPixel(box.left + 40, box.top - 2), screen.GetPixel(box.left + 40, box.top - 3)};
    });
    device.Script("shot scene_goto_again_" + layout.suffix + "\ntype 2\nkey return\nwait 1500\n");
    device.Step([&](ShellState& state) {
      page_after = Session(state).shown_page;
    });
    device.Script("shot scene_goto_done_" + layout.suffix + "\n");
    device.Run(u"\"" + doc + u"\"");
    EXPECT_TRUE(message_has_ok) << layout.suffix;
    EXPECT_TRUE(dialog_again) << layout.suffix;
    ASSERT_EQ(edge.size(), 3u);
    EXPECT_EQ(edge[0], ui::Rgb(0, 0, 0)) << layout.suffix;
    EXPECT_EQ(edge[1], ui::Rgb(255, 255, 255)) << layout.suffix;
    EXPECT_EQ(edge[2], ui::Rgb(255, 255, 255)) << layout.suffix;
    EXPECT_EQ(page_after, 1) << layout.suffix;
  }
}

// The Zoom dialog's slider at its last step zooms the page to the largest preset.
TEST(DialogScenario, TheLastZoomPresetZoomsToItsPercentage) {
  for (const Layout& layout : kLayouts) {
    Folder folder("scene-zoom-" + layout.suffix);
    const std::u16string doc = WriteDocumentIn(folder);
    ui::HeadlessWorld world;
    AppDevice device(world, layout.device, 1, 16, true, Entries::kDocument);
    int32_t zoom = 0;
    device.Step([&](ShellState& state) { ViewerCommand(*state.context, kCommandZoomTo); }, 3000);
    device.Script("key end\nshot scene_zoom_last_" + layout.suffix + "\nkey return\nwait 2000\n");
    device.Step([&](ShellState& state) { zoom = Session(state).current_zoom; });
    device.Script("shot scene_zoom_last_shown_" + layout.suffix + "\n");
    device.Run(u"\"" + doc + u"\"");
    EXPECT_EQ(zoom, 10 * kFixedOne) << layout.suffix;
  }
}

}  // namespace
}  // namespace scryva::app
