// Opening documents on the scripted host: by path, with password prompts, through the Open
// command's dialogs, and from paths that another instance hands over.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/engine_error.h"
#include "tests/support/external_tools.h"
#include "tests/support/test_pdf_writer.h"
#include "tests/viewer/support/viewer_fixture.h"
#include "viewer/document/viewer_document.h"
#include "viewer/open/document_install.h"
#include "viewer/open/open_command.h"
#include "viewer/pages/blank_document_view.h"
#include "viewer/session/open_failure.h"
#include "viewer/start/viewer_start.h"
#include "viewer/strings/ui_strings.h"

namespace scryva::testing {
namespace {

// A two-page document; `catalog_extra` and `objects` add outlines and the like.
std::string PlainDocument(const std::string& catalog_extra = "",
                          const std::vector<std::string>& objects = {}) {
  TestPdfWriter writer;
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
  writer.AddObject(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  int number = 5;
  for (const std::string& body : objects) writer.AddObject(number++, body);
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class OpenDocumentTest : public ViewerFixture {
 protected:
  // The viewer started without a path: its windows exist, the start timer waits.
  void Start(uint32_t mode_flags = 15) {
    Create(mode_flags);
    ASSERT_TRUE(ViewerOpenPath(Context(), nullptr));
  }

  // A file in the scratch directory.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = scratch_.Path() + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
    }
    return path;
  }

  // The plain document encrypted by qpdf with `options`; empty when qpdf is missing.
  std::string Encrypted(const std::string& name, const std::string& options) {
    if (!ToolAvailable("qpdf")) return "";
    const std::string plain = Write(name + ".plain", PlainDocument());
    const std::string out = scratch_.Path() + "/" + name;
    const auto run = RunCommand("qpdf --allow-weak-crypto " + options + " " + ShellQuote(plain) +
                                " " + ShellQuote(out) + "; echo $?");
    EXPECT_EQ(run.output, "0\n") << options;
    return out;
  }

  bool Open(const std::string& path) {
    const std::u16string wide = Wide(path);
    return OpenDocumentByPath(Session(), wide.c_str());
  }

  void Answer(int32_t result, const std::u16string& text = u"",
              std::function<void()> during_run = nullptr) {
    DialogScript script;
    script.result = result;
    script.text = text;
    script.during_run = std::move(during_run);
    host_.script.push_back(std::move(script));
  }

  std::vector<std::string> DialogKinds() const {
    std::vector<std::string> kinds;
    for (const DialogRecord& record : host_.dialogs) kinds.push_back(record.kind);
    return kinds;
  }
  std::vector<std::u16string> Messages() const {
    std::vector<std::u16string> texts;
    for (const DialogRecord& record : host_.dialogs) {
      if (record.kind == "MessageBox") texts.push_back(record.message_text);
    }
    return texts;
  }
  std::u16string String(int32_t number) const { return UiString(0, number); }

  ScratchDirectory scratch_;
};

TEST_F(OpenDocumentTest, AnUnencryptedFileOpensWithoutAPromptAndBecomesCurrent) {
  Start();
  const std::string path = Write("plain.pdf", PlainDocument());
  ASSERT_TRUE(Open(path));
  ViewerSession& s = Session();
  ASSERT_NE(s.current_document.Get(), nullptr);
  EXPECT_EQ(s.pending_document.Get(), nullptr);
  EXPECT_NE(s.document_view.Get(), nullptr);
  EXPECT_EQ(s.current_path, Wide(path));
  EXPECT_TRUE(s.pending_path.empty());
  EXPECT_EQ(s.page_count, 2);
  EXPECT_FALSE(s.has_bookmarks);
  EXPECT_TRUE(s.open_finished);
  EXPECT_EQ(s.open_failure, std::nullopt);
  EXPECT_TRUE(host_.dialogs.empty());
  EXPECT_EQ(host_.LogLines("AddRecentFile").size(), 1u);
  // Page 0's geometry was read at the open.
  const PageGeometry first = s.current_document.Get()->Pages()->GetPageGeometry(0, false);
  EXPECT_EQ(first, (PageGeometry{0, 0, 0, 0, 300 << 16, 400 << 16}));
  // The page-number field shows the new document.
  EXPECT_FALSE(host_.LogLines("SetMenuBar").empty());

  // The same path again does nothing and answers 1.
  ViewerDocument* current = s.current_document.Get();
  EXPECT_TRUE(Open(path));
  EXPECT_EQ(s.current_document.Get(), current);
  EXPECT_EQ(host_.LogLines("AddRecentFile").size(), 1u);
}

TEST_F(OpenDocumentTest, AnEmptyUserPasswordOpensWithoutAPrompt) {
  Start();
  const std::string path = Encrypted("empty.pdf", "--encrypt '' owner 128 --use-aes=n --");
  if (path.empty()) GTEST_SKIP() << "qpdf is not installed";
  ASSERT_TRUE(Open(path));
  EXPECT_TRUE(host_.dialogs.empty());
}

TEST_F(OpenDocumentTest, AWrongPasswordAsksAgainAndTheRightOneOpens) {
  Start();
  const std::string path = Encrypted("secret.pdf", "--encrypt secret owner 128 --use-aes=n --");
  if (path.empty()) GTEST_SKIP() << "qpdf is not installed";
  Answer(kDialogOk, u"wrong");
  Answer(kDialogOk, u"secret");
  ASSERT_TRUE(Open(path));
  EXPECT_EQ(DialogKinds(), (std::vector<std::string>{"Password", "Password"}));
  EXPECT_EQ(host_.dialogs[0].strings.at(1701), u"Enter document password:");
  EXPECT_EQ(host_.dialogs[0].title, std::u16string(kProductName));
  EXPECT_EQ(Session().current_path, Wide(path));
  EXPECT_EQ(Session().running_dialog, nullptr);
}

TEST_F(OpenDocumentTest, APasswordIsTriedWithTheLowByteOfEachUnit) {
  Start();
  const std::string path = Encrypted("latin.pdf", "--encrypt secret owner 40 --");
  if (path.empty()) GTEST_SKIP() << "qpdf is not installed";
  // U+0173 and U+0165 keep their low bytes 's' and 'e'.
  Answer(kDialogOk, u"\u0173\u0165cret");
  ASSERT_TRUE(Open(path));
  EXPECT_EQ(DialogKinds(), (std::vector<std::string>{"Password"}));
}

TEST_F(OpenDocumentTest, ThreeWrongPasswordsKeepThePreviousDocumentAndView) {
  Start();
  const std::string plain = Write("plain.pdf", PlainDocument());
  const std::string locked = Encrypted("secret.pdf", "--encrypt secret owner 128 --use-aes=n --");
  if (locked.empty()) GTEST_SKIP() << "qpdf is not installed";
  ASSERT_TRUE(Open(plain));
  ViewerDocument* document = Session().current_document.Get();
  DocumentView* view = Session().document_view.Get();
  for (int i = 0; i < 3; ++i) Answer(kDialogOk, u"wrong");
  Answer(kDialogOk);  // the message
  EXPECT_FALSE(Open(locked));
  EXPECT_EQ(DialogKinds(),
            (std::vector<std::string>{"Password", "Password", "Password", "MessageBox"}));
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"Could not decrypt the document"}));
  EXPECT_EQ(Session().open_failure, OpenFailure::kWrongPassword);
  EXPECT_EQ(Session().current_document.Get(), document);
  EXPECT_EQ(Session().document_view.Get(), view);
  EXPECT_EQ(Session().pending_document.Get(), nullptr);
  EXPECT_EQ(Session().current_path, Wide(plain));
  EXPECT_TRUE(Session().pending_path.empty());
  // The failure is the second file's, not the shown one's.
  EXPECT_EQ(Session().last_open_path, Wide(locked));
}

