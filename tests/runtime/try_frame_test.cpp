#include "runtime/try_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/unwind_guard.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

class TryFrameTest : public ::testing::Test {
 protected:
  // A guard that records its name when it runs.
  auto Recorder(const std::string& name) {
    return UnwindAction([this, name] { ran.push_back(name); });
  }
  CleanupChain& Chain() { return ctx().CurrentTask().Chain(); }
  EngineContext& ctx() { return engine.Context(); }

  testing::TestEngine engine;
  std::vector<std::string> ran;
};

TEST_F(TryFrameTest, GuardInBodyRunsOnceOnThrowNewestFirst) {
  auto first = Recorder("first");
  auto second = Recorder("second");
  auto third = Recorder("third");
  auto error = TryRun(ctx(), [&] {
    first.Register(Chain());
    second.Register(Chain());
    third.Register(Chain());
    ThrowRuntimeError(ctx(), kMalformed);
  });
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->IsRuntime(kMalformed));
  EXPECT_EQ(ran, (std::vector<std::string>{"third", "second", "first"}));
  EXPECT_FALSE(first.IsLinked());
  EXPECT_TRUE(Chain().IsEmpty());
}

TEST_F(TryFrameTest, GuardLivingInTheUnwoundScopeRunsToo) {
  auto outer = Recorder("outer");
  auto error = TryRun(ctx(), [&] {
    outer.Register(Chain());
    auto local = Recorder("local");
    local.Register(Chain());
    auto unlinked = Recorder("unlinked");
    ThrowRuntimeError(ctx(), kMalformed);
  });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(ran, (std::vector<std::string>{"local", "outer"}));
}

TEST_F(TryFrameTest, UnregisteredGuardDoesNotRun) {
  auto kept = Recorder("kept");
  auto released = Recorder("released");
  auto error = TryRun(ctx(), [&] {
    kept.Register(Chain());
    released.Register(Chain());
    released.Unregister();
    released.Unregister();  // twice is harmless
    ThrowRuntimeError(ctx(), kOutOfRange);
  });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(ran, (std::vector<std::string>{"kept"}));
}

TEST_F(TryFrameTest, BodyThatCompletesRunsNoGuard) {
  auto guard = Recorder("guard");
  auto error = TryRun(ctx(), [&] {
    guard.Register(Chain());
    guard.Unregister();
  });
  EXPECT_FALSE(error.has_value());
  EXPECT_TRUE(ran.empty());
}

TEST_F(TryFrameTest, GuardRegisteredBeforeTheFrameIsNotRun) {
  auto outer = Recorder("outer");
  auto inner = Recorder("inner");
  auto outer_error = TryRun(ctx(), [&] {
    outer.Register(Chain());
    auto error = TryRun(ctx(), [&] {
      inner.Register(Chain());
      ThrowRuntimeError(ctx(), kMalformed);
    });
    EXPECT_TRUE(error.has_value());
    EXPECT_EQ(ran, (std::vector<std::string>{"inner"}));
    EXPECT_TRUE(outer.IsLinked());
    outer.Unregister();
  });
  EXPECT_FALSE(outer_error.has_value());
}

TEST_F(TryFrameTest, GuardBeforeFrameSurvivesEvenWhenTheNewestOlderGuardLeftTheChain) {
  // The frame remembers a registration order, not a guard, so an older guard that leaves the
  // chain inside the body cannot make the run overshoot into the guards before the frame.
  auto oldest = Recorder("oldest");
  auto older = Recorder("older");
  auto inner = Recorder("inner");
  oldest.Register(Chain());
  older.Register(Chain());
  auto error = TryRun(ctx(), [&] {
    older.Unregister();
    inner.Register(Chain());
    ThrowRuntimeError(ctx(), kMalformed);
  });
  EXPECT_TRUE(error.has_value());
  EXPECT_EQ(ran, (std::vector<std::string>{"inner"}));
  EXPECT_TRUE(oldest.IsLinked());
  oldest.Unregister();
}

TEST_F(TryFrameTest, UnregisteringFromTheMiddleKeepsNeighboursLinked) {
  auto a = Recorder("a");
  auto b = Recorder("b");
  auto c = Recorder("c");
  auto error = TryRun(ctx(), [&] {
    a.Register(Chain());
    b.Register(Chain());
    c.Register(Chain());
    b.Unregister();
    ThrowRuntimeError(ctx(), kMalformed);
  });
  EXPECT_TRUE(error.has_value());
  EXPECT_EQ(ran, (std::vector<std::string>{"c", "a"}));
}

TEST_F(TryFrameTest, RegisteringALinkedGuardAgainKeepsItsPlace) {
  auto a = Recorder("a");
  auto b = Recorder("b");
  auto error = TryRun(ctx(), [&] {
    a.Register(Chain());
    b.Register(Chain());
    a.Register(Chain());
    ThrowRuntimeError(ctx(), kMalformed);
  });
  EXPECT_TRUE(error.has_value());
  EXPECT_EQ(ran, (std::vector<std::string>{"b", "a"}));
}

