// Pages of text at many sizes in many ICC-based colour spaces, drawn under a small cache
// budget. Scaled fonts grow a bitmap for every glyph they draw and colour spaces a transform
// for every destination: what the caches charge for them must follow what they hold, or the
// purge weighs stale figures and lets the engine pass its budget.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "colour/document_color_context.h"
#include "colour/icc/builtin_profiles.h"
#include "colour/icc/icc_profile.h"
#include "content/display_list/display_list.h"
#include "content/render/render_page_content.h"
#include "fonts/font_cache.h"
#include "fonts/scaled_font.h"
#include "raster/group_painter.h"
#include "raster/paint_extent.h"
#include "runtime/arena.h"
#include "runtime/cache_registry.h"
#include "runtime/engine_context.h"
#include "runtime/memory_accountant.h"
#include "runtime/memory_limits.h"
#include "runtime/named_object_cache.h"
#include "runtime/task.h"
#include "tests/colour/icc/named_profiles.h"
#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/engine_scope.h"
#include "tests/support/external_tools.h"

namespace scryva::testing {
namespace {

struct SpaceProfile {
  const char* file;
  int components;
};
const SpaceProfile kSpaceProfiles[] = {
    {"colord/AdobeRGB1998.icc", 3}, {"colord/ProPhotoRGB.icc", 3},   {"colord/WideGamutRGB.icc", 3},
    {"ghostscript/ps_cmyk.icc", 4}, {"ghostscript/gray_to_k.icc", 4}, {"ghostscript/sgray.icc", 1},
};

std::string ReadProfile(const char* file) {
  const std::string path = NamedProfilePath(file);
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path << ": tools/install-deps.sh installs it";
  return ReadFileBytes(path);
}

// Helvetica at sizes from 3 to 99 points, a line each, every line in the next colour space;
// `page` shifts the sizes so that two pages make different scaled fonts.
PageSpec ManySizesInManySpaces(int page) {
  PageSpec spec;
  spec.objects[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  std::string spaces;
  const int count = static_cast<int>(std::size(kSpaceProfiles));
  for (int k = 0; k < count; ++k) {
    const int object = 10 + k;
    spaces += "/C" + std::to_string(k) + " [/ICCBased " + std::to_string(object) + " 0 R] ";
    spec.streams[object] = {"<< /N " + std::to_string(kSpaceProfiles[k].components) + " >>",
                            ReadProfile(kSpaceProfiles[k].file)};
  }
  spec.resources = "<< /Font << /F1 5 0 R >> /ColorSpace << " + spaces + ">> >>";
  int line = 0;
  for (int size = 3 + page; size < 100; size += 3, ++line) {
    const SpaceProfile& space = kSpaceProfiles[line % count];
    std::string tint;
    for (int c = 0; c < space.components; ++c) tint += c == line % space.components ? "0.8 " : "0.3 ";
    const int y = 780 - (line * 97) % 760;
    spec.content += "/C" + std::to_string(line % count) + " cs " + tint + "sc BT /F1 " + std::to_string(size) +
                    " Tf 2 " + std::to_string(y) + " Td (Quick brown foxes jump over lazy dogs) Tj ET\n";
  }
  return spec;
}

struct CostFigures {
  int scaled_fonts = 0;
  int colour_spaces = 0;
  // Over every scaled-font entry and every colour-space entry, the largest relative
  // difference between what the entry is charged and what its value measures; over both
  // kinds, the two totals.
  double worst_font_ratio = 0;
  double worst_space_ratio = 0;
  uint64_t charged = 0;
  uint64_t measured = 0;
  uint64_t entries = 0;
};

// What the registry charges the scaled fonts and colour spaces it holds now.
CostFigures MeasureCharges(EngineContext& ctx) {
  CostFigures figures;
  figures.entries = ctx.Caches().CacheEntryCount();
  ctx.Caches().ForEachByRecency([&](const CacheEntry& entry) {
    size_t size = 0;
    if (const auto* font = dynamic_cast<const ScaledFont*>(entry.value)) {
      size = font->MemorySize();
      ++figures.scaled_fonts;
    } else if (const auto* space = dynamic_cast<const IccProfileColorSpace*>(entry.value)) {
      size = space->MemorySize();
      ++figures.colour_spaces;
    } else {
      return;
    }
    figures.charged += entry.byte_cost;
    figures.measured += size;
    const double difference = std::abs(static_cast<double>(entry.byte_cost) - static_cast<double>(size));
    double& worst = dynamic_cast<const ScaledFont*>(entry.value) != nullptr ? figures.worst_font_ratio
                                                                             : figures.worst_space_ratio;
    worst = std::max(worst, difference / static_cast<double>(size));
  });
  return figures;
}

struct RunFigures {
  CostFigures costs;  // of the last page, while its caches are alive
  uint64_t peak_in_use = 0;
  uint64_t peak_cached = 0;
};

// Draws two pages, each with its own document caches (as the viewer keeps them per
// document), under `budget`.
RunFigures DrawPages(uint64_t budget) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  MemoryLimits limits = ctx.Accountant().Limits();
  limits.cache_budget = budget;
  limits.minimum_purge = budget / 10;
  ctx.Accountant().SetLimits(limits);
  RunFigures run;
  RunInEngine(ctx, [&] {
    for (int page = 0; page < 2; ++page) {
      // Helvetica's program, and the glyphs it caches, are the engine's, shared by every
      // document: let them go with the page before, so that each page's glyphs are its own
      // as its colour spaces are.
      ctx.FontCache().Clear();
      ContentTestDocument document(ctx, ManySizesInManySpaces(page));
      FontCache fonts(ctx, FontResources{});
      DocumentColorContext colors;
      DisplayList list(ctx, document.Scope());
      {
        Arena& arena = ctx.CurrentTask().TransientArena();
        ArenaCheckpoint checkpoint(arena);
        CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, colors.output);
        const int32_t width = 300, height = 792;
        GroupPainter* painter = CreatePageGroupPainter(ctx, MakePaintExtent({0, 0, width, height}), *output);
        CountingNotifier notifier;
        const FixedMatrix base{kFixedOne, 0, 0, -kFixedOne, 0, height * kFixedOne};
        const auto error = CaptureError(ctx, [&] { RenderPageContent(ctx, *painter, base, list, &fonts, colors, 0, notifier); });
        EXPECT_FALSE(error.has_value());
      }
      run.costs = MeasureCharges(ctx);
    }
  });
  run.peak_in_use = ctx.Accountant().Peak();
  run.peak_cached = ctx.Caches().PeakCachedBytes();
  return run;
}

TEST(CacheCostTest, ChargedCostsFollowWhatEntriesHoldAndThePurgeKeepsTheBudget) {
  const RunFigures free_run = DrawPages(1'000'000'000);
  // What the caches held at their fullest, beyond everything else the pages needed.
  const uint64_t others = free_run.peak_in_use - free_run.peak_cached;
  const uint64_t budget = others + free_run.peak_cached / 3;
  const RunFigures small = DrawPages(budget);
  for (const RunFigures* run : {&free_run, &small}) {
    const CostFigures& c = run->costs;
    std::printf("budget %s: %d scaled fonts and %d colour spaces charged %llu bytes for %llu held (worst font %.2f%%, "
                "worst colour space %.2f%%), peak in use %llu, cached %llu\n",
                run == &small ? "small" : "free", c.scaled_fonts, c.colour_spaces,
                static_cast<unsigned long long>(c.charged), static_cast<unsigned long long>(c.measured),
                100 * c.worst_font_ratio, 100 * c.worst_space_ratio, static_cast<unsigned long long>(run->peak_in_use),
                static_cast<unsigned long long>(run->peak_cached));
    EXPECT_LE(c.worst_font_ratio, 0.10);
    EXPECT_LE(c.worst_space_ratio, 0.10);
    EXPECT_GT(c.colour_spaces, 0);
    EXPECT_GT(c.scaled_fonts, 0);
  }
  // Unpurged, every size and space of the last page is still cached and charged.
  EXPECT_GE(free_run.costs.scaled_fonts, 30);
  EXPECT_EQ(free_run.costs.colour_spaces, static_cast<int>(std::size(kSpaceProfiles)));
  // Under the budget the purge let go of entries, and the engine never passed it.
  EXPECT_LT(small.costs.scaled_fonts, free_run.costs.scaled_fonts);
  EXPECT_LT(small.costs.colour_spaces, free_run.costs.colour_spaces);
  EXPECT_LE(small.peak_in_use, budget);
  std::printf("budget %llu bytes\n", static_cast<unsigned long long>(budget));
}

}  // namespace
}  // namespace scryva::testing