TEST_F(OpenDocumentTest, ACancelledPromptFailsSilently) {
  Start();
  const std::string locked = Encrypted("secret.pdf", "--encrypt secret owner 128 --use-aes=n --");
  if (locked.empty()) GTEST_SKIP() << "qpdf is not installed";
  Answer(kDialogCancel);
  EXPECT_FALSE(Open(locked));
  EXPECT_EQ(DialogKinds(), (std::vector<std::string>{"Password"}));
  EXPECT_EQ(Session().current_document.Get(), nullptr);
  EXPECT_EQ(Session().open_failure, OpenFailure::kNeedsPassword);
  EXPECT_FALSE(Session().prompting_password);
  // A dialog that cannot be made counts as cancelled.
  host_.factories_fail = true;
  EXPECT_FALSE(Open(locked));
  host_.factories_fail = false;
  EXPECT_EQ(DialogKinds().size(), 1u);
  // Given up after a wrong password: the password was wrong.
  Answer(kDialogOk, u"wrong");
  Answer(kDialogCancel);
  EXPECT_FALSE(Open(locked));
  EXPECT_EQ(DialogKinds(), (std::vector<std::string>{"Password", "Password", "Password"}));
  EXPECT_EQ(Session().open_failure, OpenFailure::kWrongPassword);
}

