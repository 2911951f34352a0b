#include "viewer/session/busy_state.h"

#include <gtest/gtest.h>

#include "runtime/engine_context.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_task.h"
#include "tests/viewer/support/viewer_fixture.h"
#include "viewer/menus/menu_tree.h"
#include "viewer/menus/viewer_messages.h"
#include "viewer/session/message_request.h"
#include "viewer/strings/ui_strings.h"

namespace scryva::testing {
namespace {

class BusyStateTest : public ViewerFixture {
 protected:
  // The cursor and full-screen lines of the log, in order.
  std::vector<std::string> BusyLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : host_.log) {
      if (line.rfind("SetBusyCursor", 0) == 0 || line.rfind("SuspendFullScreen", 0) == 0 ||
          line.rfind("ResumeFullScreen", 0) == 0 || line == "MessageBox.Run") {
        lines.push_back(line);
      }
    }
    return lines;
  }
};

TEST_F(BusyStateTest, NestedBusyWithADialogBetweenOnAWorker) {
  Create();
  BuildMenuTree(Session());
  host_.script.push_back({});
  host_.log.clear();
  OnWorker([&](EngineContext&) {
    ViewerBeginBusy(Session(), false);
    ViewerBeginBusy(Session(), true);
    ShowLocalizedMessage(Session(), 58);
    ViewerEndBusy(Session(), true);
    ViewerEndBusy(Session(), false);
  });
  const std::vector<std::string> expected = {
      "SuspendFullScreen 0", "SetBusyCursor 1",   "SuspendFullScreen 1",
      "MessageBox.Run",      "SetBusyCursor 0",   "SetBusyCursor 1",
      "ResumeFullScreen 1",  "ResumeFullScreen 0", "SetBusyCursor 0"};
  EXPECT_EQ(BusyLines(), expected);
  EXPECT_EQ(Session().busy_count, 0);
  EXPECT_FALSE(host_.busy_cursor);
}

TEST_F(BusyStateTest, AnUnmatchedEndIsIgnored) {
  Create();
  host_.log.clear();
  RunInEngine(Engine(), [&] {
    ViewerEndBusy(Session(), false);
    EXPECT_EQ(Session().busy_count, 0);
    EXPECT_TRUE(host_.log.empty());
    // The next period still shows the wait cursor at its start and the arrow at its end.
    ViewerBeginBusy(Session(), false);
    EXPECT_TRUE(host_.busy_cursor);
    ViewerEndBusy(Session(), false);
    EXPECT_FALSE(host_.busy_cursor);
  });
}

TEST_F(BusyStateTest, ModalUiWithoutBusyLeavesTheCursor) {
  Create();
  host_.log.clear();
  ViewerBeginModalUi(Context());
  ViewerEndModalUi(Context());
  EXPECT_TRUE(host_.LogLines("SetBusyCursor").empty());
  EXPECT_FALSE(Session().modal_ui);
}

TEST_F(BusyStateTest, AYesNoQuestionDuringASearchShowsTheMainMenu) {
  Create();
  BuildMenuTree(Session());
  DialogScript yes;
  yes.result = kDialogYes;
  host_.script.push_back(yes);
  bool resume = false;
  OnWorker([&](EngineContext&) {
    EnterSearchMenuMode(Session());
    host_.log.clear();
    resume = AskResumeSearchFromBeginning(Session());
  });
  EXPECT_TRUE(resume);
  std::vector<std::string> menu_and_box;
  for (const std::string& line : host_.log) {
    if (line.rfind("SetMenuBar", 0) == 0 || line == "MessageBox.Run") menu_and_box.push_back(line);
  }
  EXPECT_EQ(menu_and_box,
            (std::vector<std::string>{"SetMenuBar 102", "MessageBox.Run", "SetMenuBar 106"}));
  EXPECT_TRUE(Session().search_mode);
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(host_.dialogs[0].message_kind, kMessageKindYesNo);
  EXPECT_EQ(host_.dialogs[0].title, u"Search Progress");
  EXPECT_EQ(host_.dialogs[0].message_text, UiString(0, kStrResumeFromBeginning));
  RunInEngine(Engine(), [&] { LeaveSearchMenuMode(Session()); });
  EXPECT_EQ(Session().busy_count, 0);
}

TEST_F(BusyStateTest, AWorkersMessageShowsAtTheNextTick) {
  Create();
  BuildMenuTree(Session());
  host_.script.push_back({});
  bool answered = false;
  TaskHandle task = StartFunctionTask(Engine(), [&](EngineContext&) {
    ShowLocalizedMessage(Session(), 65);
    answered = true;
  });
  EXPECT_TRUE(host_.dialogs.empty());
  ASSERT_TRUE(host_.FireNextTimer());
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(host_.dialogs[0].message_text, u"Page number cannot be negative or 0");
  EXPECT_EQ(host_.dialogs[0].title, u"Orvex Scryva Nove");
  EXPECT_EQ(host_.dialogs[0].message_kind, kMessageKindOneButton);
  host_.FireTimersUntil([&] { return answered; });
}

TEST_F(BusyStateTest, NoMessageBoxAnswersNoAndRestoresTheSearchKeys) {
  Create();
  BuildMenuTree(Session());
  bool resume = true;
  RunInEngine(Engine(), [&] {
    EnterSearchMenuMode(Session());
    host_.factories_fail = true;
    resume = AskResumeSearchFromEnd(Session());
    host_.factories_fail = false;
  });
  EXPECT_FALSE(resume);
  EXPECT_TRUE(Session().search_mode);
  EXPECT_EQ(host_.menu_bar_id, kSearchMenuBar);
}

TEST_F(BusyStateTest, RunningDialogIsKnownWhileTheBoxRuns) {
  Create();
  BuildMenuTree(Session());
  DialogScript script;
  DialogInterface* seen = nullptr;
  script.during_run = [&] { seen = Session().running_dialog; };
  host_.script.push_back(script);
  RunInEngine(Engine(), [&] { ShowLocalizedMessage(Session(), 59); });
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(Session().running_dialog, nullptr);
}

}  // namespace
}  // namespace scryva::testing
