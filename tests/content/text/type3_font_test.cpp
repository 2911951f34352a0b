// Type 3 fonts: the font object built from its dictionary, glyphs cached as bitmaps in the
// fill colour or run as procedures in their own colours, nesting of fonts inside glyphs, and
// glyph rendering moved to a fresh stack.

#include "content/text/type3_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "colour/icc/builtin_profiles.h"
#include "content/consumer/content_consumer.h"
#include "content/render/type3_glyph_render.h"
#include "content/text/glyph_run.h"
#include "content/text/type3_font_program.h"
#include "fonts/font_cache.h"
#include "fonts/scaled_font.h"
#include "platform/sanitizer.h"
#include "runtime/arena.h"
#include "runtime/stack_depth.h"
#include "runtime/task.h"
#include "runtime/task_handle.h"
#include "runtime/task_stack_limits.h"
#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::PageSpec;
using testing::Rgb;

// The page drawn through a font cache at 72 dpi over a 100 x 100 RGB picture whose top left
// is user (0, 100), every glyph drawn however small.
class Type3Page : public testing::RenderedPage {
 public:
  Type3Page(EngineContext& ctx, const PageSpec& spec)
      : RenderedPage(ctx, spec, {.font_cache = true, .small_text_threshold = 0}) {}
};

bool IsRed(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool IsBlue(Rgb c) { return c.b > 200 && c.r < 60 && c.g < 60; }
bool IsWhite(Rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; }

// A Type 3 font as object 5 with one glyph "sq" at code 97 ("a"), its procedure object 6,
// drawn in a 1000-unit glyph space; `extra` adds entries to the font dictionary.
PageSpec Type3Spec(const std::string& procedure, const std::string& content,
                   const std::string& extra = "") {
  PageSpec spec;
  spec.resources = "<< /Font << /T3 5 0 R >> >>";
  spec.objects[5] =
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 "
      "0] /CharProcs << /sq 6 0 R >> /Encoding << /Differences [97 /sq] >> /FirstChar 97 "
      "/LastChar 97 /Widths [1000] " +
      extra + " >>";
  spec.streams[6] = {"<< >>", procedure};
  spec.content = content;
  return spec;
}

class Type3FontTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  // Builds the font of object 5 and hands it to `check`.
  void WithFont(const PageSpec& spec, const std::function<void(PdfFont&)>& check) {
    testing::RunInEngine(ctx(), [&] {
      testing::ContentTestDocument document(ctx(), spec);
      const PdfFontHandle font =
          MakeType3Font(document.Document().GetObject({5, 0}), FontResources{});
      check(*font);
    });
  }
  // The error of building the font of object 5, if any.
  std::optional<ErrorRecord> BuildError(const PageSpec& spec) {
    std::optional<ErrorRecord> error;
    testing::RunInEngine(ctx(), [&] {
      testing::ContentTestDocument document(ctx(), spec);
      error = testing::CaptureError(ctx(), [&] {
        MakeType3Font(document.Document().GetObject({5, 0}), FontResources{});
      });
    });
    return error;
  }

  testing::TestEngine engine;
};

TEST_F(Type3FontTest, BoxedGlyphsAreCachedBitmapsInTheFillColour) {
  // The procedure's own colour is ignored: a glyph with a declared box is a shape.
  const PageSpec spec = Type3Spec("1000 0 0 0 1000 1000 d1 0 0 1 rg 0 0 1000 1000 re f",
                                  "BT /T3 20 Tf 1 0 0 rg 10 40 Td (aa) Tj ET");
  WithFont(spec, [](PdfFont& font) {
    EXPECT_TRUE(font.IsType3());
    EXPECT_FALSE(font.GlyphBoundsUnknown());
    ASSERT_TRUE(font.Program());
    // The glyph box through FontMatrix: 1000 x 0.001 with 0.001 read as 65/65536.
    EXPECT_EQ(font.BoundingBox().x1, 1000 * 65);
  });
  const Type3Page page(ctx(), spec);
  ASSERT_FALSE(page.error);
  // Two 20-point squares side by side, one em apart: x 10..50, y 40..60.
  EXPECT_TRUE(IsRed(page.User(12, 42)));
  EXPECT_TRUE(IsRed(page.User(48, 58)));
  EXPECT_TRUE(IsWhite(page.User(52, 50)));
  EXPECT_TRUE(IsWhite(page.User(30, 62)));
  EXPECT_TRUE(IsWhite(page.User(30, 38)));
}

