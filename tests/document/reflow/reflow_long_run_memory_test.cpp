// What each glyph of one long text run costs while its page is reflowed and drawn: the
// handheld lays out a run of 100,000 glyphs within its eleven-megabyte budget only if a glyph
// holds some tens of bytes beyond its recorded string (its place in the run's glyph records
// and in the layout's moves). Each glyph once kept a layout element of its own, and the whole
// run, one line of the page, was held until its end: some 200 bytes a glyph. Drawn through
// its layout, a long run is painted a piece at a time, as the page view paints it; it was
// once painted whole, some 60 bytes a glyph at once.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "colour/icc/builtin_profiles.h"
#include "content/render/render_page_content.h"
#include "document/reflow/reflow_build.h"
#include "document/text/recorded_text_page_source.h"
#include "raster/group_painter.h"
#include "raster/paint_extent.h"
#include "runtime/memory_limits.h"
#include "runtime/task.h"
#include "tests/content/render/rendered_page.h"
#include "tests/document/reflow/reflow_fixture.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

// `count` letters of words and spaces in one run: a Tj of one string, or a TJ array of one
// letter per string with a small kern after each, as long runs are set.
std::string LongRun(size_t count, bool array) {
  static const std::string kWords = "lorem ipsum dolor sit amet consectetur adipiscing elit ";
  std::string run = array ? "[" : "(";
  for (size_t i = 0; i < count; ++i) {
    const char c = kWords[i % kWords.size()];
    if (array) {
      run += std::string("(") + c + ") -" + std::to_string(i % 7) + " ";
    } else {
      run += c;
    }
  }
  run += array ? "] TJ" : ") Tj";
  return "BT /F1 10 Tf 10 750 Td " + run + " ET\n";
}

// The page of one run, what its reflow reads it through, and the narrow column it goes to.
struct LongRunPage {
  LongRunPage(EngineContext& ctx, size_t count, bool array)
      : document(ctx, testing::ReflowPageSpec(LongRun(count, array))),
        pages(ctx, document.Document(), FontResources{}, true),
        analyses(ctx),
        sources{document.Document(), pages, analyses} {
    placement.reflow_width = 170 * kFixedOne;
  }

  testing::ContentTestDocument document;
  RecordedTextPageSource pages;
  ReflowAnalysisCache analyses;
  const ReflowSources sources;
  ReflowPlacement placement;
};

struct LaidOut {
  uint64_t peak = 0;
  bool whole_page = true;
  double height = 0;
  std::optional<ErrorRecord> error;
};

// The page reflowed whole, from its document's making on, under `budget` bytes: the
// accountant's peak, or the error that ended the build.
LaidOut ReflowUnderBudget(size_t count, uint64_t budget) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ctx.Accountant().SetLimits(LimitsForHostBudget(budget));
  LaidOut result;
  result.error = testing::CaptureError(ctx, [&] {
    LongRunPage run(ctx, count, true);
    const ReflowedPageHandle page = MakeReflowedPage(run.sources, run.placement);
    result.whole_page = page->whole_page;
    result.height = page->height / 65536.0;
  });
  result.peak = ctx.Accountant().Peak();
  return result;
}

// The accountant's peak while the analysed page is laid out into a narrow column, above what
// was in use before, in an engine of its own that counts every block.
LaidOut ReflowLongRun(size_t count, bool array) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ctx.Accountant().SetLimits(LimitsForHostBudget(uint64_t{1} << 30));
  LaidOut result;
  testing::RunInEngine(ctx, [&] {
    LongRunPage run(ctx, count, array);
    // The analysis and the recorded content stay in their caches; the blocks the analysis's
    // arena keeps only for speed go, as a purge would free them.
    FindOrLoadReflowScratch(run.sources, 0);
    ctx.CurrentTask().TransientArena().ReleaseSpareBlocks();
    const uint64_t before = ctx.Accountant().BytesInUse();
    ctx.Accountant().ResetPeak();
    const ReflowedPageHandle page = MakeReflowedPage(run.sources, run.placement);
    result.peak = ctx.Accountant().Peak() - before;
    result.whole_page = page->whole_page;
    result.height = page->height / 65536.0;
  });
  return result;
}

TEST(ReflowLongRunMemoryTest, AGlyphOfOneLongRunHoldsTensOfBytes) {
  constexpr size_t kShort = 10'000;
  constexpr size_t kLong = 30'000;
  for (const bool array : {true, false}) {
    const char* kind = array ? "TJ" : "Tj";
    const LaidOut short_run = ReflowLongRun(kShort, array);
    const LaidOut long_run = ReflowLongRun(kLong, array);
    ASSERT_FALSE(short_run.whole_page) << kind;
    ASSERT_FALSE(long_run.whole_page) << kind;
    // Every glyph was placed: three times the glyphs fill about three times the column.
    EXPECT_GT(long_run.height, 2.5 * short_run.height) << kind;
    ASSERT_GT(long_run.peak, short_run.peak) << kind;
    const uint64_t per_glyph = (long_run.peak - short_run.peak) / (kLong - kShort);
    std::printf("%s: peak %llu bytes at %zu glyphs, %llu at %zu: %llu bytes a glyph\n", kind,
                static_cast<unsigned long long>(short_run.peak), kShort,
                static_cast<unsigned long long>(long_run.peak), kLong,
                static_cast<unsigned long long>(per_glyph));
    EXPECT_LE(per_glyph, 100u) << kind;
  }
}

