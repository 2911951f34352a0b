#include "viewer/session/viewer_context.h"

#include <gtest/gtest.h>

#include "runtime/engine_context.h"
#include "runtime/memory_limits.h"
#include "runtime/task_event.h"
#include "tests/support/test_task.h"
#include "tests/viewer/support/viewer_fixture.h"
#include "viewer/host/viewer_host.h"
#include "viewer/session/viewer_session.h"

namespace scryva::testing {
namespace {

class ViewerContextTest : public ViewerFixture {};

struct BudgetCase {
  uint64_t host_budget;
  uint64_t cache_budget;
  uint64_t hard_limit;
  uint64_t counted_block_maximum;
  uint64_t minimum_purge;
};

TEST_F(ViewerContextTest, HostBudgetReachesTheAccountant) {
  const BudgetCase cases[] = {
      {0, 9'000'000, 0xFFFFFFFF, 500'000, 2'000'000},
      {0xFFFFFFFF, 9'000'000, 0xFFFFFFFF, 500'000, 2'000'000},
      {10'485'760, 9'437'184, 10'485'760, 0xFFFFFFFF, 2'097'152},
      // Past 32 bits the 64-bit arithmetic keeps 90 % and 20 % exact.
      {uint64_t{1} << 40, (uint64_t{1} << 40) * 9 / 10, uint64_t{1} << 40, 0xFFFFFFFF,
       (uint64_t{1} << 40) / 5},
  };
  for (const BudgetCase& c : cases) {
    SCOPED_TRACE(c.host_budget);
    host_.memory_budget = c.host_budget;
    Create();
    const MemoryLimits& limits = Engine().Accountant().Limits();
    EXPECT_EQ(limits.cache_budget, c.cache_budget);
    EXPECT_EQ(limits.hard_limit, c.hard_limit);
    EXPECT_EQ(limits.counted_block_maximum, c.counted_block_maximum);
    EXPECT_EQ(limits.minimum_purge, c.minimum_purge);
    Destroy();
  }
}

TEST_F(ViewerContextTest, MetricsFollowTheScreenDensity) {
  const struct {
    int32_t dpi;
    int32_t toolbar;
  } cases[] = {{96, 20}, {143, 20}, {144, 40}, {191, 40}, {192, 40}, {288, 60}, {0, 20},
               {-500, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    host_.dpi = c.dpi;
    Create();
    const int32_t s = c.toolbar / 20;
    EXPECT_EQ(Session().toolbar_height, c.toolbar);
    EXPECT_EQ(Session().pane_strip_height, 7 * s);
    EXPECT_EQ(Session().pane_unit, 12 * s);
    Destroy();
  }
}

TEST_F(ViewerContextTest, StartsWithTheSessionDefaults) {
  Create(8 | 4);
  const ViewerSession& s = Session();
  EXPECT_FALSE(s.mode.large_layout);
  EXPECT_FALSE(s.mode.toolbar);
  EXPECT_TRUE(s.mode.bookmark_pane);
  EXPECT_TRUE(s.mode.reflow);
  EXPECT_TRUE(s.pane_remembered);
  EXPECT_TRUE(s.search_changed);
  EXPECT_EQ(s.shown_page, -1);
  EXPECT_EQ(s.current_zoom, static_cast<int32_t>(0xFFFF0000u));
  EXPECT_EQ(s.pane_split_position, -1);
  EXPECT_EQ(s.time_slice_timer, nullptr);
  EXPECT_EQ(s.Engine().Client(), &Session());
  EXPECT_EQ(ViewerGetMainWindow(Context()), nullptr);
}

TEST(ViewerContextDeleteTest, NullIsIgnored) {
  DeleteViewerContext(nullptr);
  DestroyViewerContext(nullptr, 1);
}

// The windows a started viewer makes: main, then its children.
void MakeWindows(ViewerSession& s, ViewerHost& host) {
  HostWindow* main = host.CreateViewerWindow(nullptr, false);
  s.windows[kMainWindow] = main;
  s.windows[kToolbarStrip] = host.CreateViewerWindow(main, false);
  s.windows[kBookmarkTree] = host.CreateTreeWindow(main);
  s.windows[kDocumentWindow] = host.CreateViewerWindow(main, true);
  s.windows[kPaneStrip] = host.CreateViewerWindow(main, false);
  s.windows[kPaneToggleButton] = host.CreateButtonWindow(s.windows[kPaneStrip]);
  for (int i = 0; i < 4; ++i) {
    s.windows[kFirstToolbarButton + i] = host.CreateButtonWindow(s.windows[kToolbarStrip]);
  }
  s.windows[kPageNumberEdit] = host.CreateEditWindow(s.windows[kToolbarStrip]);
  for (int i = 0; i < 5; ++i) {
    s.windows[kLaterToolbarButton + i] = host.CreateButtonWindow(s.windows[kToolbarStrip]);
  }
  s.windows[kFocusWindow] = s.windows[kDocumentWindow];
}

TEST_F(ViewerContextTest, TearDownDestroysEveryWindowOnceChildrenFirst) {
  Create();
  MakeWindows(Session(), host_);
  Session().button_images[0].normal = host_.CreateOffscreenBitmap(11, 12);
  Session().button_images[0].pressed = host_.CreateOffscreenBitmap(11, 12);
  Session().button_images[11].normal = host_.CreateOffscreenBitmap(16, 16);
  host_.log.clear();
  Destroy();
  std::vector<std::string> destroys;
  for (const std::string& line : host_.log) {
    if (line.rfind("Destroy", 0) == 0) destroys.push_back(line);
  }
  const std::vector<std::string> expected = {
      "DestroyButtonWindow", "DestroyButtonWindow", "DestroyButtonWindow",
      "DestroyButtonWindow", "DestroyButtonWindow", "DestroyEditWindow",
      "DestroyButtonWindow", "DestroyButtonWindow", "DestroyButtonWindow",
      "DestroyButtonWindow", "DestroyWindow child",  "DestroyWindow document",
      "DestroyButtonWindow", "DestroyWindow child",  "DestroyTreeWindow",
      "DestroyWindow main",  "DestroyOffscreenBitmap", "DestroyOffscreenBitmap",
      "DestroyOffscreenBitmap"};
  EXPECT_EQ(destroys, expected);
  EXPECT_EQ(host_.LiveWindows(), 0);
  EXPECT_EQ(host_.LiveBitmaps(), 0);
}

TEST_F(ViewerContextTest, TearDownWithoutWindowsDestroysNothing) {
  Create();
  host_.log.clear();
  Destroy();
  EXPECT_TRUE(host_.LogLines("Destroy").empty());
}

TEST_F(ViewerContextTest, ExitThenTearDownDestroysNoWindowTwice) {
  Create();
  MakeWindows(Session(), host_);
  DestroyViewerWindows(Session());
  EXPECT_EQ(host_.LiveWindows(), 0);
  host_.log.clear();
  Destroy();
  EXPECT_TRUE(host_.LogLines("Destroy").empty());
}

// Documents are opaque to the session: stand-ins that the slots own by address only.
char document_storage[2];
int destroyed_documents = 0;

ViewerDocument* FakeDocument(int index) {
  return reinterpret_cast<ViewerDocument*>(&document_storage[index]);
}

void CountDestroyed(EngineContext&, ViewerDocument*) { ++destroyed_documents; }

TEST_F(ViewerContextTest, InstallDocumentMovesAndDestroysThePrevious) {
  Create();
  destroyed_documents = 0;
  int& destroyed = destroyed_documents;
  ViewerSession& s = Session();
  ViewerDocument* first = FakeDocument(0);
  s.pending_document.Reset(&Engine(), first, &CountDestroyed);
  InstallDocument(s.current_document, s.pending_document);
  EXPECT_EQ(s.current_document.Get(), first);
  EXPECT_EQ(s.pending_document.Get(), nullptr);
  // The same object in both: nothing happens.
  InstallDocument(s.current_document, s.current_document);
  EXPECT_EQ(s.current_document.Get(), first);
  EXPECT_EQ(destroyed, 0);
  s.pending_document.Reset(&Engine(), FakeDocument(1), &CountDestroyed);
  InstallDocument(s.current_document, s.pending_document);
  EXPECT_EQ(destroyed, 1);
  Destroy();
  EXPECT_EQ(destroyed, 2);
}

// The slots' objects are opaque to the session: stand-ins whose destruction is logged.
ScriptedHost* order_log = nullptr;
template <class T>
void LogFree(EngineContext&, T* object) {
  order_log->log.push_back(std::string("free ") + reinterpret_cast<const char*>(object));
}
template <class T>
T* Named(const char* name) {
  return reinterpret_cast<T*>(const_cast<char*>(name));
}

TEST_F(ViewerContextTest, TearDownOrder) {
  Create();
  order_log = &host_;
  ViewerSession& s = Session();
  s.windows[kMainWindow] = host_.CreateViewerWindow(nullptr, false);
  s.button_images[3].normal = host_.CreateOffscreenBitmap(4, 4);
  s.bookmark_root.Reset(&Engine(), Named<OutlineTreeItem>("bookmarks"), &LogFree);
  s.search_job.Reset(&Engine(), Named<TextSearchJob>("search job"), &LogFree);
  s.document_view.Reset(&Engine(), Named<DocumentView>("view"), &LogFree);
  s.pending_document.Reset(&Engine(), Named<ViewerDocument>("pending"), &LogFree);
  s.current_document.Reset(&Engine(), Named<ViewerDocument>("current"), &LogFree);
  host_.log.clear();
  Destroy();
  std::vector<std::string> order;
  for (const std::string& line : host_.log) {
    if (line.rfind("free", 0) == 0 || line.rfind("Destroy", 0) == 0) order.push_back(line);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"free bookmarks", "DestroyWindow main",
                                             "DestroyOffscreenBitmap", "free search job",
                                             "free view", "free pending", "free current"}));
}

TEST_F(ViewerContextTest, TearDownCancelsTheSessionTasks) {
  Create();
  bool unwound = false;
  TaskEvent never(Engine(), /*manual_reset=*/true);
  Session().outline_task = MakeTask<FunctionTask>(Engine(), [&](EngineContext&) {
    struct Mark {
      bool& flag;
      ~Mark() { flag = true; }
    } mark{unwound};
    never.Wait();
  });
  Session().outline_task.Start();
  // The task waits to run: the time-slice timer runs.
  EXPECT_EQ(host_.LiveTimers(), 1);
  host_.FireNextTimer();
  Destroy();
  EXPECT_TRUE(unwound);
  EXPECT_EQ(host_.LiveTimers(), 0);
}

TEST_F(ViewerContextTest, FailingHostStillGivesAWorkingContext) {
  host_.operations_throw = ErrorRecord{"x", 7, 0};
  Create();
  EXPECT_EQ(Engine().Accountant().Limits().cache_budget, 9'000'000u);
  EXPECT_EQ(Session().toolbar_height, 20);
  host_.operations_throw.reset();
}

}  // namespace
}  // namespace scryva::testing
