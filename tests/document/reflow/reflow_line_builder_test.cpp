// The line builder over recording elements: where each element lands, how deep the column goes,
// and the break rules that decide where lines end.

#include "document/reflow/reflow_line_builder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "document/reflow/reflow_placement.h"
#include "runtime/arena.h"
#include "tests/document/reflow/layout_doubles.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::ElementSpec;
using testing::Fx;
using testing::Glyph;
using testing::RecordingElement;
using testing::RecordingFigure;
using testing::Space;
using testing::StartPiece;

// An element of the stream, or a block figure with its box.
struct Item {
  Item(const ElementSpec& element) : spec(element) {}  // NOLINT: a table of elements reads best
  Item(const FixedRect& figure_box) : figure(true), box(figure_box) {}

  ElementSpec spec;
  bool figure = false;
  FixedRect box;
};
Item Figure(double w, double h) { return FixedRect{0, 0, Fx(w), Fx(h)}; }

// Where an element lands, or a figure's lower left corner and scale.
struct Landing {
  double x = 0;
  double y = 0;
  double scale = 1;
};

ElementSpec With(ElementSpec s, void (*change)(ElementSpec&)) {
  change(s);
  return s;
}

struct BuilderCase {
  const char* name;
  double reflow_width;
  double reflow_height;
  std::vector<Item> items;
  std::vector<Landing> landings;
  // After Finish.
  double depth;
};

class ReflowLineBuilderTest : public ::testing::Test {
 protected:
  testing::TestEngine engine;
};

