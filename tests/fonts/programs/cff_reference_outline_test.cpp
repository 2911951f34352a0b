// Every glyph of the installed URW OpenType fonts (and of any CFF fonts in the directory
// named by SCRYVA_FONT_DIR, such as the FontFile3 streams of a PDF corpus) has the outline
// FreeType gives it, point for point, within 1/64 pixel at one pixel per design unit. With
// SCRYVA_FONT_DIR the figures of the other fonts are printed: points within a pixel (the stem
// hint map moves edges between whole units onto them; the reference rounds some fractional
// coordinates) are counted apart, and nothing is asserted.

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <string>
#include <vector>

#include "fonts/outline_scaled_font.h"
#include "fonts/programs/font_format.h"
#include "fonts/programs/font_program_loader.h"
#include "runtime/try_frame.h"
#include "tests/fonts/programs/font_fixture.h"
#include "tests/fonts/programs/freetype_reference.h"
#include "tests/fonts/programs/outline_recorder.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {
namespace {

std::vector<std::string> FilesIn(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        files.push_back(dir + "/" + name);
      }
    }
    closedir(d);
  }
  return files;
}

// Our points as contours in 1/64 units: moves start contours, closes end them, curve points
// are off-curve except every third.
std::vector<ReferenceContour> Contours(const std::vector<RecordedPoint>& points) {
  std::vector<ReferenceContour> contours;
  int curve_index = 0;
  for (const RecordedPoint& p : points) {
    const int64_t x = (int64_t{p.x} * 64 + 0x8000) >> 16;
    const int64_t y = (int64_t{p.y} * 64 + 0x8000) >> 16;
    switch (p.kind) {
      case kOutlineMove:
        contours.emplace_back();
        contours.back().push_back({x, y, true});
        curve_index = 0;
        break;
      case kOutlineLine:
        contours.back().push_back({x, y, true});
        break;
      case kOutlineCurve:
        contours.back().push_back({x, y, ++curve_index % 3 == 0});
        break;
      case kOutlineClose:
        break;
    }
  }
  for (ReferenceContour& c : contours) {
    if (c.size() > 1 && c.back().on && c.back().x == c.front().x && c.back().y == c.front().y) c.pop_back();
  }
  return contours;
}

// Removes on-curve points that repeat the on-curve point before them (a line of no length).
void DropRepeatedPoints(ReferenceContour& c) {
  ReferenceContour kept;
  for (const ReferencePoint& p : c) {
    if (!kept.empty() && p.on && kept.back().on && p.x == kept.back().x && p.y == kept.back().y) continue;
    kept.push_back(p);
  }
  if (kept.size() > 1 && kept.back().on && kept.back().x == kept.front().x && kept.back().y == kept.front().y) {
    kept.pop_back();
  }
  c = kept;
}

struct FontCounts {
  int fonts = 0;
  int refused = 0;
  int glyphs = 0;
  int mismatched = 0;
  int near = 0;  // the same but for points moved by less than a pixel
};