// A run too long to reflow within the budget leaves the page as the file draws it, which the
// view shows (the renderer draws a long run in pieces), rather than an error and a blank
// column.
TEST(ReflowLongRunMemoryTest, APageTooLongToReflowInItsBudgetIsShownAsDrawn) {
  constexpr size_t kFits = 5'000;
  constexpr size_t kTooLong = 40'000;
  const LaidOut fits = ReflowUnderBudget(kFits, uint64_t{1} << 30);
  ASSERT_FALSE(fits.error.has_value());
  ASSERT_FALSE(fits.whole_page);
  // Room for the short run's whole reflow, not for eight times its glyphs.
  const uint64_t budget = fits.peak;
  EXPECT_FALSE(ReflowUnderBudget(kFits, budget).whole_page) << "the short run no longer fits";
  const LaidOut too_long = ReflowUnderBudget(kTooLong, budget);
  EXPECT_FALSE(too_long.error.has_value())
      << too_long.error->domain << " " << too_long.error->code;
  EXPECT_TRUE(too_long.whole_page);
  EXPECT_EQ(too_long.height, 0);
}

class QuietNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t, int32_t, int32_t) override {}
};

constexpr int32_t kWindowWidth = 180;
constexpr int32_t kWindowHeight = 200;

struct DrawnWindow {
  uint64_t peak = 0;
  // Dark pixels in each band of 40 rows, top to bottom.
  std::vector<int> bands;
};

// The run laid out into the narrow column, then the column drawn through its layout at 72 dpi
// into a window `top` of the way down it: the accountant's peak while it draws, above what
// was in use before, and where the window shows ink.
DrawnWindow DrawLongRun(size_t count, bool array, double top) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ctx.Accountant().SetLimits(LimitsForHostBudget(uint64_t{1} << 30));
  DrawnWindow result;
  testing::RunInEngine(ctx, [&] {
    LongRunPage run(ctx, count, array);
    const ReflowedPageHandle page = MakeReflowedPage(run.sources, run.placement);
    ASSERT_FALSE(page->whole_page);
    ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
    DocumentColorContext& colors = run.pages.ListParameter();
    CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, colors.output);
    GroupPainter* painter = CreatePageGroupPainter(
        ctx, MakePaintExtent({0, 0, kWindowWidth, kWindowHeight}), *output);
    const Fixed depth = static_cast<Fixed>(top * page->height);
    const FixedMatrix column{kFixedOne, 0, 0, -kFixedOne, 0, -depth};
    QuietNotifier notifier;
    ctx.CurrentTask().TransientArena().ReleaseSpareBlocks();
    const uint64_t before = ctx.Accountant().BytesInUse();
    ctx.Accountant().ResetPeak();
    RenderPageContent(ctx, *painter, column, run.pages.LookupPageCache(0), &run.pages.Fonts(),
                      colors, 2, notifier, nullptr, &page->groups, nullptr, 0, nullptr,
                      &run.pages.UnicodeMaps(), 0);
    result.peak = ctx.Accountant().Peak() - before;
    const std::vector<testing::Rgb> pixels =
        testing::PainterPixels(*painter, kWindowWidth, kWindowHeight);
    result.bands.assign(kWindowHeight / 40, 0);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const testing::Rgb& p = pixels[i];
      if (p.r < 128 && p.g < 128 && p.b < 128) ++result.bands[i / kWindowWidth / 40];
    }
  });
  return result;
}

// A long run drawn through its layout paints its pieces where the layout put their glyphs:
// the foot of the column, in the run's second piece of 4,096 glyphs, shows lines of text as
// its top does, and drawing it holds a few bytes a glyph. (The run of 5,000 glyphs stays
// within the page's 32,768 units: glyphs placed past them pile up where the range ends.)
TEST(ReflowLongRunMemoryTest, ALongRunDrawnThroughItsLayoutIsPaintedInPieces) {
  constexpr size_t kShown = 5'000;
  constexpr size_t kShort = 10'000;
  constexpr size_t kLong = 30'000;
  for (const bool array : {true, false}) {
    const char* kind = array ? "TJ" : "Tj";
    const DrawnWindow top = DrawLongRun(kShown, array, 0.0);
    const DrawnWindow foot = DrawLongRun(kShown, array, 0.88);
    const DrawnWindow middle = DrawLongRun(kShort, array, 0.5);
    const DrawnWindow long_run = DrawLongRun(kLong, array, 0.5);
    int top_ink = 0;
    int foot_ink = 0;
    for (size_t band = 0; band < top.bands.size(); ++band) {
      // Every band of 40 rows crosses some three lines of text.
      EXPECT_GT(foot.bands[band], 300) << kind << ", band " << band;
      top_ink += top.bands[band];
      foot_ink += foot.bands[band];
    }
    EXPECT_GT(foot_ink, top_ink * 3 / 4) << kind;
    EXPECT_LT(foot_ink, top_ink * 5 / 4) << kind;
    const uint64_t grown = long_run.peak > middle.peak ? long_run.peak - middle.peak : 0;
    const uint64_t per_glyph = grown / (kLong - kShort);
    std::printf("%s drawn: peak %llu bytes at %zu glyphs, %llu at %zu: %llu bytes a glyph\n",
                kind, static_cast<unsigned long long>(middle.peak), kShort,
                static_cast<unsigned long long>(long_run.peak), kLong,
                static_cast<unsigned long long>(per_glyph));
    EXPECT_LE(per_glyph, 20u) << kind;
  }
}

}  // namespace
}  // namespace scryva