TEST_F(ReflowLineBuilderTest, PlacesElementsByTheBreakRules) {
  // Reflow width 110: lines of 100 from x = 5. Glyphs reach 8 above and 2 below their baseline.
  const ElementSpec close_paren = With(Glyph(10), [](ElementSpec& s) { s.may_break_before = false; });
  const ElementSpec ideograph = With(Glyph(30), [](ElementSpec& s) {
    s.cjk = true;
    s.break_after = true;
  });
  const ElementSpec ideographic_comma = With(Glyph(15), [](ElementSpec& s) {
    s.cjk = true;
    s.break_after = true;
    s.may_break_before = false;
  });
  const ElementSpec cjk_wide = With(Glyph(60), [](ElementSpec& s) { s.cjk = true; });
  const ElementSpec right_to_left = With(Glyph(20), [](ElementSpec& s) { s.right_to_left = true; });
  const ElementSpec raised = With(Glyph(10), [](ElementSpec& s) { s.baseline_offset = Fx(4); });
  const BuilderCase cases[] = {
      {"a word that does not fit goes to the next line after the space",
       110, 0,
       {{Glyph(40)}, {Glyph(40)}, {Space(5)}, {Glyph(40)}},
       {{5, -8}, {45, -8}, {85, -8}, {5, -18}},
       -25},
      {"a word wider than the column is cut where the column ends",
       110, 0,
       {{Glyph(40)}, {Glyph(40)}, {Glyph(40)}, {Glyph(40)}},
       {{5, -8}, {45, -8}, {5, -18}, {45, -18}},
       -25},
      {"a glyph wider than the column is a line of its own; the pen stops at the edge",
       110, 0,
       {{Glyph(150)}, {Space(10)}, {Space(10)}, {Glyph(5)}},
       {{5, -8}, {155, -8}, {155, -8}, {5, -18}},
       -25},
      {"spaces hang past the right edge",
       110, 0,
       {{Glyph(90)}, {Space(30)}, {Space(30)}, {Glyph(5)}},
       {{5, -8}, {95, -8}, {125, -8}, {5, -18}},
       -25},
      {"a line of invisible elements adds no depth",
       110, 0,
       {{StartPiece(Space(10))}, {Space(10)}, {StartPiece(Glyph(10))}},
       {{5, 0}, {15, 0}, {5, -8}},
       -15},
      {"a new piece starts after the pending descent and a 5.0 gap",
       110, 0,
       {{Glyph(10)}, {StartPiece(Glyph(10, 6, 1))}},
       {{5, -8}, {5, -21}},
       -27},
      {"no break before a closing bracket",
       110, 0,
       {{Glyph(50)}, {Space(5)}, {Glyph(35)}, {Space(5)}, {close_paren}},
       {{5, -8}, {55, -8}, {5, -18}, {40, -18}, {45, -18}},
       -25},
      {"no break before an ideographic comma",
       110, 0,
       {{ideograph}, {ideograph}, {ideograph}, {ideographic_comma}},
       {{5, -8}, {35, -8}, {5, -18}, {35, -18}},
       -25},
      {"a line breaks between CJK and Latin text without a space",
       110, 0,
       {{cjk_wide}, {Glyph(50)}},
       {{5, -8}, {5, -18}},
       -25},
      {"a right-to-left glyph is placed by its right edge",
       110, 0,
       {{Glyph(10)}, {right_to_left}},
       {{5, -8}, {35, -8}},
       -15},
      {"a raised glyph makes room above the line",
       110, 0,
       {{Glyph(10)}, {raised}},
       {{5, -12}, {15, -8}},
       -19},
      {"a line that fits to the edge keeps its last glyphs apart",
       110, 0,
       {{Glyph(50)}, {Glyph(46)}, {Glyph(2)}, {Glyph(2)}},
       {{5, -8}, {55, -8}, {101, -8}, {103, -8}},
       -15},
      {"a narrow window still has a column 1.0 wide",
       4, 0,
       {{Glyph(3)}, {Space(1)}, {Glyph(3)}, {Figure(20, 10)}},
       {{5, -8}, {8, -8}, {5, -18}, {5, -25.5, 0.05}},
       -30.5},
      {"widths whose sum leaves 32 bits do not wrap into a fit",
       32767.5, 0,
       {{Glyph(20000)}, {Space(1)}, {Glyph(20000)}},
       {{5, -8}, {20005, -8}, {5, -18}},
       -25},
      {"a figure that fits is centred",
       110, 0,
       {{Figure(40, 20)}},
       {{35, -20}},
       -25},
      {"a wide figure is scaled to the column at the margin",
       110, 0,
       {{Figure(200, 50)}},
       {{5, -25, 0.5}},
       -30},
      {"a figure taller than a screen is scaled to one screen and centred",
       110, 100,
       {{Figure(50, 400)}},
       {{48.75, -100, 0.25}},
       -105},
      {"a tall figure ends the paragraph before it as a whole",
       110, 100,
       {{Glyph(50)}, {Space(5)}, {Glyph(30)}, {Figure(50, 400)}},
       {{5, -8}, {55, -8}, {60, -8}, {48.75, -115, 0.25}},
       -120},
  };
  for (const BuilderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Arena arena(engine.Context(), 512, 128);
    ReflowPlacement placement;
    placement.reflow_width = Fx(c.reflow_width);
    placement.reflow_height = Fx(c.reflow_height);
    ReflowLineBuilder builder(arena, placement);
    std::deque<RecordingElement> elements;
    std::deque<RecordingFigure> figures;
    for (const Item& item : c.items) {
      if (item.figure) {
        builder.AddBlockFigure(figures.emplace_back(item.box));
      } else {
        builder.AddElement(elements.emplace_back(item.spec));
      }
    }
    builder.Finish();
    ASSERT_EQ(c.landings.size(), c.items.size());
    size_t e = 0;
    size_t f = 0;
    for (size_t i = 0; i < c.items.size(); ++i) {
      SCOPED_TRACE("item " + std::to_string(i));
      const Landing& want = c.landings[i];
      if (c.items[i].figure) {
        const RecordingFigure& figure = figures[f++];
        EXPECT_EQ(figure.place_count, 1);
        EXPECT_NEAR(figure.scale, Fx(want.scale), 1);
        EXPECT_EQ(figure.corner_x, Fx(want.x));
        EXPECT_NEAR(figure.corner_y, Fx(want.y), 16);
      } else {
        const RecordingElement& element = elements[e++];
        ASSERT_EQ(element.places.size(), 1u);
        EXPECT_EQ(element.places[0].x, Fx(want.x));
        EXPECT_EQ(element.places[0].y, Fx(want.y));
      }
    }
    EXPECT_NEAR(builder.Depth(), Fx(c.depth), 16);
  }
}

TEST_F(ReflowLineBuilderTest, RightToLeftGlyphsAndWideGapsStartNewEntries) {
  Arena arena(engine.Context(), 512, 128);
  ReflowPlacement placement;
  placement.reflow_width = Fx(110);
  ReflowLineBuilder builder(arena, placement);
  ElementSpec gap = Glyph(10);
  gap.wide_gap_after = true;
  ElementSpec rtl = Glyph(10);
  rtl.right_to_left = true;
  std::deque<RecordingElement> e;
  for (const ElementSpec& s : {Glyph(10), Glyph(10), gap, Glyph(10), rtl, Glyph(10)}) {
    builder.AddElement(e.emplace_back(s));
  }
  builder.Finish();
  const bool expected[] = {true, false, false, true, true, false};
  for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i].places[0].new_entry, expected[i]) << i;
  EXPECT_TRUE(e[0].line_start);
  EXPECT_EQ(e[0].line_ascent, Fx(8));
  EXPECT_EQ(e[0].line_descent, Fx(2));
}

