#include "runtime/time_slice_meter.h"

#include <gtest/gtest.h>

#include "runtime/engine_error.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

TEST(TimeSliceMeterTest, AddsTheTicksOfEachSliceAndFlagsItsOwner) {
  testing::TestEngine engine;
  uint64_t load_time = 5;
  bool timing = false;
  {
    TimeSliceMeter meter(engine.Context(), &load_time, &timing);
    meter.Start();
    EXPECT_TRUE(timing);
    engine.clock.Advance(100);
    meter.Start();  // already running: the start stays
    engine.clock.Advance(20);
    meter.End();
    EXPECT_EQ(load_time, 125u);
    engine.clock.Advance(1000);  // not running: not counted
    meter.Start();
    engine.clock.Advance(3);
  }
  EXPECT_EQ(load_time, 128u);
}

TEST(TimeSliceMeterTest, EndsItsSliceWhenAnErrorUnwindsItAndDoesNothingWithoutATotal) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  uint64_t load_time = 0;
  auto error = testing::CaptureError(ctx, [&] {
    TimeSliceMeter meter(ctx, &load_time, nullptr);
    meter.Start();
    engine.clock.Advance(7);
    ThrowRuntimeError(ctx, kMalformed);
  });
  EXPECT_TRUE(error.has_value());
  EXPECT_EQ(load_time, 7u);

  bool timing = false;
  TimeSliceMeter disabled(ctx, nullptr, &timing);
  disabled.Start();
  EXPECT_FALSE(disabled.IsRunning());
  EXPECT_FALSE(timing);
}

}  // namespace
}  // namespace scryva