TEST_F(Type3FontTest, UnboxedGlyphsPaintTheirOwnColours) {
  const PageSpec spec = Type3Spec("1000 0 d0 0 0 1 rg 0 0 1000 500 re f",
                                  "BT /T3 20 Tf 1 0 0 rg 10 40 Td (a) Tj ET 30 0 10 10 re f");
  WithFont(spec, [](PdfFont& font) {
    EXPECT_TRUE(font.GlyphBoundsUnknown());
    EXPECT_FALSE(font.Program());
  });
  const Type3Page page(ctx(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_TRUE(IsBlue(page.User(15, 45)));
  EXPECT_TRUE(IsWhite(page.User(15, 55)));
  // The procedure's colour stays inside it: the page's fill colour is red again after.
  EXPECT_TRUE(IsRed(page.User(35, 5)));
}

TEST_F(Type3FontTest, RiseAndSpacingPlaceProcedureGlyphsAtTheirPoints) {
  // Rise 10 lifts the glyph; the second glyph starts one em plus 5 points of spacing on.
  const PageSpec spec = Type3Spec("1000 0 d0 0 0 1 rg 0 0 1000 1000 re f",
                                  "BT /T3 10 Tf 5 Tc 10 Ts 10 20 Td (aa) Tj ET");
  const Type3Page page(ctx(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_TRUE(IsBlue(page.User(12, 32)));
  EXPECT_TRUE(IsWhite(page.User(12, 28)));
  EXPECT_TRUE(IsWhite(page.User(22, 32)));
  EXPECT_TRUE(IsBlue(page.User(27, 32)));
}

TEST_F(Type3FontTest, InvisibleProcedureGlyphsPaintNothing) {
  const PageSpec spec = Type3Spec("1000 0 d0 0 0 1 rg 0 0 1000 1000 re f",
                                  "BT /T3 20 Tf 3 Tr 10 40 Td (a) Tj ET");
  const Type3Page page(ctx(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_TRUE(IsWhite(page.User(20, 50)));
}

TEST_F(Type3FontTest, GlyphsAreDrawnWhateverTheFontSize) {
  // FontMatrix 0.02 at size 1: 20-point squares although the size is under the small-text
  // threshold. Bars would be wrong here, as the size says nothing of a Type 3 glyph's height;
  // drawn as bars, the page around them was once painted through the bar's mask beyond its
  // bytes.
  PageSpec spec = Type3Spec("1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f",
                            "BT /T3 1 Tf 1 0 0 rg 10 40 Td (aa) Tj ET");
  const std::string unit = "/FontMatrix [0.001 0 0 0.001 0 0]";
  spec.objects[5].replace(spec.objects[5].find(unit), unit.size(),
                          "/FontMatrix [0.02 0 0 0.02 0 0]");
  const testing::RenderedPage page(ctx(), spec, {.font_cache = true, .small_text_threshold = 2});
  ASSERT_FALSE(page.error);
  int painted_outside = 0;
  for (int32_t y = 0; y < page.height; ++y) {
    for (int32_t x = 0; x < page.width; ++x) {
      const bool inside = x >= 10 && x < 50 && y >= 40 && y < 60;
      if (inside) {
        EXPECT_TRUE(IsRed(page.User(x, y))) << x << " " << y;
      } else if (!IsWhite(page.User(x, y))) {
        ++painted_outside;
      }
    }
  }
  EXPECT_EQ(painted_outside, 0);
}

struct NestingCase {
  const char* name;
  const char* head;  // d0 or d1
};

TEST_F(Type3FontTest, GlyphShowingItsOwnFontDrawsTheRestAndThePageGoesOn) {
  const NestingCase cases[] = {{"procedure", "1000 0 d0"}, {"bitmap", "1000 0 0 0 1000 1000 d1"}};
  for (const NestingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The glyph fills its lower half and shows itself again, a quarter size, in its upper
    // half: the inner text draws nothing.
    const PageSpec spec = Type3Spec(
        std::string(c.head) + " 0 0 1000 500 re f BT /T3 250 Tf 0 600 Td (a) Tj ET",
        "BT /T3 20 Tf 0 0 1 rg 10 40 Td (a) Tj ET 1 0 0 rg 60 0 10 10 re f",
        "/Resources << /Font << /T3 5 0 R >> >>");
    const Type3Page page(ctx(), spec);
    ASSERT_FALSE(page.error) << page.error->code;
    EXPECT_TRUE(IsBlue(page.User(20, 44)));
    EXPECT_TRUE(IsWhite(page.User(12, 55)));
    EXPECT_TRUE(IsRed(page.User(65, 5)));
  }
}

TEST_F(Type3FontTest, NestingStopsAfterEightFonts) {
  // Ten fonts, each glyph a bar that shows the next font's glyph 0.2 em higher: the bars of
  // the first eight show, the ninth and tenth draw nothing.
  PageSpec spec;
  spec.resources = "<< /Font << /N 5 0 R >> >>";
  for (int k = 0; k < 10; ++k) {
    const int font = 5 + 2 * k;
    spec.objects[font] =
        "<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /a " +
        std::to_string(font + 1) +
        " 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths "
        "[1000] /Resources << /Font << /N " + std::to_string(font + 2) + " 0 R >> >> >>";
    spec.streams[font + 1] = {"<< >>",
                              "1000 0 d0 0 0 1000 100 re f BT /N 1000 Tf 0 200 Td (a) Tj ET"};
  }
  spec.content = "BT /N 20 Tf 10 20 Td (a) Tj ET";
  const Type3Page page(ctx(), spec);
  ASSERT_FALSE(page.error) << page.error->code;
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    // The bars are two points high: one of their two rows is mostly covered.
    const int g = std::min(page.User(20, 20 + 4 * k).g, page.User(20, 21 + 4 * k).g);
    EXPECT_EQ(g < 100, k < 8);
  }
}

TEST_F(Type3FontTest, MalformedDictionariesRaiseCodeTwo) {
  struct Case {
    const char* name;
    const char* font;
  };
  const std::string rest =
      " /Encoding << /Differences [97 /sq] >> /FirstChar 97 /LastChar 97 /Widths [1000] >>";
  const Case cases[] = {
      {"no CharProcs", "<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0]"},
      {"CharProcs an array", "<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs []"},
      {"no FontMatrix", "<< /Subtype /Type3 /CharProcs << /sq 6 0 R >>"},
      {"short FontMatrix",
       "<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0] /CharProcs << /sq 6 0 R >>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageSpec spec = Type3Spec("1000 0 d0", "");
    spec.objects[5] = std::string(c.font) + rest;
    spec.objects[7] = "<< /Length 0 >>";
    const std::optional<ErrorRecord> error = BuildError(spec);
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->domain, kRuntimeDomain);
    EXPECT_EQ(error->code, kMalformed);
  }
  // A CharProcs entry that is no stream is no glyph, not a broken font: the font builds (its
  // other procedures draw; codes naming the entry draw nothing).
  PageSpec not_a_stream = Type3Spec("1000 0 d0", "");
  not_a_stream.objects[5] =
      "<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /sq 7 0 R >>" + rest;
  not_a_stream.objects[7] = "<< /Length 0 >>";
  EXPECT_FALSE(BuildError(not_a_stream));
  PageSpec no_widths = Type3Spec("1000 0 d0", "");
  no_widths.objects[5] =
      "<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /sq 6 0 R >> "
      "/Encoding << /Differences [97 /sq] >> >>";
  ASSERT_TRUE(BuildError(no_widths));
  EXPECT_EQ(BuildError(no_widths)->code, kMalformed);
}

TEST_F(Type3FontTest, MalformedFontNotifiesAndThePageGoesOn) {
  PageSpec spec = Type3Spec("1000 0 d0", "BT /T3 20 Tf 10 40 Td (a) Tj ET 1 0 0 rg 0 0 5 5 re f");
  spec.objects[5] = "<< /Subtype /Type3 /CharProcs << /sq 6 0 R >> >>";
  const Type3Page page(ctx(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.notifier.counts[2], 1);
  EXPECT_TRUE(IsRed(page.User(2, 2)));
}

TEST_F(Type3FontTest, FailingTestRunLeavesGlyphsAsProcedures) {
  // Without Resources the boxed procedures are run once as a test, with no resources at all:
  // inline image data that cannot be delimited fails it, and so does any name that only
  // resources could give (the page's, when the glyph is run as a procedure there).
  const char* const failing[] = {
      "0 0 1000 1000 re f BI /W 1 /H 1 ID(x EI",
      "BT /F2 100 Tf 0 0 Td (a) Tj ET",
      "/Im1 Do",
      "/Sh1 sh",
      "/GS1 gs 0 0 1000 1000 re f",
      "/CS1 cs 1 sc 0 0 1000 1000 re f",
      "/Pattern cs /P1 scn 0 0 1000 1000 re f",
  };
  for (const char* body : failing) {
    SCOPED_TRACE(body);
    WithFont(Type3Spec(std::string("1000 0 0 0 1000 1000 d1 ") + body, ""), [](PdfFont& font) {
      EXPECT_TRUE(font.GlyphBoundsUnknown());
      EXPECT_FALSE(font.Program());
    });
  }
  // Operators dropped for their own syntax need no resource: the run passes.
  WithFont(Type3Spec("1000 0 0 0 1000 1000 d1 sc 0 0 1000 1000 re f", ""), [](PdfFont& font) {
    EXPECT_FALSE(font.GlyphBoundsUnknown());
    EXPECT_TRUE(font.Program());
  });
  // With Resources there is no test run: the program is installed.
  WithFont(Type3Spec("1000 0 0 0 1000 1000 d1 sc 0 0 1000 1000 re f", "", "/Resources << >>"),
           [](PdfFont& font) { EXPECT_TRUE(font.Program()); });
}

TEST_F(Type3FontTest, WidthsScaleByTheFontMatrix) {
  struct Case {
    const char* matrix;
    Fixed width;  // of Widths [500]
  };
  // 0.001 reads as 65 and selects the thousandths rule; 0.002 (131) multiplies.
  const Case cases[] = {{"[0.001 0 0 0.001 0 0]", (500 * 4294967LL) >> 16},
                        {"[0.002 0 0 0.002 0 0]", 500 * 131}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.matrix);
    PageSpec spec = Type3Spec("1000 0 d0", "");
    spec.objects[5] = std::string("<< /Subtype /Type3 /FontMatrix ") + c.matrix +
                      " /CharProcs << /sq 6 0 R >> /Encoding << /Differences [97 /sq 98 /zz] >>"
                      " /FirstChar 97 /LastChar 98 /Widths [500 500] >>";
    WithFont(spec, [&](PdfFont& font) {
      DecodedGlyph decoded;
      const uint8_t bytes[] = {'a', 'b'};
      const uint8_t* at = bytes;
      font.CodeMap()->Decode(at, bytes + 2, decoded);
      EXPECT_EQ(decoded.glyph, 1u);
      EXPECT_EQ(decoded.advance, c.width);
      // A name that is no CharProcs key, and no .notdef: no glyph.
      font.CodeMap()->Decode(at, bytes + 2, decoded);
      EXPECT_EQ(decoded.glyph, 0u);
    });
  }
}

TEST_F(Type3FontTest, CharactersSharingOneGlyphSplitItsAdvance) {
  // One glyph 1 em wide at 9 points stands for three characters (a ligature): their
  // points lie at 0, 1/3, 2/3 and the whole of the way to the next origin.
  testing::RunInEngine(ctx(), [&] {
    testing::ContentTestDocument document(ctx(), Type3Spec("900 0 d0", ""));
    PdfObject dictionary = document.Document().GetObject({5, 0});
    DocumentColorContext colors;
    InitialGraphicsState start(ctx(), kIdentityMatrix, IntRect{0, 0, 100, 100}, &colors);
    GraphicsState& state = start.state;
    state.font = MakeType3Font(dictionary, FontResources{});
    state.font_size = 9 * kFixedOne;
    Arena& arena = ctx().CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    FixedMatrix tm = kIdentityMatrix;
    TextBoundsRecord record;
    GlyphRun run(arena, state, kIdentityMatrix, tm);
    const uint8_t code[] = {'a'};
    run.AppendString(code, 1, tm, record);
    ASSERT_EQ(run.Count(), 1u);
    const Fixed advance = run.At(0).next.x;
    EXPECT_NEAR(advance, 9 * kFixedOne, 16);
    for (int32_t k = 0; k <= 3; ++k) {
      const FixedPoint p = run.CharacterTextPoint(0, k, 3, true);
      // k/3 is taken as a 16.16 fraction, truncated.
      EXPECT_NEAR(p.x, static_cast<int64_t>(advance) * k / 3, 8) << k;
      EXPECT_EQ(p.y, 0);
    }
  });
}

TEST(GlyphHeadTest, SixNumbersAndD1DeclareTheBox) {
  struct Case {
    const char* data;
    bool declared;
  };
  const Case cases[] = {
      {"500 0 -10 -20 490 700 d1 0 0 m", true},
      {"% head\n500 0 -10 -20\r\n490 700.5 d1", true},
      {"500 0 d0 0 0 10 10 re f", false},
      {"500 0 10 20 490 d1", false},
      {"500 0 10 20 490 700 re", false},
  };
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    testing::RunInEngine(ctx, [&] {
      PageSpec spec = Type3Spec(c.data, "");
      testing::ContentTestDocument document(ctx, spec);
      Fixed wx = 0;
      FixedRect box;
      EXPECT_EQ(ParseGlyphHead(document.Document().GetObject({6, 0}), wx, box), c.declared);
      if (c.declared) {
        EXPECT_EQ(wx, 500 * kFixedOne);
        EXPECT_EQ(box.x0, -10 * kFixedOne);
        EXPECT_EQ(box.y0, -20 * kFixedOne);
        EXPECT_EQ(box.x1, 490 * kFixedOne);
      }
    });
  }
}

// Uses up a task's stack until deep work should move to a fresh stack, then calls `body`.
void AtNearStackLimit(EngineContext& ctx, const std::function<void()>& body, int depth = 0) {
  volatile char pad[512];
  pad[0] = static_cast<char>(depth);
  if (StackNearLimit(ctx) || depth > 10000) {
    body();
    return;
  }
  AtNearStackLimit(ctx, body, depth + 1);
  pad[1] = pad[0];
}

TEST_F(Type3FontTest, GlyphTaskRendersOnAFreshStackAndRethrowsItsError) {
  struct Case {
    const char* name;
    const char* procedure;
    bool fails;
  };
  const Case cases[] = {
      {"square", "1000 0 0 0 1000 1000 d1 0 0 1000 500 re f", false},
      {"undelimited inline image", "1000 0 0 0 1000 1000 d1 BI /W 1 /H 1 ID(x EI", true},
  };
  EngineContext& c = ctx();
  c.Scheduler().SetStackScale(platform::kAddressSanitizer ? 16 : kMinimumStackScale);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    bool finished = false;
    bool near_limit = false;
    std::optional<ErrorRecord> error;
    std::vector<uint8_t> coverage;
    IntRect box;
    uint32_t glyph_tasks = 0;
    TaskHandle task = testing::StartFunctionTask(c, [&](EngineContext& e) {
      testing::ContentTestDocument document(e, Type3Spec(k.procedure, "", "/Resources << >>"));
      const PdfFontHandle font =
          MakeType3Font(document.Document().GetObject({5, 0}), FontResources{});
      const FontProgramHandle program = font->Program();
      const CountedHandle<ScaledFont> scaled =
          program->LookupScaledFont({20 * kFixedOne, 0, 0, -20 * kFixedOne, 0, 0});
      ASSERT_TRUE(scaled->IsCacheable());
      AtNearStackLimit(e, [&] {
        near_limit = StackNearLimit(e);
        error = testing::CaptureError(e, [&] {
          const GlyphBitmap* bitmap = scaled->GetGlyphBitmap({1, 0}, {program.Get()});
          box = bitmap->box;
          coverage.assign(bitmap->Coverage(),
                          bitmap->Coverage() + bitmap->Width() * bitmap->Height());
        });
      });
      glyph_tasks = static_cast<Type3ScaledFont&>(*scaled).GlyphTaskCount();
      finished = true;
    });
    c.Scheduler().DriveMainTaskUntil([&] { return finished; });
    task.Destroy();
    EXPECT_TRUE(near_limit);
    EXPECT_EQ(glyph_tasks, 1u);
    EXPECT_EQ(c.Scheduler().StacksInUse(), 0);
    if (k.fails) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->code, kMalformed);
      continue;
    }
    ASSERT_FALSE(error) << error->code;
    // 20 x 20 pixels, y down: the lower half of the glyph is the bitmap's lower rows.
    EXPECT_EQ(box.x1 - box.x0, 20);
    EXPECT_EQ(box.y1 - box.y0, 20);
    const int32_t w = box.x1 - box.x0;
    EXPECT_EQ(coverage[static_cast<size_t>(15 * w + 10)], 255);
    EXPECT_EQ(coverage[static_cast<size_t>(5 * w + 10)], 0);
  }
}

}  // namespace
}  // namespace scryva