TEST_F(ReflowLineBuilderTest, SpaceWidthIsTwoThirdsOfTheMeanInnerGlyph) {
  Arena arena(engine.Context(), 512, 128);
  ReflowPlacement placement;
  placement.reflow_width = Fx(1000);
  ReflowLineBuilder builder(arena, placement);
  EXPECT_EQ(builder.SpaceWidth(), 0);
  std::deque<RecordingElement> e;
  builder.AddElement(e.emplace_back(Glyph(10)));
  EXPECT_EQ(builder.SpaceWidth(), Fx(10));
  builder.AddElement(e.emplace_back(Glyph(20)));
  EXPECT_EQ(builder.SpaceWidth(), Fx(10));
  builder.AddElement(e.emplace_back(Glyph(30)));
  builder.AddElement(e.emplace_back(Glyph(40)));
  // The inner glyphs are 20 and 30 wide.
  EXPECT_EQ(builder.SpaceWidth(), FixedMul(43909, Fx(25)));
}

TEST_F(ReflowLineBuilderTest, DepthStopsAtTheLimitInsteadOfWrapping) {
  Arena arena(engine.Context(), 512, 128);
  ReflowPlacement placement;
  placement.reflow_width = Fx(110);
  placement.reflow_height = Fx(100);
  ReflowLineBuilder builder(arena, placement);
  std::deque<RecordingElement> e;
  std::deque<RecordingFigure> f;
  Fixed previous = 0;
  for (int i = 0; i < 6; ++i) {
    ElementSpec huge = StartPiece(Glyph(10, 30000, 30000));
    huge.width = kFixedMax;
    builder.AddElement(e.emplace_back(huge));
    builder.AddBlockFigure(f.emplace_back(FixedRect{kFixedMin, kFixedMin, kFixedMax, kFixedMax}));
    EXPECT_LE(builder.Depth(), previous);
    previous = builder.Depth();
  }
  builder.Finish();
  EXPECT_EQ(builder.Depth(), kDepthLimit);
  for (const RecordingElement& element : e) EXPECT_EQ(element.places.size(), 1u);
  for (const RecordingFigure& figure : f) {
    EXPECT_EQ(figure.place_count, 1);
    EXPECT_GE(figure.scale, 0);
  }
}

TEST_F(ReflowLineBuilderTest, NegativeSizesCountAsNothing) {
  Arena arena(engine.Context(), 512, 128);
  ReflowPlacement placement;
  placement.reflow_width = Fx(110);
  ReflowLineBuilder builder(arena, placement);
  std::deque<RecordingElement> e;
  ElementSpec negative = Glyph(-50, -8, -2);
  builder.AddElement(e.emplace_back(Glyph(10)));
  builder.AddElement(e.emplace_back(negative));
  builder.AddElement(e.emplace_back(Glyph(10)));
  RecordingFigure inverted(FixedRect{Fx(40), Fx(40), 0, 0});
  builder.AddBlockFigure(inverted);
  builder.Finish();
  EXPECT_EQ(e[1].places[0].x, Fx(15));
  EXPECT_EQ(e[2].places[0].x, Fx(15));
  EXPECT_EQ(inverted.scale, kFixedOne);
  // The line, its descent and the gap; the empty figure adds only its gap.
  EXPECT_EQ(builder.Depth(), Fx(-8 - 2 - 5 - 5));
}

TEST_F(ReflowLineBuilderTest, LineWidthIsTheReflowWidthLessTheMargins) {
  const struct {
    Fixed reflow_width;
    Fixed line_width;
  } cases[] = {
      {Fx(110), Fx(100)}, {Fx(10.5), Fx(1)}, {Fx(11.5), Fx(1.5)}, {0, Fx(1)},
      {kFixedMin, Fx(1)}, {kFixedMax, kFixedMax - Fx(10)},
  };
  for (const auto& c : cases) EXPECT_EQ(ReflowLineWidth(c.reflow_width), c.line_width);
}

}  // namespace
}  // namespace scryva