void CompareFont(EngineContext& ctx, const std::string& path, FontCounts& counts) {
  const auto data = ReadFontFile(path);
  if (!data) return;
  const FontBytes bytes(ctx, *data);
  FontProgramHandle program;
  FontFormat format = kFontFormatUnknown;
  const auto load_error = TryRun(ctx, [&] {
    format = DetectFontFormat(ctx, bytes.Source());
    CreateFontProgram(program, format, ctx, bytes.Source(), false);
  });
  if (load_error) {
    EXPECT_TRUE(load_error->IsRuntime(kMalformed)) << path;
    ++counts.refused;
    return;
  }
  if (format != kFontFormatCff) return;
  if (!program) {
    ++counts.refused;
    return;
  }
  ++counts.fonts;
  FreeTypeFace face(*data);
  if (!face) return;
  const auto* cff = static_cast<CffFontProgram*>(program.Get());
  const uint32_t glyphs = cff->IsCidKeyed() && cff->BaseOffset() == 0 ? cff->GlyphCount()
                                            : std::min<uint32_t>(cff->CharStringsCount(),
                                                                 static_cast<uint32_t>(face.Face()->num_glyphs));
  int reported = 0;
  // One pixel per unit of the reference's em: the identity for the usual 1000-unit fonts
  // (exactly: 0.001 x 1000 in 16.16 falls a little short of 1.0, and the hint map would
  // snap edges that the shortfall moves below whole units), else the font matrix times
  // units per em.
  const Fixed upem = static_cast<Fixed>(face.Face()->units_per_EM) << 16;
  const FixedMatrix glyph_matrix =
      IsThousandthMatrix(program->FontMatrix()) && face.Face()->units_per_EM == 1000
          ? kIdentityMatrix
          : OutlineScaledFont::GlyphMatrix(*program, {upem, 0, 0, upem, 0, 0});
  for (uint32_t g = 1; g < glyphs; ++g) {
    std::vector<ReferenceContour> reference;
    if (!LoadReferenceOutline(face.Face(), g, reference)) continue;
    OutlineRecorder recorder;
    FixedMatrix residual;
    // CID-keyed fonts are drawn by CID. The reference numbers the glyphs of a bare CID-keyed
    // font by CID too, but those inside an sfnt by glyph index: find that glyph's CID.
    uint32_t requested = g;
    if (cff->IsCidKeyed() && cff->BaseOffset() != 0) {
      requested = UINT32_MAX;
      for (uint32_t cid = 0; cid < cff->GlyphCount() && requested == UINT32_MAX; ++cid) {
        if (const_cast<CffFontProgram*>(cff)->ResolveGlyph(cid).glyph == g) requested = cid;
      }
      if (requested == UINT32_MAX) continue;
    }
    const auto error = TryRun(ctx, [&] {
      ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
      program->DrawGlyph(recorder, residual, requested, glyph_matrix);
    });
    ++counts.glyphs;
    bool same = !error;
    bool near = false;
    std::string detail;
    std::vector<ReferenceContour> ours;
    if (same) {
      ours = Contours(recorder.points);
      // FreeType leaves out contours of a single point, and lines of no length.
      std::erase_if(ours, [](const ReferenceContour& c) { return c.size() < 2; });
      std::erase_if(reference, [](const ReferenceContour& c) { return c.size() < 2; });
      for (auto* contours : {&ours, &reference}) {
        for (ReferenceContour& c : *contours) DropRepeatedPoints(c);
      }
      same = ours.size() == reference.size();
      for (size_t c = 0; same && c < ours.size(); ++c) {
        same = ours[c].size() == reference[c].size();
        if (!same) detail = "contour " + std::to_string(c) + " has " + std::to_string(ours[c].size()) +
                            " points, not " + std::to_string(reference[c].size());
        for (size_t i = 0; same && i < ours[c].size(); ++i) {
          const int64_t dx = std::abs(ours[c][i].x - reference[c][i].x);
          const int64_t dy = std::abs(ours[c][i].y - reference[c][i].y);
          // The stem hint map moves edges that lie between whole units onto them, and the
          // reference rounds some fonts' fractional coordinates to whole units.
          if ((dx > 1 && dx < 64) || (dy > 1 && dy < 64)) near = true;
          same = dx < 64 && dy < 64 && ours[c][i].on == reference[c][i].on;
          if (!same) {
            detail = "contour " + std::to_string(c) + " point " + std::to_string(i) + ": (" +
                     std::to_string(ours[c][i].x) + ", " + std::to_string(ours[c][i].y) + ") vs (" +
                     std::to_string(reference[c][i].x) + ", " + std::to_string(reference[c][i].y) + ")";
          }
        }
      }
    }
    if (same && near) ++counts.near;
    if (!same) {
      ++counts.mismatched;
      if (reported++ < 3) {
        const std::string message = path + " glyph " + std::to_string(g) +
                                    (error ? " raised an error" : " differs") + " (contours " +
                                    std::to_string(ours.size()) + " vs " +
                                    std::to_string(reference.size()) + "; " + detail + ")";
        if (std::getenv("SCRYVA_FONT_DIR") == nullptr) {
          ADD_FAILURE() << message;
        } else {
          std::printf("%s\n", message.c_str());
        }
      }
    }
  }
}

TEST(CffReferenceOutlineTest, GlyphOutlinesMatchTheReference) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::vector<std::string> files = FilesIn(kUrwOpenTypeDir, ".otf");
  if (const char* dir = std::getenv("SCRYVA_FONT_DIR")) {
    for (const std::string& f : FilesIn(dir, ".bin")) files.push_back(f);
  }
  if (files.empty()) GTEST_SKIP() << "no fonts installed (fonts-urw-base35)";
  FontCounts counts;
  RunInEngine(ctx, [&] {
    for (const std::string& file : files) CompareFont(ctx, file, counts);
  });
  std::printf("fonts: %d refused: %d glyphs: %d within 1/64 px: %d within a pixel: %d other: %d\n",
              counts.fonts, counts.refused, counts.glyphs,
              counts.glyphs - counts.near - counts.mismatched, counts.near, counts.mismatched);
  // The URW fonts have whole-unit coordinates: every point matches within 1/64 pixel.
  // Fonts from elsewhere are counted for the record.
  if (std::getenv("SCRYVA_FONT_DIR") == nullptr) {
    EXPECT_EQ(counts.mismatched, 0);
    EXPECT_EQ(counts.near, 0);
  }
}

}  // namespace
}  // namespace scryva::testing
