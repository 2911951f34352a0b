// Clip-only paths that follow a clip path join its clip level instead of nesting one more:
// what they clip is the same as nested clips would, and a run of a hundred thousand draws in
// one level.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/content/content_test_document.h"
#include "tests/content/render/page_renderer_run.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::Rgb;

struct ClipRun {
  std::optional<ErrorRecord> error;
  uint32_t levels = 0;
  uint32_t operators = 0;
  std::vector<Rgb> pixels;
  // The pixel under user point (x, y).
  Rgb User(int32_t x, int32_t y) const { return pixels[static_cast<size_t>((99 - y) * 100 + x)]; }
};

ClipRun Draw(EngineContext& ctx, const std::string& content) {
  ClipRun run;
  testing::RunInEngine(ctx, [&] {
    testing::PageSpec spec;
    spec.content = content;
    testing::ContentTestDocument document(ctx, spec);
    run.error = testing::RunPageRenderer(
        ctx, document, [&](PageRenderer& renderer, GroupPainter& painter) {
          run.levels = renderer.ClipLevelCount();
          run.operators = renderer.Position().operator_count;
          run.pixels = testing::PainterPixels(painter, 100, 100);
        });
  });
  return run;
}

bool IsRed(Rgb c) { return c.r >= 250 && c.g <= 5 && c.b <= 5; }

