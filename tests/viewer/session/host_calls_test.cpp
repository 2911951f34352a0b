#include "viewer/session/host_calls.h"

#include <gtest/gtest.h>

#include "runtime/try_frame.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"
#include "tests/viewer/support/viewer_fixture.h"
#include "viewer/host/drawing_target.h"

namespace scryva::testing {
namespace {

class HostCallsTest : public ViewerFixture {};

TEST_F(HostCallsTest, HostErrorReachesTheWorkerWithItsOwnDomainAndCode) {
  Create();
  HostWindow* main = host_.CreateViewerWindow(nullptr, false);
  host_.operations_throw = ErrorRecord{"x", 7, 0};
  host_.throw_prefix = "SetText";
  std::optional<ErrorRecord> error;
  OnWorker([&](EngineContext& ctx) {
    error = TryRun(ctx, [&] { HostCallSetWindowText(ctx, main, u"a"); });
  });
  ASSERT_TRUE(error.has_value());
  EXPECT_STREQ(error->domain, "x");
  EXPECT_EQ(error->code, 7);
  host_.DestroyWindow(main);
}

TEST_F(HostCallsTest, NullResultIsNoError) {
  Create();
  HostWindow* main = host_.CreateViewerWindow(nullptr, false);
  std::optional<ErrorRecord> error;
  TreeViewHelper* helper = reinterpret_cast<TreeViewHelper*>(1);
  HostTimer* timer = reinterpret_cast<HostTimer*>(1);
  OnWorker([&](EngineContext& ctx) {
    error = TryRun(ctx, [&] {
      helper = HostCallGetTreeHelper(ctx, main);
      host_.factories_fail = true;
      HostCallCreateTimer(ctx, host_, 5, nullptr, [](void*) {}, timer);
      host_.factories_fail = false;
    });
  });
  EXPECT_FALSE(error.has_value());
  EXPECT_EQ(helper, nullptr);
  EXPECT_EQ(timer, nullptr);
  host_.DestroyWindow(main);
}

TEST_F(HostCallsTest, OnTheMainTaskTheCallRunsAtOnceAndStillThrows) {
  Create();
  HostWindow* main = host_.CreateViewerWindow(nullptr, false);
  host_.operations_throw = ErrorRecord{"x", 7, 0};
  host_.throw_prefix = "GetRect";
  host_.log.clear();
  IntRect rect{1, 2, 3, 4};
  EXPECT_ENGINE_ERROR(Engine(), HostCallGetWindowRect(Engine(), main, rect), "x", 7);
  EXPECT_EQ(host_.log, std::vector<std::string>{"GetRect main"});
  EXPECT_EQ(rect, (IntRect{1, 2, 3, 4}));
  host_.operations_throw.reset();
  host_.DestroyWindow(main);
}

TEST_F(HostCallsTest, MissingWindowsAreSkipped) {
  Create();
  host_.log.clear();
  IntRect rect{1, 2, 3, 4};
  int32_t height = -1;
  int32_t width = -1;
  RunInEngine(Engine(), [&] {
    HostCallGetWindowRect(Engine(), nullptr, rect);
    HostCallSetWindowRect(Engine(), nullptr, rect);
    HostCallSetWindowText(Engine(), nullptr, u"x");
    HostCallGetScrollBarSizes(Engine(), nullptr, height, width);
    HostCallSetScrollBars(Engine(), nullptr, ScrollBarSettings{});
    HostCallClearTree(Engine(), nullptr);
    HostCallSetWindowFullScreen(Engine(), nullptr, nullptr, true);
    HostCallTreeItem(Engine(), nullptr, nullptr, nullptr, nullptr, kTreeItemInsert, true);
    EXPECT_EQ(HostCallGetTreeHelper(Engine(), nullptr), nullptr);
    // After the windows are gone, a repaint gets no target and draws nothing.
    EXPECT_EQ(HostCallAcquireDrawingTarget(Engine(), nullptr), nullptr);
  });
  EXPECT_TRUE(host_.log.empty());
  EXPECT_EQ(rect, (IntRect{1, 2, 3, 4}));
  EXPECT_EQ(height, -1);
}

TEST_F(HostCallsTest, TreeCallsReachTheHelper) {
  Create();
  HostWindow* main = host_.CreateViewerWindow(nullptr, false);
  HostWindow* tree = host_.CreateTreeWindow(main);
  host_.log.clear();
  OnWorker([&](EngineContext& ctx) {
    TreeViewHelper* helper = HostCallGetTreeHelper(ctx, tree);
    HostCallTreeItem(ctx, helper, nullptr, nullptr, nullptr, kTreeItemInsert, true);
    HostCallTreeItem(ctx, helper, nullptr, nullptr, nullptr, kTreeItemUpdate, false);
    HostCallClearTree(ctx, tree);
  });
  EXPECT_EQ(host_.LogLines("Tree"),
            (std::vector<std::string>{"TreeHelper tree", "Tree.InsertItem 1", "Tree.UpdateItem 0",
                                      "TreeHelper tree", "Tree.Clear"}));
  host_.DestroyTreeWindow(tree);
  host_.DestroyWindow(main);
}

}  // namespace
}  // namespace scryva::testing
