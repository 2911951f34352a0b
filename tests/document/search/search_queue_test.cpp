// The character queue and its matcher against a brute-force matcher over random streams, and
// the work a long pattern costs.

#include "document/search/search_queue.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/drive_loops.h"
#include "runtime/task_scheduler.h"
#include "tests/document/search/search_stream_model.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

class SearchQueueTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine_.Context(); }
  testing::TestEngine engine_;
};

std::string Describe(const testing::SearchStream& stream) {
  std::string text = "pattern ";
  for (char16_t c : stream.pattern) text += c < 0x80 ? static_cast<char>(c) : '?';
  text += stream.whole_word ? " (whole word)" : "";
  for (const testing::StreamPage& page : stream.pages) {
    text += "\npage:";
    for (const testing::StreamRun& run : page.runs) {
      text += run.starts_line ? " /" : run.word_break ? " _" : " |";
      if (run.boundary_before) text += "#";
      for (uint32_t c : run.chars) text += c >= 0x20 && c < 0x80 ? static_cast<char>(c) : '?';
      if (run.ends_show) text += "$";
    }
  }
  return text;
}

TEST_F(SearchQueueTest, RandomStreamsMatchABruteForceMatcher) {
  std::mt19937 random(51);
  int compared = 0;
  int with_matches = 0;
  int carried = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    std::vector<uint8_t> bytes(8 + random() % 90);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    const testing::SearchStream stream = testing::DecodeSearchStream(bytes.data(), bytes.size());
    testing::RunInEngine(ctx(), [&] {
      Arena& arena = ctx().CurrentTask().TransientArena();
      ArenaCheckpoint checkpoint(arena);
      const SearchPattern pattern =
          BuildSearchPattern(arena, stream.pattern, false, stream.whole_word, stream.wildcard);
      if (pattern.IsEmpty()) return;
      const testing::StreamOutcome engine =
          testing::RunStreamThroughQueue(ctx(), arena, stream, pattern);
      const testing::StreamOutcome model = testing::RunStreamModel(ctx(), arena, stream, pattern);
      ++compared;
      with_matches += !model.matches.empty();
      for (bool pending : model.pending) carried += pending;
      ASSERT_EQ(engine.matches.size(), model.matches.size()) << Describe(stream);
      for (size_t i = 0; i < model.matches.size(); ++i) {
        EXPECT_FALSE(SixPartKeyLess(engine.matches[i].first, model.matches[i].first) ||
                     SixPartKeyGreater(engine.matches[i].first, model.matches[i].first) ||
                     SixPartKeyLess(engine.matches[i].second, model.matches[i].second) ||
                     SixPartKeyGreater(engine.matches[i].second, model.matches[i].second))
            << "match " << i << " of " << Describe(stream);
      }
      EXPECT_EQ(engine.pending, model.pending) << Describe(stream);
    });
    if (HasFailure()) break;
  }
  // The streams really exercise the matcher and the carry over page breaks.
  EXPECT_GT(compared, 3000);
  EXPECT_GT(with_matches, 600);
  EXPECT_GT(carried, 100);
}

// A long pattern over a page of one letter compares the whole pattern at every character: the
// work is charged, and the search gives the other tasks their turns.
TEST_F(SearchQueueTest, ALongPatternOverRepetitiveTextYields) {
  int matches = 0;
  bool done = false;
  TaskHandle search = testing::StartFunctionTask(ctx(), [&](EngineContext& c) {
    Arena& arena = c.CurrentTask().TransientArena();
    const SearchPattern pattern =
        BuildSearchPattern(arena, std::u16string(1000, u'a'), false, false, 0);
    testing::RecordingMatchSink sink;
    SearchQueue queue(c, arena, pattern, sink);
    for (uint32_t i = 0; i < 3000; ++i) {
      queue.QueueChar('a', testing::StreamPosition(0, 0, i), false);
    }
    queue.Flush();
    matches = static_cast<int>(sink.matches.size());
    done = true;
  });
  int turns = 0;
  RunTasksUntil(ctx(), [&] {
    ++turns;
    return done;
  });
  EXPECT_TRUE(done);
  EXPECT_EQ(matches, 2001);
  // Two million comparisons: the budget of a turn runs out at least once.
  EXPECT_GT(turns, 2);
}

}  // namespace
}  // namespace scryva
