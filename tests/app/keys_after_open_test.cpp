// Keys act on a document from the moment it shows, however it was opened: given at start,
// chosen in the recent files or the file browser, handed over by a second start while the
// user was in another program, or after its password. Each key run ends on the screen that the
// Go To command shows for the next page, on the desktop window, a Pocket PC and a Smartphone.
// A desktop key that types a character acts as the character; keys before the document
// shows, or while a message box or the password prompt is up, are dropped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/dialog_support.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

// A namespace of its own: the suite is compiled as one unit with the other tests.
namespace scryva::app::keys_after_open {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;
namespace fs = std::filesystem;

ViewerSession& Session(ShellState& state) { return state.context->Session(); }

// Three pages, each with a block of its own colour and a word to find ("page").
void WriteDocument(const fs::path& path) {
  scryva::testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>");
  const char* colours[] = {"0.2 0.4 0.8", "0.8 0.2 0.2", "0.2 0.7 0.3"};
  for (int page = 0; page < 3; ++page) {
    const int object = 3 + 2 * page;
    writer.AddObject(object, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents " +
                                 std::to_string(object + 1) +
                                 " 0 R /Resources << /Font << /F1 9 0 R >> >> >>");
    writer.AddStream(object + 1, "<<>>",
                     std::string(colours[page]) + " rg 30 30 240 " +
                         std::to_string(100 * page + 100) + " re f BT /F1 24 Tf 40 " +
                         std::to_string(360 - 60 * page) + " Td (page) Tj ET");
  }
  writer.AddObject(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  writer.SetTrailer("/Root 1 0 R");
  writer.WriteTo(path.string());
}

// One page, the document shown before a hand-over.
void WriteOtherDocument(const fs::path& path) {
  scryva::testing::WriteOnePagePdf(path.string(), "[0 0 300 400]",
                                   "0.5 0.5 0.5 rg 10 10 100 100 re f");
}

bool HaveQpdf() { return std::system("qpdf --version > /dev/null 2>&1") == 0; }

enum class Opening { kAtStart, kRecentFiles, kFileBrowser, kHandedOver, kAfterPassword };

// The documents of one test: browse/doc.pdf alone in the browser's folder, other.pdf and,
// with qpdf, locked.pdf (doc.pdf under the user password "secret").
class Documents {
 public:
  explicit Documents(const std::string& name) : folder_(name) {
    WriteDocument(folder_.Folder("browse") / "doc.pdf");
    WriteOtherDocument(folder_.Root() / "other.pdf");
    if (HaveQpdf()) {
      const std::string encrypt = "qpdf --allow-weak-crypto --encrypt secret owner 40 -- '" +
                                  (folder_.Root() / "browse" / "doc.pdf").string() + "' '" +
                                  (folder_.Root() / "locked.pdf").string() + "'";
      locked_ = std::system(encrypt.c_str()) == 0;
    }
  }
  std::u16string Doc() const { return testing::Utf16Path(folder_.Root() / "browse" / "doc.pdf"); }
  std::u16string Other() const { return testing::Utf16Path(folder_.Root() / "other.pdf"); }
  std::u16string Locked() const { return testing::Utf16Path(folder_.Root() / "locked.pdf"); }
  std::u16string BrowseRoot() const { return testing::Utf16Path(folder_.Root() / "browse"); }
  bool HaveLocked() const { return locked_; }

 private:
  testing::TempTree folder_;
  bool locked_ = false;
};

std::u16string Quoted(const std::u16string& path) { return u"\"" + path + u"\""; }

// What a run saw at its end: the screen and the page the page-number field names.
struct Seen {
  std::vector<ui::ColorRef> screen;
  int32_t shown_page = -1;
  std::u16string path;
};

void Look(AppDevice& device, Seen& seen) {
  device.Step([&](ShellState& state) {
    const ui::Dib& screen = state.system.Screen();
    seen.screen.clear();
    for (int32_t y = 0; y < screen.Height(); ++y)
      for (int32_t x = 0; x < screen.Width(); ++x) seen.screen.push_back(screen.GetPixel(x, y));
    seen.shown_page = Session(state).shown_page;
    seen.path = Session(state).current_path;
  });
}

// Runs the program on `device`, opens the document the `opening` way, no tap anywhere, then
// runs `after` (script lines) and looks at the screen.
Seen RunOpened(const Documents& docs, Device device, Opening opening,
               const std::function<void(AppDevice&)>& after) {
  ui::HeadlessWorld world;
  AppDevice first(world, device, 1, 16, true, Entries::kDocument);
  AppDevice second(world, device, 2, 16, true, Entries::kDocument);
  Seen seen;
  std::u16string command_line;
  switch (opening) {
    case Opening::kAtStart:
      command_line = Quoted(docs.Doc());
      first.Script("wait 3000\n");
      break;
    case Opening::kRecentFiles:
      // Listed before the start's timer offers the list; the first entry is chosen.
      first.Step([&](ShellState& state) {
        testing::Host(state).AddRecentFile(docs.Doc().c_str());
      });
      first.Script("wait 3000\nkey return\nwait 1000\n");
      break;
    case Opening::kFileBrowser:
      // The browser's root is opened, then its only file.
      first.SetBrowserRoot(docs.BrowseRoot());
      first.Script("wait 3000\nkey return\nkey down\nkey return\nwait 1000\n");
      break;
    case Opening::kHandedOver:
      // The user went to another program and started a second one with the document.
      command_line = Quoted(docs.Other());
      first.Script("wait 3000\nleave\n");
      first.Step([&](ShellState&) { second.Run(Quoted(docs.Doc())); });
      first.Script("wait 1000\n");
      break;
    case Opening::kAfterPassword:
      command_line = Quoted(docs.Locked());
      first.Script("wait 3000\ntype secret\nkey return\nwait 1000\n");
      break;
  }
  after(first);
  first.Script("wait 1000\n");
  Look(first, seen);
  first.Run(command_line);
  return seen;
}

// The key as the device's keyboard gives it: a desktop key that types a character comes as the
// key, then as the character typed.
std::string KeyLines(Device device, const std::string& key) {
  if (key == "0x36") return device == Device::kDesktop ? "key 0x36\ntype 6\n" : "key 0x36\n";
  return "key " + key + "\n";
}

void GoToSecondPage(AppDevice& device) {
  device.Step([](ShellState& state) { state.viewer.Command(*state.context, kCommandGoToPage); });
  // Run inside the dialog's loop.
  device.Script("type 2\nkey return\n");
}

std::string OpeningName(Opening opening) {
  switch (opening) {
    case Opening::kAtStart: return "at-start";
    case Opening::kRecentFiles: return "recent-files";
    case Opening::kFileBrowser: return "file-browser";
    case Opening::kHandedOver: return "handed-over";
    case Opening::kAfterPassword: return "after-password";
  }
  return "";
}

TEST(KeysAfterOpen, EveryNextPageKeyActsOnTheDocumentHoweverItOpened) {
  const Documents docs("keys-after-open");
  const Device devices[] = {Device::kDesktop, Device::kPocketPC, Device::kSmartphone};
  const Opening openings[] = {Opening::kAtStart, Opening::kRecentFiles, Opening::kFileBrowser,
                              Opening::kHandedOver, Opening::kAfterPassword};
  const char* keys[] = {"0x36", "next", "down"};
  for (const Device device : devices) {
    for (const Opening opening : openings) {
      if (opening == Opening::kAfterPassword && !docs.HaveLocked()) continue;
      const std::string row = testing::DeviceName(device) + " " + OpeningName(opening);
      const Seen went = RunOpened(docs, device, opening, GoToSecondPage);
      ASSERT_EQ(went.shown_page, 1) << row << ": Go To reaches the second page";
      for (const char* key : keys) {
        const Seen keyed = RunOpened(docs, device, opening, [&](AppDevice& d) {
          d.Script(KeyLines(device, key));
        });
        EXPECT_EQ(keyed.shown_page, 1) << row << " key " << key;
        EXPECT_TRUE(keyed.screen == went.screen) << row << " key " << key;
      }
    }
  }
}

// Running the table's start alone shows what the key acted on: the document it opened.
TEST(KeysAfterOpen, EachWayOfOpeningShowsTheDocument) {
  const Documents docs("keys-opened");
  for (const Opening opening : {Opening::kAtStart, Opening::kRecentFiles, Opening::kFileBrowser,
                                Opening::kHandedOver, Opening::kAfterPassword}) {
    if (opening == Opening::kAfterPassword && !docs.HaveLocked()) continue;
    const Seen seen = RunOpened(docs, Device::kPocketPC, opening, [](AppDevice&) {});
    EXPECT_EQ(seen.shown_page, 0) << OpeningName(opening);
    EXPECT_EQ(seen.path, opening == Opening::kAfterPassword ? docs.Locked() : docs.Doc())
        << OpeningName(opening);
  }
}

// Keys act again once the user came back from another program, after a menu was opened and
// closed, and after a dialog closed.
TEST(KeysAfterOpen, KeysActAgainAfterAnotherProgramAMenuOrADialog) {
  const Documents docs("keys-again");
  const struct {
    const char* name;
    std::function<void(AppDevice&)> interlude;
  } interludes[] = {
      {"another program", [](AppDevice& d) { d.Script("leave\nwait 500\nreturn\n"); }},
      {"a menu", [](AppDevice& d) { d.Script("key f1\nwait 300\nkey escape\nwait 300\n"); }},
      {"a dialog",
       [](AppDevice& d) {
         d.Step([](ShellState& state) { state.viewer.Command(*state.context, kCommandAbout); });
         d.Step([](ShellState& state) {
           state.system.SendMessage(testing::ActiveDialog(state), ui::WM_COMMAND, ui::IDOK);
         });
       }},
  };
  for (const Device device : {Device::kDesktop, Device::kPocketPC, Device::kSmartphone}) {
    for (const auto& interlude : interludes) {
      Seen between;
      const Seen seen = RunOpened(docs, device, Opening::kAtStart, [&](AppDevice& d) {
        interlude.interlude(d);
        Look(d, between);
        d.Script("key next\n");
      });
      const std::string row = testing::DeviceName(device) + " after " + interlude.name;
      EXPECT_EQ(between.shown_page, 0) << row;
      EXPECT_EQ(seen.shown_page, 1) << row;
    }
  }
}

// A search for "page" from the first page, through the Find dialog.
void Searched(AppDevice& device) {
  device.Step([](ShellState& state) { state.viewer.Command(*state.context, kCommandFindText); });
  device.Script("type page\nkey return\nwait 1000\n");
}

void Command(AppDevice& device, uint32_t command) {
  device.Step([command](ShellState& state) { state.viewer.Command(*state.context, command); });
}

TEST(DesktopKeys, ShiftEightTypesAStarThatFindsNextWhileEightRotates) {
  const Documents docs("keys-star");
  auto at_start = [&](const std::function<void(AppDevice&)>& after) {
    return RunOpened(docs, Device::kDesktop, Opening::kAtStart, after);
  };
  // Shift+8 comes as the key 8, then as the '*' it types.
  const Seen star = at_start([](AppDevice& d) {
    Searched(d);
    d.Script("key 0x38\ntype *\n");
  });
  const Seen find_next = at_start([](AppDevice& d) {
    Searched(d);
    Command(d, kCommandFindNext);
  });
  const Seen searched = at_start(Searched);
  const Seen eight = at_start([](AppDevice& d) { d.Script("key 0x38\ntype 8\n"); });
  const Seen rotated = at_start([](AppDevice& d) { Command(d, kCommandRotateLeft); });
  EXPECT_TRUE(star.screen == find_next.screen);
  EXPECT_FALSE(star.screen == searched.screen);  // the next match is another one
  EXPECT_TRUE(eight.screen == rotated.screen);
  EXPECT_FALSE(eight.screen == star.screen);
}

// Keys that type nothing keep their meaning on the desktop: Page Down, and the keypad's star
// key, which types its star once.
TEST(DesktopKeys, KeysThatTypeNothingKeepTheirMeaning) {
  const Documents docs("keys-plain");
  auto at_start = [&](const std::function<void(AppDevice&)>& after) {
    return RunOpened(docs, Device::kDesktop, Opening::kAtStart, after);
  };
  const Seen keypad_star = at_start([](AppDevice& d) {
    Searched(d);
    d.Script("key 0x6A\ntype *\n");
  });
  const Seen find_next = at_start([](AppDevice& d) {
    Searched(d);
    Command(d, kCommandFindNext);
  });
  EXPECT_TRUE(keypad_star.screen == find_next.screen);
  const Seen page_down = at_start([](AppDevice& d) { d.Script("key next\n"); });
  EXPECT_EQ(page_down.shown_page, 1);
}

// A key while the splash is up, the moment the open starts, while a message box or the
// password prompt is up: nothing ends, the key is dropped, and keys act once the box is gone.
TEST(KeysAfterOpen, KeysBeforeTheDocumentOrOverABoxAreDropped) {
  const Documents docs("keys-early");
  for (const Device device : {Device::kDesktop, Device::kPocketPC, Device::kSmartphone}) {
    const std::string name = testing::DeviceName(device);
    // Under the splash the key is dropped; one pressed as the open starts waits for the
    // document and then acts.
    const struct {
      const char* script;
      int32_t page;
    } early_keys[] = {{"wait 500\nkey next\nwait 2500\n", 0},
                      {"wait 2500\nkey next\nwait 500\n", 1}};
    for (const auto& early : early_keys) {
      ui::HeadlessWorld world;
      AppDevice program(world, device, 1, 16, true, Entries::kDocument);
      program.Script(early.script);
      Seen seen;
      Look(program, seen);
      program.Run(Quoted(docs.Doc()));
      EXPECT_EQ(seen.shown_page, early.page) << name << ": " << early.script;
      EXPECT_EQ(seen.path, docs.Doc()) << name;
    }
    // A page past the end: the message box takes the key, and Go To asks again; once it is
    // cancelled, keys act on the document, which stayed where it was.
    Seen boxed, after_box;
    const Seen after_dialog = RunOpened(docs, device, Opening::kAtStart, [&](AppDevice& d) {
      Command(d, kCommandGoToPage);
      d.Script("type 9\nkey return\nwait 300\nkey next\nwait 300\n");
      Look(d, boxed);
      d.Script("key return\nwait 300\n");
      d.Step([](ShellState& state) {
        state.system.SendMessage(testing::ActiveDialog(state), ui::WM_COMMAND, ui::IDCANCEL);
      });
      Look(d, after_box);
      d.Script("key next\n");
    });
    EXPECT_EQ(boxed.shown_page, 0) << name;
    EXPECT_EQ(after_box.shown_page, 0) << name;
    EXPECT_EQ(after_dialog.shown_page, 1) << name << ": a key after the dialog acts";
    if (docs.HaveLocked()) {
      ui::HeadlessWorld world;
      AppDevice program(world, device, 1, 16, true, Entries::kDocument);
      Seen opened, paged;
      program.Script("wait 3000\nkey next\nkey down\ntype secret\nkey return\nwait 1000\n");
      Look(program, opened);
      program.Script("key next\nwait 1000\n");
      Look(program, paged);
      program.Run(Quoted(docs.Locked()));
      EXPECT_EQ(opened.path, docs.Locked()) << name;
      EXPECT_EQ(opened.shown_page, 0) << name;
      EXPECT_EQ(paged.shown_page, 1) << name;
    }
  }
}

}  // namespace
}  // namespace scryva::app::keys_after_open