TEST_F(OpenDocumentTest, AnAesDocumentIsRefusedAsAnUnsupportedHandler) {
  Start();
  const std::string path = Encrypted("aes.pdf", "--encrypt secret owner 128 --use-aes=y --");
  if (path.empty()) GTEST_SKIP() << "qpdf is not installed";
  Answer(kDialogOk);
  EXPECT_FALSE(Open(path));
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{
                            u"Could not open aes.pdf.\nUnsupported security handler"}));
  EXPECT_EQ(Session().open_failure, OpenFailure::kUnsupportedEncryption);
  EXPECT_EQ(DialogKinds().size(), 1u);
}

TEST_F(OpenDocumentTest, AFailedOpenNamesTheFileAndWhyOnceAndKeepsTheCurrentDocument) {
  Start();
  const std::string plain = Write("plain.pdf", PlainDocument());
  ASSERT_TRUE(Open(plain));
  ViewerDocument* document = Session().current_document.Get();
  const std::string damaged = PlainDocument().substr(0, 200);
  const struct {
    const char* name;
    std::string bytes;
    bool create;
    OpenFailure failure;
    std::u16string message;
  } cases[] = {
      {"missing.pdf", "", false, OpenFailure::kNotFound,
       u"Could not open missing.pdf.\nThe file was not found."},
      {"text.pdf", "this is no PDF at all\n", true, OpenFailure::kNotPdf,
       u"Could not open text.pdf.\nThe file is not a PDF document."},
      {"truncated.pdf", damaged, true, OpenFailure::kDamaged,
       u"Could not open truncated.pdf.\nThe file is damaged."},
      {"empty.pdf", "", true, OpenFailure::kNotPdf,
       u"Could not open empty.pdf.\nThe file is not a PDF document."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.dialogs.clear();
    const std::string path = c.create ? Write(c.name, c.bytes) : scratch_.Path() + "/" + c.name;
    Answer(kDialogOk);
    EXPECT_FALSE(Open(path));
    EXPECT_EQ(Messages(), (std::vector<std::u16string>{c.message}));
    EXPECT_EQ(Session().open_failure, c.failure);
    EXPECT_STRNE(OpenFailureText(c.failure), "");
    EXPECT_EQ(Session().current_document.Get(), document);
    EXPECT_EQ(Session().pending_document.Get(), nullptr);
    EXPECT_EQ(Session().current_path, Wide(plain));
    // The path went into the recent files first.
    EXPECT_EQ(host_.recent_files.front(), Wide(path));
  }
}

TEST_F(OpenDocumentTest, AHugePageCountOpensWithoutReadingThePages) {
  Start();
  TestPdfWriter writer;
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>");
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 2147483647 >>");
  writer.SetTrailer("/Root 1 0 R");
  const std::string path = Write("huge.pdf", writer.Finish());
  ASSERT_TRUE(Open(path));
  EXPECT_EQ(Session().page_count, 2147483647);
  PageTable& table = *Session().current_document.Get()->Pages();
  EXPECT_EQ(table.GetPageGeometry(0, false), (PageGeometry{0, 0, 0, 0, 200 << 16, 100 << 16}));
  // Every later page is estimated like the first: one record below page 0, one for it, one
  // for the rest.
  EXPECT_EQ(table.GetPageGeometry(2147483646, false),
            (PageGeometry{1, 0, 0, 0, 200 << 16, 100 << 16}));
  EXPECT_EQ(table.GeometryRuns().Count(), 3u);
}

TEST_F(OpenDocumentTest, BookmarksNeedAnOutlineWithFirstAndLast) {
  Start();
  // The hook counts through a static: the session has no user word.
  static int calls;
  calls = 0;
  Session().start_outline_task = [](ViewerSession&) { ++calls; };
  const struct {
    const char* name;
    std::string bytes;
    bool bookmarks;
  } cases[] = {
      {"whole.pdf",
       PlainDocument("/Outlines 5 0 R",
                     {"<< /First 6 0 R /Last 6 0 R >>", "<< /Title (One) /Parent 5 0 R >>"}),
       true},
      {"first-only.pdf",
       PlainDocument("/Outlines 5 0 R",
                     {"<< /First 6 0 R >>", "<< /Title (One) /Parent 5 0 R >>"}),
       false},
      {"broken.pdf", PlainDocument("/Outlines 5 0 R", {"<< /First 6 0 R /Last ) >>"}), false},
      {"not-a-dictionary.pdf", PlainDocument("/Outlines 5 0 R", {"[1 2 3]"}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = calls;
    const std::string path = Write(c.name, c.bytes);
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(Session().has_bookmarks, c.bookmarks);
    EXPECT_EQ(calls - before, c.bookmarks ? 1 : 0);
    EXPECT_EQ(Session().current_path, Wide(path));
  }
}

TEST_F(OpenDocumentTest, AViewThatCannotBeMadeFailsTheOpenAndThePathOpensLater) {
  Start();
  const std::string path = Write("plain.pdf", PlainDocument());
  Session().make_document_view = [](const DocumentViewRequest& request) -> DocumentView* {
    ThrowRuntimeError(request.ctx, kOutOfMemory);
  };
  Answer(kDialogOk);
  EXPECT_FALSE(Open(path));
  EXPECT_EQ(Session().current_document.Get(), nullptr);
  EXPECT_TRUE(Session().current_path.empty());
  EXPECT_EQ(Session().open_failure, OpenFailure::kOutOfMemory);
  Session().make_document_view = &MakeBlankDocumentView;
  EXPECT_TRUE(Open(path));
  EXPECT_NE(Session().document_view.Get(), nullptr);
  EXPECT_EQ(Session().open_failure, std::nullopt);
}

TEST_F(OpenDocumentTest, TheStartTimerOpensTheCommandLinePath) {
  Create();
  const std::string path = Write("plain.pdf", PlainDocument());
  const std::u16string wide = Wide(path);
  ASSERT_TRUE(ViewerOpenPath(Context(), wide.c_str()));
  EXPECT_EQ(host_.LogLines("ShowSplash").size(), 1u);
  ASSERT_NE(Session().start_timer, nullptr);
  host_.FireTimersUntil([&] { return Session().current_document.Get() != nullptr; });
  EXPECT_EQ(Session().current_path, wide);
  EXPECT_EQ(Session().start_timer, nullptr);
  EXPECT_TRUE(host_.dialogs.empty());
}

TEST_F(OpenDocumentTest, AStartPathTooLongToKeepOffersTheDialogsInstead) {
  Create();
  const std::u16string long_path(kMaxStartPathUnits, u'a');
  ASSERT_TRUE(ViewerOpenPath(Context(), long_path.c_str()));
  EXPECT_FALSE(Session().start_path.has_value());
  Answer(kDialogCancel);  // the file browser
  host_.FireTimersUntil([&] { return Session().start_timer == nullptr; });
  EXPECT_EQ(DialogKinds(), (std::vector<std::string>{"FileBrowser"}));
}

TEST_F(OpenDocumentTest, WithoutPathOrRecentFilesOnlyTheBrowserShowsAndItsExitQuits) {
  Start();
  Answer(kDialogOtherChoice);
  host_.FireTimersUntil([&] { return host_.quit; });
  EXPECT_EQ(DialogKinds(), (std::vector<std::string>{"FileBrowser"}));
  ASSERT_EQ(host_.dialogs[0].soft_keys.size(), 2u);
  EXPECT_EQ(host_.dialogs[0].soft_keys[0], String(kStrOpen));
  EXPECT_EQ(host_.dialogs[0].soft_keys[1], String(kStrExit));
  EXPECT_EQ(host_.dialogs[0].strings.at(1301), String(kStrMyDevice));
  EXPECT_EQ(host_.LiveWindows(), 0);
  // The windows went before the quit.
  const std::vector<std::string>& log = host_.log;
  const auto quit = std::find(log.begin(), log.end(), "Quit");
  ASSERT_NE(quit, log.end());
  const auto main_destroyed = std::find(log.begin(), log.end(), "DestroyWindow main");
  EXPECT_LT(main_destroyed, quit);
}

TEST_F(OpenDocumentTest, RecentFilesComeFirstAndBrowseLeadsToTheBrowserAndBack) {
  Start();
  const std::string path = Write("plain.pdf", PlainDocument());
  host_.recent_files = {u"/gone/old.pdf"};
  Answer(kDialogBrowse);                     // Recent Files: Browse
  Answer(kDialogCancel);                     // file browser: back
  Answer(kDialogOk, Wide(path));             // Recent Files: a file chosen
  host_.FireTimersUntil([&] { return Session().current_document.Get() != nullptr; });
  EXPECT_EQ(DialogKinds(),
            (std::vector<std::string>{"RecentFiles(large)", "FileBrowser", "RecentFiles(large)"}));
  const std::map<int32_t, std::u16string> labels{
      {1201, u"Name"},
      {1202, u"Folder"},
      {1203, u"Date"},
      {1204, u"Browse"},
      {1205, u"Click \"Browse\" to open a different PDF file."},
      {1206, u"Please choose a recently opened file."},
      {1207, u"Recent Files"}};
  EXPECT_EQ(host_.dialogs[0].strings, labels);
  EXPECT_EQ(host_.dialogs[1].strings,
            (std::map<int32_t, std::u16string>{{1301, u"My Device"}, {1302, u"Open"}, {1303, u"Close"}}));
  // The large layout opens from the list with its left key.
  EXPECT_EQ(host_.dialogs[0].soft_keys[0], String(kStrOpen));
  // With recent files the browser's right key is Cancel.
  EXPECT_EQ(host_.dialogs[1].soft_keys[1], String(kStrCancel));
  EXPECT_FALSE(host_.quit);
}

TEST_F(OpenDocumentTest, AHandOverDuringRecentFilesOpensItsPathAndNoBrowserFollows) {
  Start();
  const std::string path = Write("handed.pdf", PlainDocument());
  const std::u16string wide = Wide(path);
  host_.recent_files = {u"/gone/old.pdf"};
  Answer(kDialogBrowse, u"", [&] { ViewerReopenDocument(Context(), wide.c_str()); });
  host_.FireTimersUntil([&] { return Session().current_document.Get() != nullptr; });
  EXPECT_EQ(DialogKinds(), (std::vector<std::string>{"RecentFiles(large)"}));
  EXPECT_EQ(host_.dialogs[0].result, kDialogCancel);
  EXPECT_EQ(Session().current_path, wide);
  EXPECT_EQ(Session().hand_over_timer, nullptr);
}

TEST_F(OpenDocumentTest, AHandOverDuringThePasswordPromptOpensItsPathOnceAfterwards) {
  Start();
  const std::string locked = Encrypted("secret.pdf", "--encrypt secret owner 128 --use-aes=n --");
  if (locked.empty()) GTEST_SKIP() << "qpdf is not installed";
  const std::string handed = Write("handed.pdf", PlainDocument());
  const std::u16string wide = Wide(handed);
  Answer(kDialogOk, u"secret", [&] { ViewerReopenDocument(Context(), wide.c_str()); });
  // The prompt was cancelled by the hand-over: the locked file does not open, silently.
  EXPECT_FALSE(Open(locked));
  EXPECT_EQ(Session().current_document.Get(), nullptr);
  ASSERT_NE(Session().hand_over_timer, nullptr);
  host_.FireTimersUntil([&] { return Session().current_document.Get() != nullptr; });
  EXPECT_EQ(Session().current_path, wide);
  EXPECT_EQ(DialogKinds(), (std::vector<std::string>{"Password"}));
  int opened = 0;
  for (const std::string& line : host_.LogLines("AddRecentFile")) {
    if (line == "AddRecentFile " + handed) ++opened;
  }
  EXPECT_EQ(opened, 1);
  // Nothing more fires for it.
  EXPECT_EQ(Session().hand_over_timer, nullptr);
}

TEST_F(OpenDocumentTest, AnOpenWhoseDocumentLeavesThePendingSlotStopsWaiting) {
  Start();
  const std::string locked = Encrypted("secret.pdf", "--encrypt secret owner 128 --use-aes=n --");
  if (locked.empty()) GTEST_SKIP() << "qpdf is not installed";
  // While the prompt shows, the document being opened goes away (its job is cancelled with it):
  // the open ends, failed and silent, instead of waiting for a report that never comes.
  Answer(kDialogOk, u"secret", [&] { Session().pending_document.Reset(); });
  EXPECT_FALSE(Open(locked));
  EXPECT_EQ(Session().current_document.Get(), nullptr);
  EXPECT_EQ(DialogKinds(), (std::vector<std::string>{"Password"}));
  EXPECT_FALSE(Session().opening);
}

TEST_F(OpenDocumentTest, AHandOverWaitsForAMessageBoxThatRefusesToClose) {
  Start();
  const std::string handed = Write("handed.pdf", PlainDocument());
  const std::u16string wide = Wide(handed);
  Answer(kDialogOk, u"", [&] { ViewerReopenDocument(Context(), wide.c_str()); });
  // A failing open says so; the hand-over arrives while it shows, and the box stays.
  EXPECT_FALSE(Open(scratch_.Path() + "/missing.pdf"));
  EXPECT_EQ(Session().current_document.Get(), nullptr);
  // Once the box is answered the handed-over path opens.
  ASSERT_NE(Session().hand_over_timer, nullptr);
  host_.FireTimersUntil([&] { return Session().current_document.Get() != nullptr; });
  EXPECT_EQ(Session().current_path, wide);
  EXPECT_FALSE(Session().handed_over_path.has_value());
  EXPECT_EQ(Session().hand_over_timer, nullptr);
}

TEST_F(OpenDocumentTest, AHandOverWithNothingUnderWayOpensAtOnce) {
  Start();
  const std::string handed = Write("handed.pdf", PlainDocument());
  const std::u16string wide = Wide(handed);
  ViewerReopenDocument(Context(), wide.c_str());
  EXPECT_EQ(Session().current_path, wide);
  EXPECT_TRUE(Session().hand_over_ended_open);
}

TEST_F(OpenDocumentTest, AnOpenCannotRunWhereTasksCannotBeDriven) {
  Start();
  const std::string path = Write("plain.pdf", PlainDocument());
  const std::u16string wide = Wide(path);
  bool result = true;
  OnWorker([&](EngineContext&) { result = OpenDocumentByPath(Session(), wide.c_str()); });
  EXPECT_FALSE(result);
  EXPECT_EQ(Session().current_document.Get(), nullptr);
  EXPECT_TRUE(host_.dialogs.empty());
}

}  // namespace
}  // namespace scryva::testing