std::string Repeat(const std::string& text, int times) {
  std::string out;
  out.reserve(text.size() * static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

constexpr const char* kRedPage = "1 0 0 rg 0 0 100 100 re f";
// Two halves of the page cut along its diagonals: below x + y = 100, and above y = x.
constexpr const char* kLowerLeft = "0 0 m 100 0 l 0 100 l h W n ";
constexpr const char* kUpperLeft = "0 0 m 100 100 l 0 100 l h W n ";

struct Probe {
  int32_t x, y;
  bool red;
};

TEST(ClipFoldTest, FollowingClipPathsShareOneLevel) {
  struct Case {
    const char* name;
    std::string content;
    uint32_t levels;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"three rectangles", "0 0 80 80 re W n 20 20 80 80 re W n 10 10 50 50 re W n ", 1,
       {{30, 30, true}, {15, 30, false}, {65, 30, false}, {90, 90, false}}},
      {"marked content between them", "/A BMC 0 0 80 80 re W n EMC /B BMC 20 20 80 80 re W n ",
       1, {{30, 30, true}, {15, 30, false}, {85, 50, false}}},
      {"two triangles: their masks multiply", std::string(kLowerLeft) + kUpperLeft, 1,
       {{10, 50, true}, {50, 10, false}, {10, 95, false}}},
      {"a rectangle and a triangle", std::string("0 0 50 100 re W n ") + kLowerLeft, 1,
       {{10, 50, true}, {60, 10, false}, {40, 70, false}}},
      {"an invisible path: nothing shows", "200 200 10 10 re W n 0 0 50 50 re W n ", 1,
       {{10, 10, false}}},
      {"a fill between two clips ends the look-ahead",
       "0 0 80 80 re W n 0 g 0 0 1 1 re f 20 20 80 80 re W n ", 2,
       {{30, 30, true}, {15, 30, false}}},
      {"the same path a thousand times", Repeat(kLowerLeft, 1000), 1,
       {{10, 10, true}, {90, 90, false}}},
  };
  testing::TestEngine engine;
  for (const Case& c : cases) {
    const ClipRun run = Draw(engine.Context(), c.content + kRedPage);
    ASSERT_FALSE(run.error) << c.name;
    EXPECT_EQ(run.levels, c.levels) << c.name;
    for (const Probe& p : c.probes) {
      EXPECT_EQ(IsRed(run.User(p.x, p.y)), p.red) << c.name << " at " << p.x << " " << p.y;
    }
  }
}

// Past the points the list stores, paths are re-read into one sink, each replacing the last:
// a folded path must keep its own points.
TEST(ClipFoldTest, ReReadPathsKeepTheirPoints) {
  const std::string points = "0 0 m " + Repeat("1 1 l ", 40'001) + "S ";
  testing::TestEngine engine;
  const ClipRun run = Draw(engine.Context(), points + kLowerLeft + kUpperLeft + kRedPage);
  ASSERT_FALSE(run.error) << run.error->code;
  EXPECT_EQ(run.levels, 1u);
  EXPECT_TRUE(IsRed(run.User(10, 50)));
  EXPECT_FALSE(IsRed(run.User(10, 95)));
  EXPECT_FALSE(IsRed(run.User(50, 10)));
}

// Past the stored points, a run of one clip path is recorded at one position and folded
// once; a different path inside the run, or the run's path again after it, still clips.
TEST(ClipFoldTest, RepeatedReReadPathsFoldAsTheirOwn) {
  const std::string points = "0 0 m " + Repeat("1 1 l ", 40'001) + "S ";
  struct Case {
    const char* name;
    std::string clips;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"a run with a narrower path inside",
       Repeat("0 0 80 80 re W n ", 50) + "20 20 80 80 re W n " + Repeat("0 0 80 80 re W n ", 50),
       {{30, 30, true}, {15, 30, false}, {90, 90, false}}},
      {"two paths in turn", Repeat(std::string(kLowerLeft) + kUpperLeft, 20),
       {{10, 50, true}, {50, 10, false}, {10, 95, false}}},
      {"a run across marked content", Repeat("/A BMC 10 10 50 50 re W n EMC ", 30),
       {{30, 30, true}, {5, 30, false}, {70, 70, false}}},
  };
  testing::TestEngine engine;
  for (const Case& c : cases) {
    const ClipRun run = Draw(engine.Context(), points + c.clips + kRedPage);
    ASSERT_FALSE(run.error) << c.name;
    EXPECT_EQ(run.levels, 1u) << c.name;
    for (const Probe& p : c.probes) {
      EXPECT_EQ(IsRed(run.User(p.x, p.y)), p.red) << c.name << " at " << p.x << " " << p.y;
    }
  }
}

// A run of one clip path recorded as one record draws what the same paths parsed one by one
// draw (each spaced unlike the one before it, so that none repeats byte for byte), in as
// many clip levels, with every operator numbered: the look-ahead folds the run in one step.
TEST(ClipFoldTest, ClipPathRunsDrawAsTheirPathsParsed) {
  const std::string points = "0 0 m " + Repeat("1 1 l ", 40'001) + "S ";
  struct Case {
    const char* name;
    std::string path;
    std::string before;
    uint32_t levels;
  };
  const Case cases[] = {
      {"a rectangle", "0 0 50 50 re W n ", "", 1},
      {"a triangle (a mask)", "0 0 m 100 0 l 0 100 l h W n ", "", 1},
      {"after another clip", "0 0 50 50 re W n ", "10 10 80 80 re W n ", 1},
      {"outside the page", "200 200 5 5 re W n ", "", 1},
      {"paths of one point", "0 0 m W n ", "", 1},
      {"paths of no point", "W n ", "0 0 1 1 re f ", 0},
      {"by position", "0 0 m 100 0 l 0 100 l h W* n ", points, 1},
      {"in a saved state", "0 0 50 50 re W n ", "q ", 1},
  };
  testing::TestEngine engine;
  for (const Case& c : cases) {
    const std::string respaced = std::string(c.path).insert(c.path.find(' '), " ");
    std::string parsed = c.before;
    for (int i = 0; i < 2'000; ++i) parsed += i % 2 == 0 ? c.path : respaced;
    const std::string tail = std::string(c.before == "q " ? "Q " : "") + kRedPage;
    const ClipRun expected = Draw(engine.Context(), parsed + tail);
    const ClipRun run = Draw(engine.Context(), c.before + Repeat(c.path, 2'000) + tail);
    ASSERT_FALSE(run.error || expected.error) << c.name;
    EXPECT_EQ(run.levels, c.levels) << c.name;
    EXPECT_EQ(run.levels, expected.levels) << c.name;
    EXPECT_EQ(run.operators, expected.operators) << c.name;
    EXPECT_TRUE(run.pixels == expected.pixels) << c.name;
  }
}

// Bad input: a hundred thousand clip paths in a row draw in one level, without deep replay.
TEST(ClipFoldTest, HundredThousandClipPathsDrawInOneLevel) {
  testing::TestEngine engine;
  const ClipRun run =
      Draw(engine.Context(), Repeat("0 0 50 50 re W n ", 100'000) + Repeat("W n ", 1000) + kRedPage);
  ASSERT_FALSE(run.error) << run.error->code;
  EXPECT_EQ(run.levels, 1u);
  EXPECT_TRUE(IsRed(run.User(25, 25)));
  EXPECT_FALSE(IsRed(run.User(75, 75)));
}

}  // namespace
}  // namespace scryva
