// Bookmarks on the scripted host: the loader fills the host's tree as the recording double
// sees it; the Select command follows the tree's selection (A before Dest, nothing for a
// placeholder), hides the pane only on a device without the pane button, and the tree's
// selection change follows only on a device with it; an activation's errors leave the view
// and the busy count as they were, but a cancellation goes on.

#include "viewer/navigation/bookmark_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/outline_task.h"
#include "document/outline_tree_item.h"
#include "document/outline_tree_recorder.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/try_frame.h"
#include "tests/viewer/support/command_view_fixture.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/document/outline_loader.h"

namespace scryva::testing {
namespace {

// Ten 300 x 400 pages (page n is object n + 3) and an outline of objects 60 on: its items
// are 61 on, their bodies given without Parent, Prev and Next, which are added in order.
std::string OutlineFile(const std::vector<std::string>& items) {
  TestPdfWriter writer;
  std::string kids;
  for (int i = 0; i < 10; ++i) {
    writer.AddObject(3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
    kids += std::to_string(3 + i) + " 0 R ";
  }
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 60 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count 10 >>");
  const int last = 60 + static_cast<int>(items.size());
  writer.AddObject(60, "<< /First 61 0 R /Last " + std::to_string(last) + " 0 R /Count " +
                           std::to_string(items.size()) + " >>");
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const int number = 61 + i;
    std::string links = " /Parent 60 0 R";
    if (number > 61) links += " /Prev " + std::to_string(number - 1) + " 0 R";
    if (number < last) links += " /Next " + std::to_string(number + 1) + " 0 R";
    std::string body = items[static_cast<size_t>(i)];
    body.insert(body.size() - 2, links + " ");
    writer.AddObject(number, body);
  }
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

const std::vector<std::string> kItems = {
    "<< /Title (Both) /A << /S /GoTo /D [5 0 R /Fit] >> /Dest [8 0 R /Fit] >>",
    "<< /Title (Dest) /Dest [9 0 R /Fit] >>",
    "<< /Title (Missing) /Dest [40 /Fit] >>",
    "<< /Title (Link) /A << /S /URI /URI (http://example.org/) >> >>",
};

class BookmarkTest : public CommandViewTest {
 protected:
  // The view of the outline file at page 0, its bookmarks loaded into the host's tree.
  void ShowWithBookmarks() {
    ShowFile(OutlineFile(kItems));
    StartOutlineTask(Session());
    host_.FireTimersUntil([&] { return !Session().outline_task.IsUnfinished(); });
  }
  ScriptedTreeHelper& Tree() {
    return static_cast<ScriptedTreeHelper&>(
        *host_.Window(Session().Window(kBookmarkTree))->TreeHelper());
  }
  OutlineTreeItem* Item(int index) {
    OutlineTreeItem* item = Session().bookmark_root.Get()->first_child;
    for (int i = 0; i < index && item != nullptr; ++i) item = item->next_sibling;
    return item;
  }
  void Select(int index) {
    Tree().selected = Item(index);
    ViewerCommand(Context(), kCommandSelect);
  }
};

TEST_F(BookmarkTest, TheLoaderFillsTheHostsTreeAsTheRecorderSeesIt) {
  ShowWithBookmarks();
  std::vector<std::string> expected;
  {
    AccountedPtr<PdfDocument> document = MakeAccounted<PdfDocument>(
        Engine(), Engine(), document_->Pdf()->Source());
    OutlineTreeRecorder recorder(Engine());
    TaskHandle task = MakeTask<OutlineTask>(Engine(), *document, recorder);
    task.Start();
    host_.FireTimersUntil([&] { return task->IsFinished(); });
    // "insert TITLE (parent P, previous Q, open)" as the host's tree logs it: "insert TITLE
    // open".
    for (const std::string& line : recorder.TakeLog()) {
      const size_t open = line.find(" (parent ");
      const size_t state = line.rfind(", ");
      expected.push_back(line.substr(0, open) + " " +
                         line.substr(state + 2, line.size() - state - 3));
    }
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Tree().operations, expected);
  EXPECT_EQ(OutlineTreeRecorder::TitleUtf8(Item(3)), "Link");
}

TEST_F(BookmarkTest, SelectFollowsTheSelectedBookmark) {
  ShowWithBookmarks();
  Select(0);
  EXPECT_EQ(Layout().current_page, 2) << "A wins over Dest";
  EXPECT_EQ(State().view.params.zoom_mode, kZoomFitPage);
  Select(1);
  EXPECT_EQ(Layout().current_page, 6);
  // A page outside the document, and a link elsewhere: the view stays, nothing is reported,
  // no busy period stays open.
  Select(2);
  EXPECT_EQ(Layout().current_page, 6);
  host_.log.clear();
  Select(3);
  EXPECT_EQ(Layout().current_page, 6);
  EXPECT_EQ(host_.LogLines("OpenUri"), std::vector<std::string>{"OpenUri "});
  EXPECT_EQ(Session().busy_count, 0);
  EXPECT_FALSE(host_.busy_cursor);
  EXPECT_TRUE(host_.dialogs.empty());
}

TEST_F(BookmarkTest, APlaceholderIsNotFollowed) {
  ShowWithBookmarks();
  OutlineTreeItem* item = Item(1);
  ASSERT_NE(item, nullptr);
  if (item == nullptr) return;
  item->loaded = false;
  Select(1);
  item->loaded = true;
  EXPECT_EQ(Layout().current_page, 0);
}

TEST_F(BookmarkTest, ThePaneHidesAfterSelectOnlyWithoutItsButton) {
  ShowWithBookmarks();
  static int toggles = 0;
  toggles = 0;
  Session().toggle_bookmark_pane = [](ViewerSession&) { ++toggles; };
  Select(1);
  EXPECT_EQ(toggles, 0);
  // The selection change follows by itself where the pane has its button.
  Tree().selected = Item(0);
  ViewerBookmarkSelected(Context());
  EXPECT_EQ(Layout().current_page, 2);

  Session().mode.bookmark_pane = false;
  Select(1);
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(Layout().current_page, 6);
  Tree().selected = Item(0);
  ViewerBookmarkSelected(Context());
  EXPECT_EQ(Layout().current_page, 6);
  // Cancel (the tree's Back) only hides the pane.
  ViewerCommand(Context(), kCommandCancel);
  EXPECT_EQ(Layout().current_page, 6);
  Session().toggle_bookmark_pane = nullptr;
}

TEST_F(BookmarkTest, ACancellationGoesOnAndTheBusyPeriodEnds) {
  ShowWithBookmarks();
  host_.operations_throw = RuntimeError(kCancelled);
  host_.throw_prefix = "OpenUri";
  std::optional<ErrorRecord> error;
  {
    SemaphoreLock lock(view_->ViewLock());
    error = TryRun(Engine(), [&] { ActivateOutlineItem(Session(), Item(3)); });
  }
  host_.operations_throw.reset();
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->IsRuntime(kCancelled));
  EXPECT_EQ(Session().busy_count, 0);
  EXPECT_FALSE(host_.busy_cursor);
  // Any other error is dropped.
  host_.operations_throw = RuntimeError(kOutOfRange);
  {
    SemaphoreLock lock(view_->ViewLock());
    error = TryRun(Engine(), [&] { ActivateOutlineItem(Session(), Item(3)); });
  }
  host_.operations_throw.reset();
  EXPECT_FALSE(error.has_value());
}

}  // namespace
}  // namespace scryva::testing
