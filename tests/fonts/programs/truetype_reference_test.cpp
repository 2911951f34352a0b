// TrueType programs beside FreeType as a black-box reference, over the DejaVu fonts: glyph
// counts, names and character lookups; every glyph outline on the hinting grid; glyph bitmaps
// beside FreeType's unhinted renderings. With SCRYVA_GLYPH_SHEET set to a file name, also
// writes a sheet of accented letters: each line the engine's rendering above the reference's.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fonts/hinting/truetype_scaling.h"
#include "fonts/programs/truetype_font_program.h"
#include "fonts/programs/truetype_standard_data.h"
#include "fonts/scaled_font.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/fonts/programs/freetype_reference.h"
#include "tests/fonts/programs/truetype_fixture.h"
#include "tests/support/engine_scope.h"
#include "tests/support/png_image.h"

namespace scryva::testing {
namespace {

constexpr char kDejaVuDir[] = "/usr/share/fonts/truetype/dejavu";
const char* const kDejaVuCore[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
                                   "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"};

class TrueTypeReferenceTest : public ::testing::Test {
 protected:
  TestEngine engine;
  EngineContext& ctx = engine.Context();
};

#define LOAD_DEJAVU(name, data)                                                     \
  const auto data = ReadFontFile(std::string(kDejaVuDir) + "/" + (name));          \
  if (!data) GTEST_SKIP() << "fonts-dejavu-core is not installed";

TEST_F(TrueTypeReferenceTest, CountsNamesAndCharacterLookups) {
  for (const char* name : kDejaVuCore) {
    SCOPED_TRACE(name);
    LOAD_DEJAVU(name, data);
    FreeTypeFace face(*data);
    ASSERT_TRUE(face);
    ASSERT_EQ(FT_Select_Charmap(face.Face(), FT_ENCODING_UNICODE), 0);
    const FontBytes bytes(ctx, *data);
    RunInEngine(ctx, [&] {
      auto program = MakeTrueTypeProgram(ctx, bytes);
      ASSERT_EQ(program->GlyphCount(), static_cast<uint32_t>(face.Face()->num_glyphs));
      Arena& arena = ctx.CurrentTask().TransientArena();
      ArenaCheckpoint checkpoint(arena);
      const char* const* names = program->GlyphNames(arena);
      ASSERT_NE(names, nullptr);
      int differ = 0;
      for (uint32_t g = 0; g < program->GlyphCount(); ++g) {
        char reference[64] = {};
        FT_Get_Glyph_Name(face.Face(), g, reference, sizeof reference);
        // Three standard names are named after their characters here.
        std::string want = reference;
        if (want == ".null") want = "uni0000";
        if (want == "nonmarkingreturn") want = "uni000D";
        if (want == "nonbreakingspace") want = "uni00A0";
        differ += want != names[g];
      }
      EXPECT_EQ(differ, 0);
      const uint16_t* codes = program->CharToGlyph(arena, kCmapEncodingWinAnsi, false);
      for (int code = 32; code < 256; ++code) {
        EXPECT_EQ(codes[code], FT_Get_Char_Index(face.Face(), kWinAnsiUnicode[code])) << code;
      }
    });
  }
}

// A glyph's quadratic contours in 26.6 on the hinting grid, from FreeType's unscaled points.
struct QuadOutline {
  std::vector<int64_t> x, y;
  std::vector<bool> on;
  std::vector<int> ends;
};

// FreeType's unscaled glyph converted by the scaler, with components placed by their
// records: offsets scaled (and rounded to the pixel when the record asks), point numbers
// matched on the converted points.
// FreeType moves a glyph's points so that its side-bearing point lies at 0; the loader keeps
// the file's coordinates, so `shift_of` gives that move back (xMin - lsb, font units).
bool ReferenceQuads(FT_Face face, uint32_t glyph, const Scaler& scaler,
                    const std::function<int32_t(uint32_t)>& shift_of, QuadOutline& out, int depth = 0) {
  out = {};
  if (depth > 8 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_COMPOSITE) {
    const FT_Outline& o = slot->outline;
    const int32_t shift = o.n_points > 0 ? shift_of(glyph) : 0;
    for (int i = 0; i < o.n_points; ++i) {
      out.x.push_back(ScaleValue(scaler, static_cast<int32_t>(o.points[i].x) + shift));
      out.y.push_back(ScaleValue(scaler, static_cast<int32_t>(o.points[i].y)));
      out.on.push_back((FT_CURVE_TAG(o.tags[i]) & FT_CURVE_TAG_ON) != 0);
    }
    for (int c = 0; c < o.n_contours; ++c) out.ends.push_back(o.contours[c]);
    return true;
  }
  struct Sub {
    FT_Int index, arg1, arg2;
    FT_UInt flags;
    FT_Matrix m;
  };
  std::vector<Sub> subs(slot->num_subglyphs);
  for (FT_UInt i = 0; i < slot->num_subglyphs; ++i) {
    FT_Get_SubGlyph_Info(slot, i, &subs[i].index, &subs[i].flags, &subs[i].arg1, &subs[i].arg2, &subs[i].m);
  }
  for (const Sub& s : subs) {
    QuadOutline child;
    if (!ReferenceQuads(face, static_cast<uint32_t>(s.index), scaler, shift_of, child, depth + 1)) return false;
    if ((s.flags & (FT_SUBGLYPH_FLAG_SCALE | FT_SUBGLYPH_FLAG_XY_SCALE | FT_SUBGLYPH_FLAG_2X2)) != 0) {
      for (size_t i = 0; i < child.x.size(); ++i) {
        const double x = static_cast<double>(child.x[i]), y = static_cast<double>(child.y[i]);
        child.x[i] = std::llround((s.m.xx * x + s.m.xy * y) / 65536);
        child.y[i] = std::llround((s.m.yx * x + s.m.yy * y) / 65536);
      }
    }
    int64_t dx = 0, dy = 0;
    if ((s.flags & FT_SUBGLYPH_FLAG_ARGS_ARE_XY_VALUES) != 0) {
      dx = ScaleValue(scaler, s.arg1);
      dy = ScaleValue(scaler, s.arg2);
      if ((s.flags & FT_SUBGLYPH_FLAG_ROUND_XY_TO_GRID) != 0) {
        dx = RoundToPixel(static_cast<int32_t>(dx));
        dy = RoundToPixel(static_cast<int32_t>(dy));
      }
    } else {
      const size_t p = static_cast<size_t>(s.arg1), q = static_cast<size_t>(s.arg2);
      if (p >= out.x.size() || q >= child.x.size()) return false;
      dx = out.x[p] - child.x[q];
      dy = out.y[p] - child.y[q];
    }
    const int base = static_cast<int>(out.x.size());
    for (size_t i = 0; i < child.x.size(); ++i) {
      out.x.push_back(child.x[i] + dx);
      out.y.push_back(child.y[i] + dy);
      out.on.push_back(child.on[i]);
    }
    for (int e : child.ends) out.ends.push_back(base + e);
  }
  return true;
}

struct CubicPoint {
  double x, y;
  OutlinePointKind kind;
};

// The quadratic contours as cubic segments, exactly: a quadratic's controls lie two thirds of
// the way from its ends to its off-curve point.
std::vector<CubicPoint> ExactCubics(const QuadOutline& q) {
  std::vector<CubicPoint> out;
  int first = 0;
  for (int end : q.ends) {
    const int n = end - first + 1;
    const auto x = [&](int i) { return static_cast<double>(q.x[static_cast<size_t>(first + i % n)]); };
    const auto y = [&](int i) { return static_cast<double>(q.y[static_cast<size_t>(first + i % n)]); };
    const auto on = [&](int i) { return q.on[static_cast<size_t>(first + i % n)]; };
    if (n > 2) {
      int from = 1, to = n;
      if (on(0)) {
        out.push_back({x(0), y(0), kOutlineMove});
      } else if (on(1)) {
        out.push_back({x(1), y(1), kOutlineMove});
        from = 2;
        to = n + 1;
      } else {
        out.push_back({(x(0) + x(1)) / 2, (y(0) + y(1)) / 2, kOutlineMove});
      }
      for (int i = from; i <= to; ++i) {
        if (on(i)) {
          out.push_back({x(i), y(i), kOutlineLine});
          continue;
        }
        const int a = i + n - 1, b = i + 1;
        const double ax = on(a) ? x(a) : (x(a) + x(i)) / 2, ay = on(a) ? y(a) : (y(a) + y(i)) / 2;
        const double bx = on(b) ? x(b) : (x(b) + x(i)) / 2, by = on(b) ? y(b) : (y(b) + y(i)) / 2;
        out.push_back({ax + 2 * (x(i) - ax) / 3, ay + 2 * (y(i) - ay) / 3, kOutlineCurve});
        out.push_back({bx + 2 * (x(i) - bx) / 3, by + 2 * (y(i) - by) / 3, kOutlineCurve});
        out.push_back({bx, by, kOutlineCurve});
        if (on(b)) ++i;
      }
      out.push_back({0, 0, kOutlineClose});
    }
    first = end + 1;
  }
  return out;
}

TEST_F(TrueTypeReferenceTest, EveryOutlineMatchesOnTheHintingGrid) {
  int total = 0, composites = 0;
  for (const char* name : kDejaVuCore) {
    SCOPED_TRACE(name);
    LOAD_DEJAVU(name, data);
    FreeTypeFace face(*data);
    ASSERT_TRUE(face);
    const FontBytes bytes(ctx, *data);
    RunInEngine(ctx, [&] {
      auto program = MakeTrueTypeProgram(ctx, bytes);
      program->SetHintingEnabled(false);  // the reference here is unhinted
      const uint16_t upem = program->Tables().units_per_em;
      // 25 pixels per em, y up: the hinting grid is four times finer (100 pixels per em).
      const FixedMatrix m{25 * kFixedOne, 0, 0, 25 * kFixedOne, 0, 0};
      const Scaler scaler = MakeScaler(100 * kFixedOne, static_cast<Fixed>(upem) << 16);
      int off = 0, worst_glyph = -1;
      DataSourceStream stream(program->FontData(), 0);
      const auto shift_of = [&](uint32_t glyph) {
        const GlyphLocation at = LocateGlyph(*program, stream, glyph);
        const size_t p = static_cast<size_t>(at.position);
        const int32_t x_min = static_cast<int16_t>((*data)[p + 2] << 8 | (*data)[p + 3]);
        return x_min - program->ReadGlyphMetrics(stream, glyph, 0).left_side_bearing;
      };
      double worst = 0;
      for (uint32_t g = 1; g < program->GlyphCount(); ++g) {
        QuadOutline quads;
        ASSERT_TRUE(ReferenceQuads(face.Face(), g, scaler, shift_of, quads)) << g;
        FT_Load_Glyph(face.Face(), g, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE);
        composites += face.Face()->glyph->format == FT_GLYPH_FORMAT_COMPOSITE;
        const std::vector<CubicPoint> want = ExactCubics(quads);
        ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
        OutlineRecorder ours;
        FixedMatrix out;
        LoadTrueTypeGlyph(*program, ours, out, g, m);
        ++total;
        bool bad = ours.points.size() != want.size();
        for (size_t i = 0; !bad && i < want.size(); ++i) {
          // Our path is on the hinting grid in 16.16 with y flipped once more by `out`.
          const double dx = std::abs(ours.points[i].x / 1024.0 - want[i].x);
          const double dy = std::abs(-ours.points[i].y / 1024.0 - want[i].y);
          if (want[i].kind == kOutlineClose) continue;
          if (std::max(dx, dy) > worst) worst = std::max(dx, dy), worst_glyph = static_cast<int>(g);
          bad = ours.points[i].kind != want[i].kind || dx > 1.0 || dy > 1.0;
        }
        off += bad;
        if (bad && off <= 3) {
          ADD_FAILURE() << name << " glyph " << g << " differs";
        }
      }
      std::printf("%s: %u glyphs, %d outlines off by more than one 26.6 unit; largest difference %.3f (glyph %d)\n",
                  name, program->GlyphCount() - 1, off, worst, worst_glyph);
      EXPECT_EQ(off, 0);
    });
  }
  std::printf("%d outlines compared, %d of them composites\n", total, composites);
}

struct Rendering {
  IntRect box;
  std::vector<uint8_t> coverage;
  int64_t Sum() const {
    int64_t s = 0;
    for (uint8_t c : coverage) s += c;
    return s;
  }
  // The box of the inked pixels: the reference sizes its bitmaps by the points' control box,
  // which stray single-point contours and far control points widen.
  IntRect InkBox() const {
    IntRect ink{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    const int32_t width = box.x1 - box.x0;
    for (int32_t y = box.y0; y < box.y1; ++y) {
      for (int32_t x = box.x0; x < box.x1; ++x) {
        if (coverage[static_cast<size_t>((y - box.y0) * width + (x - box.x0))] == 0) continue;
        ink = {std::min(ink.x0, x), std::min(ink.y0, y), std::max(ink.x1, x + 1), std::max(ink.y1, y + 1)};
      }
    }
    return ink.x0 > ink.x1 ? IntRect{} : ink;
  }
};

bool RenderReference(FT_Face face, uint32_t glyph, int pixels, Rendering& out) {
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) return false;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& b = face->glyph->bitmap;
  out.box = {face->glyph->bitmap_left, -face->glyph->bitmap_top,
             face->glyph->bitmap_left + static_cast<int>(b.width),
             -face->glyph->bitmap_top + static_cast<int>(b.rows)};
  out.coverage.clear();
  for (unsigned y = 0; y < b.rows; ++y) {
    for (unsigned x = 0; x < b.width; ++x) out.coverage.push_back(b.buffer[y * b.pitch + static_cast<int>(x)]);
  }
  if (b.width == 0 || b.rows == 0) out.box = {};
  return true;
}

Rendering RenderOurs(EngineContext& ctx, FontProgram& program, ScaledFont& scaled, uint32_t glyph) {
  Rendering out;
  ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
  const GlyphBitmap* bitmap = scaled.GetGlyphBitmap({glyph, 0}, {&program});
  out.box = bitmap->box;
  out.coverage.assign(bitmap->Coverage(), bitmap->Coverage() + bitmap->Width() * bitmap->Height());
  return out;
}

TEST_F(TrueTypeReferenceTest, BitmapsMatchTheReferenceRendering) {
  for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif.ttf"}) {
    LOAD_DEJAVU(name, data);
    FreeTypeFace face(*data);
    ASSERT_TRUE(face);
    const FontBytes bytes(ctx, *data);
    RunInEngine(ctx, [&] {
      auto program = MakeTrueTypeProgram(ctx, bytes);
      program->SetHintingEnabled(false);  // the reference here is unhinted
      // FreeType draws a glyph whose side bearing differs from its xMin moved by the
      // difference; the loader keeps the file's coordinates, so such boxes are not compared.
      DataSourceStream stream(program->FontData(), 0);
      std::vector<bool> moved(program->GlyphCount(), false);
      int moved_count = 0;
      for (uint32_t g = 1; g < program->GlyphCount(); ++g) {
        const GlyphLocation at = LocateGlyph(*program, stream, g);
        if (at.length == 0) continue;
        const size_t p = static_cast<size_t>(at.position);
        const int32_t x_min = static_cast<int16_t>((*data)[p + 2] << 8 | (*data)[p + 3]);
        moved[g] = x_min != program->ReadGlyphMetrics(stream, g, 0).left_side_bearing;
        moved_count += moved[g];
      }
      std::printf("%s: %d glyphs with a side bearing other than their xMin\n", name, moved_count);
      for (int px : {8, 12, 16, 24, 32, 48}) {
        const Fixed em = px * kFixedOne;
        CountedHandle<ScaledFont> scaled = program->LookupScaledFont({em, 0, 0, -em, 0, 0});
        int glyphs = 0, box_off = 0;
        int64_t ours_sum = 0, reference_sum = 0;
        for (uint32_t g = 1; g < program->GlyphCount(); ++g) {
          Rendering reference;
          if (!RenderReference(face.Face(), g, px, reference)) continue;
          const Rendering ours = RenderOurs(ctx, *program, *scaled, g);
          ++glyphs;
          ours_sum += ours.Sum();
          reference_sum += reference.Sum();
          if (moved[g]) continue;
          const IntRect ours_ink = ours.InkBox(), reference_ink = reference.InkBox();
          if (RectIsEmpty(reference_ink) != RectIsEmpty(ours_ink) ||
              (!RectIsEmpty(ours_ink) &&
               (std::abs(ours_ink.x0 - reference_ink.x0) > 1 || std::abs(ours_ink.y0 - reference_ink.y0) > 1 ||
                std::abs(ours_ink.x1 - reference_ink.x1) > 1 || std::abs(ours_ink.y1 - reference_ink.y1) > 1))) {
            ++box_off;
            if (std::getenv("SCRYVA_SHOW_BOXES") != nullptr) {
              std::printf("  glyph %u: ours %d %d %d %d, reference %d %d %d %d\n", g, ours_ink.x0, ours_ink.y0,
                          ours_ink.x1, ours_ink.y1, reference_ink.x0, reference_ink.y0, reference_ink.x1,
                          reference_ink.y1);
            }
          }
        }
        const double ratio = static_cast<double>(ours_sum) / static_cast<double>(reference_sum);
        std::printf("%s %2d px: %d glyphs, %d boxes off by more than 1 px, coverage %.3f of the reference\n",
                    name, px, glyphs, box_off, ratio);
        EXPECT_EQ(box_off, 0) << name << " at " << px << " px";
        // As for the outline fonts: the glyph grid counts every cell an edge crosses, so small
        // glyphs carry a little more ink than the area-exact reference.
        const double allowance = px >= 24 ? 0.05 : px >= 16 ? 0.10 : px >= 12 ? 0.12 : 0.22;
        EXPECT_GT(ratio, 0.97) << name << " at " << px << " px";
        EXPECT_LT(ratio, 1.0 + allowance) << name << " at " << px << " px";
      }
    });
  }
}

// A sheet to look at: accented letters (composites) at 12, 24 and 48 px, the engine's line
// above the reference's.
TEST_F(TrueTypeReferenceTest, WritesAccentedSheet) {
  const char* target = std::getenv("SCRYVA_GLYPH_SHEET");
  if (target == nullptr) GTEST_SKIP() << "set SCRYVA_GLYPH_SHEET to write the sheet";
  LOAD_DEJAVU("DejaVuSerif.ttf", data);
  FreeTypeFace face(*data);
  ASSERT_TRUE(face);
  ASSERT_EQ(FT_Select_Charmap(face.Face(), FT_ENCODING_UNICODE), 0);
  const FontBytes bytes(ctx, *data);
  const std::u32string text = U"ÀÉÎÕÜÇåéïñøŷžǺ";
  GrayImage sheet;
  sheet.width = 760;
  sheet.height = 2 * (12 + 24 + 48) + 60;
  sheet.pixels.assign(static_cast<size_t>(sheet.width * sheet.height), 255);
  const auto paint = [&](const Rendering& r, int ox, int oy) {
    for (int y = r.box.y0; y < r.box.y1; ++y) {
      for (int x = r.box.x0; x < r.box.x1; ++x) {
        const int sx = ox + x, sy = oy + y;
        if (sx < 0 || sy < 0 || sx >= sheet.width || sy >= sheet.height) continue;
        uint8_t& p = sheet.pixels[static_cast<size_t>(sy * sheet.width + sx)];
        const uint8_t c = r.coverage[static_cast<size_t>((y - r.box.y0) * (r.box.x1 - r.box.x0) + (x - r.box.x0))];
        p = static_cast<uint8_t>(std::min<int>(p, 255 - c));
      }
    }
  };
  RunInEngine(ctx, [&] {
    auto program = MakeTrueTypeProgram(ctx, bytes);
    program->SetHintingEnabled(false);  // the reference here is unhinted
    int baseline = 4;
    for (int px : {12, 24, 48}) {
      const Fixed em = px * kFixedOne;
      CountedHandle<ScaledFont> scaled = program->LookupScaledFont({em, 0, 0, -em, 0, 0});
      for (int line = 0; line < 2; ++line) {
        baseline += px + px / 3;
        int pen = 4 << 6;
        for (char32_t c : text) {
          const uint32_t g = FT_Get_Char_Index(face.Face(), c);
          Rendering r;
          ASSERT_TRUE(RenderReference(face.Face(), g, px, r));
          const int advance = static_cast<int>(face.Face()->glyph->advance.x);
          if (line == 0) r = RenderOurs(ctx, *program, *scaled, g);
          paint(r, pen >> 6, baseline);
          pen += advance;
        }
      }
    }
  });
  EXPECT_TRUE(WriteGrayPng(target, sheet));
}

}  // namespace
}  // namespace scryva::testing
