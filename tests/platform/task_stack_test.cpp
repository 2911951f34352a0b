#include "platform/task_stack.h"

#include <gtest/gtest.h>

#include <cstring>

namespace scryva::platform {
namespace {

TEST(TaskStackTest, MapsWholePagesThatCanAllBeWritten) {
  const size_t page = PageSize();
  TaskStack stack = TaskStack::Map(page + 1);
  ASSERT_TRUE(stack.IsMapped());
  EXPECT_EQ(stack.Size(), 2 * page);
  EXPECT_EQ(stack.High() - stack.Low(), static_cast<std::ptrdiff_t>(2 * page));
  std::memset(stack.Low(), 0xA5, stack.Size());
  EXPECT_EQ(stack.Low()[0], std::byte{0xA5});
  EXPECT_EQ(stack.High()[-1], std::byte{0xA5});

  TaskStack moved = std::move(stack);
  EXPECT_FALSE(stack.IsMapped());
  EXPECT_TRUE(moved.IsMapped());
  moved.Release();
  EXPECT_FALSE(moved.IsMapped());
  moved.Release();  // twice is harmless
}

TEST(TaskStackTest, ZeroBytesMapNothing) { EXPECT_FALSE(TaskStack::Map(0).IsMapped()); }

TEST(TaskStackDeathTest, RunningPastTheEndFaultsOnTheGuardPage) {
  EXPECT_DEATH(
      {
        TaskStack stack = TaskStack::Map(PageSize());
        volatile std::byte* below = stack.Low() - 1;
        *below = std::byte{1};
      },
      "");
}

TEST(TaskStackTest, ThreadStackBoundsHoldTheCurrentPosition) {
  StackBounds bounds = CurrentThreadStackBounds();
  ASSERT_TRUE(bounds.IsKnown());
  const std::byte* here = CurrentStackPosition();
  EXPECT_GT(here, bounds.low);
  EXPECT_LT(here, bounds.high);
}

}  // namespace
}  // namespace scryva::platform
