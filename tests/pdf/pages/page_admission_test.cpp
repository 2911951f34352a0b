#include "pdf/pages/page_admission.h"

#include <gtest/gtest.h>

#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

struct CountingListener : PageAdmissionListener {
  CountingListener() {
    function = [](PageAdmissionListener* self) { ++static_cast<CountingListener*>(self)->calls; };
  }
  int calls = 0;
};

TEST(PageAdmissionTest, AdmittingAPageMovesItFromPendingToAdmittedAndTellsEveryListener) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    PageAdmission table(ctx);
    table.admitted.Insert(0, 1);
    table.pending.Insert(2, 6);
    CountingListener first;
    CountingListener second;
    table.AddListener(first);
    table.AddListener(second);
    AdmitPage(table, 4);
    EXPECT_TRUE(table.admitted.Contains(4));
    EXPECT_TRUE(table.admitted.Contains(0));
    EXPECT_FALSE(table.admitted.Contains(3));
    EXPECT_FALSE(table.pending.Contains(4));
    EXPECT_TRUE(table.pending.Contains(3));
    EXPECT_TRUE(table.pending.Contains(5));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    AdmitPages(table, RangeSet(ctx, 0, 100));
    EXPECT_TRUE(table.pending.IsEmpty());
    EXPECT_EQ(table.admitted.RangeCount(), 1u);
    EXPECT_EQ(first.calls, 2);
    EXPECT_RUNTIME_ERROR(ctx, AdmitPage(table, -1), kOutOfRange);
  });
}

}  // namespace
}  // namespace scryva