TEST_F(TryFrameTest, PassingAnErrorOnDeliversTheSameRecord) {
  const ErrorRecord original{kViewerDomain, 3, 1};
  auto outer = TryRun(ctx(), [&] {
    auto inner = TryRun(ctx(), [&] { ThrowError(ctx(), original); });
    ASSERT_TRUE(inner.has_value());
    ThrowError(ctx(), *inner);
  });
  ASSERT_TRUE(outer.has_value());
  EXPECT_EQ(*outer, original);
  EXPECT_EQ(outer->flag, 1);
}

TEST_F(TryFrameTest, ErrorRaisedByAHandlerReplacesTheOneHandled) {
  auto outer = TryRun(ctx(), [&] {
    auto inner = TryRun(ctx(), [&] { ThrowRuntimeError(ctx(), kMalformed); });
    ASSERT_TRUE(inner.has_value());
    ThrowRuntimeError(ctx(), kUnsupported);
  });
  ASSERT_TRUE(outer.has_value());
  EXPECT_TRUE(outer->IsRuntime(kUnsupported));
}

TEST_F(TryFrameTest, GuardThatThrowsReplacesTheErrorAndTheRunGoesOn) {
  auto first = Recorder("first");
  auto thrower = UnwindAction([&] {
    ran.push_back("thrower");
    ThrowRuntimeError(ctx(), kUnsupported);
  });
  auto last = Recorder("last");
  auto error = TryRun(ctx(), [&] {
    first.Register(Chain());
    thrower.Register(Chain());
    last.Register(Chain());
    ThrowRuntimeError(ctx(), kMalformed);
  });
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->IsRuntime(kUnsupported));
  EXPECT_EQ(ran, (std::vector<std::string>{"last", "thrower", "first"}));
}

TEST_F(TryFrameTest, FramesNestAndUnwindToTheirOwnTask) {
  EXPECT_EQ(ctx().CurrentTask().InnermostFrame(), nullptr);
  TryRun(ctx(), [&] {
    TryFrame* outer = ctx().CurrentTask().InnermostFrame();
    ASSERT_NE(outer, nullptr);
    TryRun(ctx(), [&] { EXPECT_EQ(ctx().CurrentTask().InnermostFrame()->Previous(), outer); });
    EXPECT_EQ(ctx().CurrentTask().InnermostFrame(), outer);
  });
  EXPECT_EQ(ctx().CurrentTask().InnermostFrame(), nullptr);
}

TEST_F(TryFrameTest, StandardExceptionsBecomeRuntimeErrors) {
  auto out_of_memory = TryRun(ctx(), [] { throw std::bad_alloc(); });
  ASSERT_TRUE(out_of_memory.has_value());
  EXPECT_TRUE(out_of_memory->IsRuntime(kOutOfMemory));
  auto other = TryRun(ctx(), [] { throw std::logic_error("x"); });
  ASSERT_TRUE(other.has_value());
  EXPECT_TRUE(other->IsRuntime(kOutOfRange));
}

TEST(QuietErrorTest, OnlyCancelAndEndOfExchangeAreQuiet) {
  struct Case {
    ErrorRecord record;
    bool quiet;
  };
  const Case cases[] = {
      {RuntimeError(kCancelled), true},
      {ErrorRecord{kDataIoDomain, 0, 0}, true},
      {RuntimeError(kOutOfMemory), false},
      {RuntimeError(kMalformed), false},
      {ErrorRecord{kDataIoDomain, 1, 0}, false},
      {ErrorRecord{kViewerDomain, 3, 1}, false},
      {ErrorRecord{kTextExtractDomain, 0, 1}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsQuietError(c.record), c.quiet) << c.record.domain << " " << c.record.code;
  }
}

TEST(QuietErrorTest, DomainsCompareByContent) {
  std::string copy = kDataIoDomain;
  EXPECT_TRUE(IsQuietError(ErrorRecord{copy.c_str(), 0, 0}));
}

using UncaughtErrorDeathTest = TryFrameTest;

TEST_F(UncaughtErrorDeathTest, ErrorWithoutAFrameEndsTheProcessWithMinusOne) {
  EXPECT_EXIT(ThrowRuntimeError(ctx(), kMalformed), ::testing::ExitedWithCode(255), "");
}

TEST_F(UncaughtErrorDeathTest, ErrorPassedOnFromTheOutermostFrameEndsTheProcess) {
  EXPECT_EXIT(
      {
        auto error = TryRun(ctx(), [&] { ThrowRuntimeError(ctx(), kMalformed); });
        ThrowError(ctx(), *error);
      },
      ::testing::ExitedWithCode(255), "");
}

}  // namespace
}  // namespace scryva
