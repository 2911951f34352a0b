// Selection capture: a text range back to the outline of its part on a page.

#include <gtest/gtest.h>

#include "document/selection/selection_consumer.h"
#include "tests/document/selection/selection_fixture.h"

namespace scryva {
namespace {

using testing::PartPoints;
using testing::QuadBoxes;
using testing::RunInEngine;
using testing::SelectionDocument;

// Helvetica 20 on three lines from x 72: "Hello world" (to 170.9), "Second line", "Third".
constexpr char kThreeLines[] =
    "BT /F1 20 Tf 72 700 Td (Hello world) Tj 0 -30 Td (Second line) Tj 0 -30 Td (Third) Tj ET";

// Packed points keep 1/128 unit.
constexpr double kTolerance = 0.02;

TextRange RangeOf(const testing::CapturedChar& first, const testing::CapturedChar& last) {
  TextRange range{first.at, last.at};
  range.end.at.flag = true;
  return range;
}

class SelectionCaptureTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  ::scryva::testing::TestEngine engine;
};

TEST_F(SelectionCaptureTest, MidWordToMidNextLineGivesEdgesAndAQuadPerOperation) {
  RunInEngine(ctx(), [&] {
    SelectionDocument doc(ctx(), {{kThreeLines}});
    const auto chars = doc.Chars(0);
    // From the "o" of "Hello" to the "c" of "Second".
    const TextRange range = RangeOf(chars[4], chars[13]);
    ASSERT_EQ(doc.Text(range), "o worldSec");
    const AccountedPtr<SelectionPath> path = doc.Capture(0, range);
    EXPECT_EQ(PartPoints(path->start_begin, path->start_end), 2u);
    EXPECT_EQ(PartPoints(path->end_begin, path->end_end), 2u);
    EXPECT_TRUE(path->start_end == path->quads_begin);
    EXPECT_TRUE(path->quads_end == path->end_begin);
    const auto quads = QuadBoxes(*path);
    ASSERT_EQ(quads.size(), 2u);
    // The first runs from the "o" to the operation's end, the second from the line's start to
    // where the ink of "c" stops.
    EXPECT_NEAR(quads[0].x0, 106.44, kTolerance);
    EXPECT_NEAR(quads[0].x1, 170.9, kTolerance);
    EXPECT_NEAR(quads[1].x0, 72, kTolerance);
    EXPECT_NEAR(quads[1].x1, 106.46, kTolerance);
    EXPECT_LT(quads[0].y0, 700);
    EXPECT_GT(quads[0].y1, 714);
    EXPECT_LT(quads[1].y1, quads[0].y1 - 29);
    // The edges stand at the ends, from the ascent down to the descent.
    const FixedPoint start_top = UnpackPathPoint(*path->start_begin);
    EXPECT_NEAR(start_top.x / 65536.0, 106.44, kTolerance);
    EXPECT_NEAR(start_top.y / 65536.0, quads[0].y1, kTolerance);
    const FixedPoint end_top = UnpackPathPoint(*path->end_begin);
    EXPECT_NEAR(end_top.x / 65536.0, 106.46, kTolerance);
    EXPECT_GT(path->start_direction.x, 0);
    EXPECT_EQ(path->start_direction.y, 0);
  });
}

TEST_F(SelectionCaptureTest, EdgesOnlyOnTheRangesFirstAndLastPage) {
  RunInEngine(ctx(), [&] {
    SelectionDocument doc(ctx(), {{kThreeLines}, {kThreeLines}, {kThreeLines}});
    const auto first = doc.Chars(0);
    const auto last = doc.Chars(2);
    const TextRange range = RangeOf(first[4], last[2]);
    const struct {
      int32_t page;
      size_t start_points, quads, end_points;
    } cases[] = {{0, 2, 3, 0}, {1, 0, 3, 0}, {2, 0, 1, 2}, {3, 0, 0, 0}, {-1, 0, 0, 0}};
    for (const auto& c : cases) {
      const AccountedPtr<SelectionPath> path = doc.Capture(c.page, range);
      EXPECT_EQ(PartPoints(path->start_begin, path->start_end), c.start_points) << c.page;
      EXPECT_EQ(QuadBoxes(*path).size(), c.quads) << c.page;
      EXPECT_EQ(PartPoints(path->end_begin, path->end_end), c.end_points) << c.page;
    }
  });
}

// Counts the glyphs that the capture is asked about, per operation.
class GlyphSpy final : public SelectionConsumer {
 public:
  using SelectionConsumer::SelectionConsumer;
  bool BeginGlyph(bool last, bool first) override {
    ++glyphs[CurrentPosition().OperatorIndex()];
    return SelectionConsumer::BeginGlyph(last, first);
  }
  std::map<uint32_t, int> glyphs;
};

TEST_F(SelectionCaptureTest, AnOperationInsideTheRangeIsOneQuadWithoutAGlyphWalk) {
  RunInEngine(ctx(), [&] {
    SelectionDocument doc(ctx(), {{kThreeLines}});
    const auto chars = doc.Chars(0);
    const TextRange range = RangeOf(chars[4], chars[24]);
    SelectionPath path(ctx());
    ArenaCheckpoint checkpoint(doc.Page().CaptureArena());
    DisplayList& content = doc.Source().LookupPageCache(0);
    GlyphSpy spy(doc.Page(), &content.Scope(), 0, range, path, nullptr);
    RunContentForTextExtract(spy, content);
    spy.FinishSelectionPath();
    const uint32_t second = chars[11].at.OperatorIndex();
    EXPECT_EQ(spy.glyphs.count(second), 0u);
    EXPECT_GT(spy.glyphs[chars[0].at.OperatorIndex()], 0);
    const auto quads = QuadBoxes(path);
    ASSERT_EQ(quads.size(), 3u);
    // The same stretch as a glyph walk gives it, when the range ends with the line.
    const auto walked = QuadBoxes(*doc.Capture(0, RangeOf(chars[11], chars[21])));
    ASSERT_EQ(walked.size(), 1u);
    EXPECT_NEAR(quads[1].x0, 72, kTolerance);
    EXPECT_NEAR(quads[1].x1, walked[0].x1, kTolerance);
    EXPECT_NEAR(quads[1].y0, walked[0].y0, kTolerance);
  });
}

TEST_F(SelectionCaptureTest, AHalfSelectedLigatureIsCoveredByItsCharactersFractions) {
  // "a" in F2 is one glyph of three characters "ffi"; "b" x 72..83.12, "a" 83.12..94.24.
  const struct {
    int first_char;
    int last_char;
    double x0;
    double x1;
  } cases[] = {
      {0, 1, 72, 83.12 + 11.12 / 3},          // b and the first f
      {0, 2, 72, 83.12 + 11.12 * 2 / 3},      // b and ff
      {2, 3, 83.12 + 11.12 / 3, 94.24},       // the second f and i
      {2, 4, 83.12 + 11.12 / 3, 105.36},      // from the second f to the last b
  };
  RunInEngine(ctx(), [&] {
    SelectionDocument doc(ctx(), {{"BT /F2 20 Tf 72 700 Td (bab) Tj ET"}});
    const auto chars = doc.Chars(0);
    ASSERT_EQ(chars.size(), 5u);
    for (const auto& c : cases) {
      const AccountedPtr<SelectionPath> path =
          doc.Capture(0, RangeOf(chars[c.first_char], chars[c.last_char]));
      const auto quads = QuadBoxes(*path);
      ASSERT_EQ(quads.size(), 1u) << c.first_char << "-" << c.last_char;
      EXPECT_NEAR(quads[0].x0, c.x0, kTolerance) << c.first_char << "-" << c.last_char;
      EXPECT_NEAR(quads[0].x1, c.x1, kTolerance) << c.first_char << "-" << c.last_char;
    }
  });
}

TEST_F(SelectionCaptureTest, DuplicateAndUnicodelessRunsAreNotOutlined) {
  RunInEngine(ctx(), [&] {
    SelectionDocument doc(ctx(), {{"BT /F1 20 Tf 72 700 Td (Bold) Tj ET "
                                   "BT /F1 20 Tf 72 700 Td (Bold) Tj ET "
                                   "BT /F3 20 Tf 72 600 Td <00410042> Tj ET "
                                   "BT /F1 20 Tf 72 500 Td (End) Tj ET"}});
    const auto chars = doc.Chars(0);
    ASSERT_EQ(chars.size(), 7u);
    const auto quads = QuadBoxes(*doc.Capture(0, RangeOf(chars[0], chars[6])));
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_GT(quads[0].y0, 690);
    EXPECT_LT(quads[1].y1, 520);
  });
}

TEST_F(SelectionCaptureTest, APositionListMovingAShowMovesItsOutline) {
  RunInEngine(ctx(), [&] {
    SelectionDocument doc(ctx(), {{kThreeLines}});
    const auto chars = doc.Chars(0);
    const TextRange range = RangeOf(chars[0], chars[10]);
    const auto plain = QuadBoxes(*doc.Capture(0, range));
    ASSERT_EQ(plain.size(), 1u);
    // The first operation's glyphs: the first four stay, the rest move down by 100.
    const ContentPosition low = chars[0].at.at;
    ContentPosition high = low;
    high.first_counter = 0xFFFFFFFF;
    const SegmentMove moves[] = {{kIdentityMatrix, 0, 0, 4},
                                 {kIdentityMatrix, 0, -100 << 16, 7}};
    ChunkedSequence<ContentRange> positions(ctx(), 4);
    positions.PushBack({low, high, kIdentityMatrix, moves, 2});
    const auto moved = QuadBoxes(*doc.Capture(0, range, &positions));
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_NEAR(moved[0].x0, 72, kTolerance);
    EXPECT_NEAR(moved[0].y0, plain[0].y0, kTolerance);
    EXPECT_NEAR(moved[1].x0, 106.44, kTolerance);
    EXPECT_NEAR(moved[1].x1, plain[0].x1, kTolerance);
    EXPECT_NEAR(moved[1].y0, plain[0].y0 - 100, kTolerance);
    // Range location sees the glyphs where the list put them.
    SelectionRequest request;
    request.first_rect = {100 << 16, 600 << 16, 200 << 16, 610 << 16};
    request.first_positions = &positions;
    const std::optional<TextRange> found = doc.Locate(request, 0);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(doc.Text(*found), "o world");

    // A layout's column runs past the page: a show that its range's matrix moves below the
    // page is outlined and found there, as the page's own text, not dropped as off the page.
    ChunkedSequence<ContentRange> below(ctx(), 4);
    below.PushBack({low, high, {kFixedOne, 0, 0, kFixedOne, 0, -1000 << 16}});
    const auto sunk = QuadBoxes(*doc.Capture(0, range, &below));
    ASSERT_EQ(sunk.size(), 1u);
    EXPECT_NEAR(sunk[0].y0, plain[0].y0 - 1000, kTolerance);
    EXPECT_NEAR(sunk[0].x1, plain[0].x1, kTolerance);
    const auto fixed = [](double v) { return static_cast<Fixed>(v * 65536); };
    request.first_rect = {0, fixed(plain[0].y0 - 1000), 600 << 16, fixed(plain[0].y1 - 1000)};
    request.first_positions = &below;
    const std::optional<TextRange> whole = doc.Locate(request, 0);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(doc.Text(*whole), doc.Text(range));
  });
}

TEST_F(SelectionCaptureTest, ARangeOutsideThePageOrTheDocumentGivesAnEmptyPath) {
  RunInEngine(ctx(), [&] {
    SelectionDocument doc(ctx(), {{kThreeLines}});
    const auto chars = doc.Chars(0);
    TextRange caret{chars[3].at, chars[3].at};
    TextRange inverted = RangeOf(chars[9], chars[2]);
    TextRange elsewhere = RangeOf(chars[0], chars[2]);
    elsewhere.start.at.run = 7;
    elsewhere.end.at.run = 9;
    for (const TextRange& range : {caret, inverted, elsewhere}) {
      const AccountedPtr<SelectionPath> path = doc.Capture(0, range);
      EXPECT_FALSE(path->HasQuads());
    }
  });
}

}  // namespace
}  // namespace scryva
