// The viewer's memory budget: the handheld's rule for its screen, the desktop's share of the
// machine within its bounds, never below the handheld's.

#include "app/memory_budget.h"

#include <gtest/gtest.h>

#include "platform/physical_memory.h"

namespace scryva::app {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;

TEST(MemoryBudgetTest, TheHandheldHasTenMegabytesAndThreeScreens) {
  EXPECT_EQ(HandheldMemoryBudget(240, 320), 10485760u + 3u * 240u * 320u * 4u);
  EXPECT_EQ(HandheldMemoryBudget(0, 0), 10485760u);
}

TEST(MemoryBudgetTest, TheDesktopTakesAnEighthOfTheMachineWithinItsBounds) {
  const struct {
    uint64_t physical;
    uint64_t width;
    uint64_t height;
    uint64_t budget;
  } cases[] = {
      {16 * kGiB, 800, 600, 1 * kGiB},         // capped
      {4 * kGiB, 800, 600, 512 * kMiB},        // an eighth
      {256 * kMiB, 800, 600, 64 * kMiB},       // the floor
      {0, 240, 320, 64 * kMiB},                // the machine cannot tell
      {1 * kGiB, 8192, 8192, HandheldMemoryBudget(8192, 8192)},  // the screens need more
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.physical);
    EXPECT_EQ(DesktopMemoryBudget(c.physical, c.width, c.height), c.budget);
  }
}

TEST(MemoryBudgetTest, ThisMachineTellsItsMemory) {
  EXPECT_GT(platform::PhysicalMemoryBytes(), 64 * kMiB);
}

}  // namespace
}  // namespace scryva::app
