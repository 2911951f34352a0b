// Every glyph of every TrueType font in SCRYVA_TRUETYPE_DIR (the corpus fonts that
// tools/check_truetype_corpus.py extracts) loads at two matrices, or fails with malformed data
// only. Skipped without the directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fonts/programs/font_format.h"
#include "fonts/programs/truetype_font_program.h"
#include "fonts/programs/truetype_hinting.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/fonts/programs/truetype_fixture.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {
namespace {

// About the glyph loads both tests make of a font file: two per glyph, and nine more per glyph
// when it has instructions. Read from its table directory; a file too short for one counts as 1.
uint64_t GlyphLoadsOf(const std::filesystem::path& path) {
  const auto data = ReadFontFile(path.string());
  if (!data) return 1;
  const std::vector<uint8_t>& bytes = *data;
  const auto u16 = [&](size_t at) -> uint32_t {
    return at + 2 <= bytes.size() ? (uint32_t{bytes[at]} << 8) | bytes[at + 1] : 0;
  };
  const auto u32 = [&](size_t at) -> uint32_t { return (u16(at) << 16) | u16(at + 2); };
  uint64_t glyphs = 0;
  bool instructed = false;
  for (uint32_t i = 0, tables = u16(4); i < tables; ++i) {
    const size_t record = 12 + 16 * static_cast<size_t>(i);
    if (record + 16 > bytes.size()) break;
    const std::string tag(bytes.begin() + static_cast<std::ptrdiff_t>(record),
                          bytes.begin() + static_cast<std::ptrdiff_t>(record) + 4);
    if (tag == "maxp") glyphs = u16(u32(record + 8) + 4);
    instructed = instructed || tag == "fpgm" || tag == "prep";
  }
  return 1 + glyphs * (instructed ? 11 : 2);
}

// The fonts of SCRYVA_TRUETYPE_DIR; with SCRYVA_TRUETYPE_SHARD="K/N", only the K-th of N shares
// of about equal work, so that N processes share the directory evenly (the corpus sweep runs
// them at once).
std::vector<std::filesystem::path> FontsOfThisShard(const char* dir) {
  std::vector<std::pair<uint64_t, std::filesystem::path>> fonts;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    fonts.emplace_back(GlyphLoadsOf(entry.path()), entry.path());
  }
  // The most work first, each to the share holding the least so far.
  std::sort(fonts.begin(), fonts.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  unsigned index = 0, total = 1;
  if (const char* shard = std::getenv("SCRYVA_TRUETYPE_SHARD")) {
    if (std::sscanf(shard, "%u/%u", &index, &total) != 2 || total == 0 || index >= total) {
      ADD_FAILURE() << "SCRYVA_TRUETYPE_SHARD is not K/N with K < N: " << shard;
      return {};
    }
  }
  std::vector<uint64_t> share_work(total, 0);
  std::vector<std::filesystem::path> mine;
  for (const auto& [work, path] : fonts) {
    const auto least = std::min_element(share_work.begin(), share_work.end());
    *least += work;
    if (static_cast<unsigned>(least - share_work.begin()) == index) mine.push_back(path);
  }
  return mine;
}

TEST(TrueTypeCorpusTest, EveryGlyphOfEveryFontLoads) {
  const char* dir = std::getenv("SCRYVA_TRUETYPE_DIR");
  if (dir == nullptr) GTEST_SKIP() << "set SCRYVA_TRUETYPE_DIR to a directory of TrueType fonts";
  int fonts = 0, refused = 0, glyphs = 0, drawn = 0, glyph_errors = 0;
  for (const std::filesystem::path& path : FontsOfThisShard(dir)) {
    const auto data = ReadFontFile(path.string());
    if (!data) continue;
    TestEngine engine;
    EngineContext& ctx = engine.Context();
    const FontBytes bytes(ctx, *data);
    RunInEngine(ctx, [&] {
      // Some FontFile2 streams hold CFF outlines: they are the CFF program's.
      if (DetectFontFormat(ctx, bytes.Source()) != kFontFormatTrueType) return;
      CountedHandle<TrueTypeFontProgram> program;
      const auto error = CaptureError(ctx, [&] { program = MakeTrueTypeProgram(ctx, bytes); });
      ++fonts;
      if (error) {
        EXPECT_TRUE(error->IsRuntime(kMalformed)) << path;
        ++refused;
        return;
      }
      Arena& arena = ctx.CurrentTask().TransientArena();
      for (uint32_t g = 0; g < program->GlyphCount(); ++g) {
        for (const FixedMatrix& m : {FixedMatrix{12 << 16, 0, 0, -12 << 16, 0, 0},
                                     FixedMatrix{150 << 16, 20 << 16, -20 << 16, 150 << 16, 0, 0}}) {
          ArenaCheckpoint checkpoint(arena);
          ++glyphs;
          const auto load = CaptureError(ctx, [&] {
            const LoadedGlyph glyph = LoadDeviceGlyph(*program, g, m);
            drawn += !glyph.points.empty();
          });
          if (load) {
            EXPECT_TRUE(load->IsRuntime(kMalformed)) << path << " glyph " << g;
            ++glyph_errors;
          }
        }
      }
    });
  }
  std::printf("%d fonts, %d refused; %d glyph loads, %d drew an outline, %d malformed\n", fonts, refused,
              glyphs, drawn, glyph_errors);
}

// The fonts with instructions hint every glyph at the sizes of 8 to 16 pixel devices; counts
// the font and CVT programs that fail and the glyphs whose programs fail (and so load
// unhinted), by code.
TEST(TrueTypeCorpusTest, EveryInstructedFontHints) {
  const char* dir = std::getenv("SCRYVA_TRUETYPE_DIR");
  if (dir == nullptr) GTEST_SKIP() << "set SCRYVA_TRUETYPE_DIR to a directory of TrueType fonts";
  int fonts = 0, loads = 0, font_failures = 0, cvt_failures = 0, glyph_failures = 0;
  std::map<uint32_t, int> program_codes, glyph_codes;
  for (const std::filesystem::path& path : FontsOfThisShard(dir)) {
    const auto data = ReadFontFile(path.string());
    if (!data) continue;
    TestEngine engine;
    EngineContext& ctx = engine.Context();
    const FontBytes bytes(ctx, *data);
    RunInEngine(ctx, [&] {
      if (DetectFontFormat(ctx, bytes.Source()) != kFontFormatTrueType) return;
      CountedHandle<TrueTypeFontProgram> program;
      if (CaptureError(ctx, [&] { program = MakeTrueTypeProgram(ctx, bytes); })) return;
      if (program->IsUnusable() || (program->FindTable(SfntTag("fpgm")) == nullptr &&
                                    program->FindTable(SfntTag("prep")) == nullptr)) {
        return;
      }
      ++fonts;
      Arena& arena = ctx.CurrentTask().TransientArena();
      bool cvt_failed = false;
      for (int px = 8; px <= 16; ++px) {
        for (uint32_t g = 1; g < program->GlyphCount(); ++g) {
          ArenaCheckpoint checkpoint(arena);
          ++loads;
          const auto load = CaptureError(ctx, [&] { LoadDeviceGlyph(*program, g, {px << 16, 0, 0, -px << 16, 0, 0}); });
          if (load) {
            EXPECT_TRUE(load->IsRuntime(kMalformed)) << path << " glyph " << g;
          }
        }
        if (program->Hinting() != nullptr && program->Hinting()->Report().cvt_program_code != 0 && !cvt_failed) {
          cvt_failed = true;
          ++cvt_failures;
          ++program_codes[program->Hinting()->Report().cvt_program_code];
        }
      }
      if (program->Hinting() == nullptr) return;
      const TrueTypeHintingReport& report = program->Hinting()->Report();
      if (report.font_program_code != 0) {
        ++font_failures;
        ++program_codes[report.font_program_code];
      }
      glyph_failures += static_cast<int>(report.glyph_failures);
      for (uint32_t i = 0; i < std::size(report.glyph_failures_by_code); ++i) {
        if (report.glyph_failures_by_code[i] != 0) glyph_codes[0x1100 + i] += static_cast<int>(report.glyph_failures_by_code[i]);
      }
    });
  }
  std::printf("%d fonts with instructions, %d glyph loads at 8-16 px; %d font programs and %d CVT programs failed, "
              "%d glyphs fell back to unhinted\n", fonts, loads, font_failures, cvt_failures, glyph_failures);
  for (const auto& [code, n] : program_codes) std::printf("  program code 0x%X: %d\n", code, n);
  for (const auto& [code, n] : glyph_codes) std::printf("  glyph code 0x%X: %d\n", code, n);
}

}  // namespace
}  // namespace scryva::testing
