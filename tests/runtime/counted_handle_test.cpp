#include "runtime/counted_handle.h"

#include <gtest/gtest.h>

#include "runtime/step_budget.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

class Body final : public CountedObject {
 public:
  explicit Body(int* deletions) : deletions_(deletions) {}
  ~Body() override { ++*deletions_; }

 private:
  int* deletions_;
};

class CountedHandleTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  CountedHandle<Body> Make() {
    CountedHandle<Body> handle;
    EXPECT_NO_ENGINE_ERROR(ctx(), handle = MakeCounted<Body>(ctx(), &deletions));
    return handle;
  }
  testing::TestEngine engine;
  int deletions = 0;
};

TEST_F(CountedHandleTest, SelfAssignmentKeepsTheBodyWithItsCount) {
  CountedHandle<Body> handle = Make();
  CountedHandle<Body>& alias = handle;
  handle = alias;
  EXPECT_EQ(handle->ReferenceCount(), 1);
  EXPECT_EQ(deletions, 0);
  CountedHandle<Body> other = handle;
  handle = other;  // another handle on the same body
  EXPECT_EQ(handle->ReferenceCount(), 2);
  EXPECT_EQ(deletions, 0);
}

TEST_F(CountedHandleTest, SharedBodyIsDeletedWithTheLastHandle) {
  const uint64_t before = ctx().Accountant().BytesInUse();
  CountedHandle<Body> first = Make();
  CountedHandle<Body> second = first;
  first.Release();
  EXPECT_FALSE(first);
  EXPECT_EQ(deletions, 0);
  second.Release();
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(ctx().Accountant().BytesInUse(), before);
}

TEST_F(CountedHandleTest, ReleasingAnEmptyHandleDoesNothing) {
  CountedHandle<Body> empty;
  empty.Release();
  EXPECT_FALSE(empty);
}

TEST_F(CountedHandleTest, ResetTakesTheNewBodyBeforeDroppingTheOld) {
  CountedHandle<Body> a = Make();
  CountedHandle<Body> b = Make();
  a.Reset(&ctx(), b.Get());
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(b->ReferenceCount(), 2);
  CountedHandle<Body> moved = std::move(a);
  EXPECT_FALSE(a);
  EXPECT_EQ(b->ReferenceCount(), 2);
}

TEST_F(CountedHandleTest, ErrorUnwindingPastAHandleDropsItsReference) {
  CountedHandle<Body> kept = Make();
  auto error = testing::CaptureError(ctx(), [&] {
    CountedHandle<Body> copy = kept;
    EXPECT_EQ(kept->ReferenceCount(), 2);
    ThrowRuntimeError(ctx(), kMalformed);
  });
  EXPECT_TRUE(error.has_value());
  EXPECT_EQ(kept->ReferenceCount(), 1);
}

TEST(StepBudgetTest, BudgetOfThreeAllowsTwoSteps) {
  testing::TestEngine engine;
  StepBudget budget(engine.Context(), 3);
  EXPECT_NO_ENGINE_ERROR(engine.Context(), budget.Consume(); budget.Consume());
  EXPECT_RUNTIME_ERROR(engine.Context(), budget.Consume(), kMalformed);
}

}  // namespace
}  // namespace scryva
