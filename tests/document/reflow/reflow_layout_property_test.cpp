// Random element streams laid out, paginated and finished: every promise of the layout (see
// layout_stream.h) holds for each of them.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/document/reflow/layout_stream.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

TEST(ReflowLayoutPropertyTest, RandomStreamsKeepTheLayoutsPromises) {
  testing::TestEngine engine;
  std::mt19937 random(55);
  for (int round = 0; round < 1000; ++round) {
    std::vector<uint8_t> choices(64 + random() % 1500);
    for (uint8_t& c : choices) c = static_cast<uint8_t>(random());
    SCOPED_TRACE("round " + std::to_string(round));
    testing::RunInEngine(engine.Context(), [&] {
      testing::ChoiceReader reader(choices.data(), choices.size());
      testing::LayoutStream stream(engine.Context(), reader);
      EXPECT_EQ(stream.Run(), "");
    });
  }
}

}  // namespace
}  // namespace scryva
