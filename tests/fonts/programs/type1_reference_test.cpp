// Every Type 1 font of fonts-urw-base35 beside FreeType's reading of it: glyph names in file
// order, font matrix, box and blue values, and every glyph outline point for point at one pixel
// per design unit (FreeType's unhinted outline at that size). Re-encoded copies of one font
// (hexadecimal eexec, lenIV -1 and 0) decrypt to the same charstrings and draw the same
// bitmaps. With SCRYVA_TYPE1_SHEET set to a file name, writes a sheet of glyphs to look at:
// each line the engine's rendering above the reference's.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_TYPE1_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <vector>

#include "fonts/programs/font_format.h"
#include "fonts/programs/type1_font_program.h"
#include "fonts/scaled_font.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/fonts/programs/font_fixture.h"
#include "tests/fonts/programs/freetype_reference.h"
#include "tests/fonts/programs/outline_recorder.h"
#include "tests/support/engine_scope.h"
#include "tests/support/png_image.h"
#include "tests/support/type1_writer.h"

namespace scryva::testing {
namespace {

std::vector<std::string> Type1Files() {
  std::vector<std::string> files;
  if (DIR* d = opendir(kUrwType1Dir)) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 3 && name.ends_with(".t1")) files.push_back(std::string(kUrwType1Dir) + "/" + name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Our points as contours in 1/64 units: moves start contours, curve points are off-curve
// except every third; a closing point that repeats the start and lines of no length are dropped
// (the reference leaves both out).
std::vector<ReferenceContour> Contours(const std::vector<RecordedPoint>& points) {
  std::vector<ReferenceContour> contours;
  int curve_index = 0;
  for (const RecordedPoint& p : points) {
    const ReferencePoint q{(int64_t{p.x} * 64 + 0x8000) >> 16, (int64_t{p.y} * 64 + 0x8000) >> 16, true};
    if (p.kind == kOutlineMove) {
      contours.emplace_back();
      curve_index = 0;
    }
    if (p.kind == kOutlineClose) continue;
    ReferencePoint point = q;
    if (p.kind == kOutlineCurve) point.on = ++curve_index % 3 == 0;
    contours.back().push_back(point);
  }
  return contours;
}

void Normalise(std::vector<ReferenceContour>& contours) {
  for (ReferenceContour& c : contours) {
    ReferenceContour kept;
    for (const ReferencePoint& p : c) {
      if (!kept.empty() && p.on && kept.back().on && p.x == kept.back().x && p.y == kept.back().y) continue;
      kept.push_back(p);
    }
    while (kept.size() > 1 && kept.back().on && kept.back().x == kept.front().x && kept.back().y == kept.front().y) {
      kept.pop_back();
    }
    c = kept;
  }
  std::erase_if(contours, [](const ReferenceContour& c) { return c.size() < 2; });
  // Accented characters draw accent and base in either order.
  std::stable_sort(contours.begin(), contours.end(), [](const ReferenceContour& a, const ReferenceContour& b) {
    return std::pair(a[0].x, a[0].y) < std::pair(b[0].x, b[0].y);
  });
}

// The reference's number of our glyph g: file order, except that .notdef (at `notdef`) is
// moved to the front in exchange for the first glyph.
FT_UInt ReferenceIndex(uint32_t g, uint32_t notdef) {
  if (notdef == 0 || notdef == UINT32_MAX) return g;
  return g == 0 ? notdef : g == notdef ? 0 : g;
}

uint32_t NotdefGlyph(const Type1FontProgram& program) {
  for (uint32_t g = 0; g < program.GlyphCount(); ++g) {
    if (std::string_view(program.Charstring(g).name) == ".notdef") return g;
  }
  return UINT32_MAX;
}

// Empty when the outlines agree within 1/64 pixel; otherwise what differs first.
std::string CompareOutlines(const std::vector<ReferenceContour>& ours,
                            const std::vector<ReferenceContour>& reference) {
  if (ours.size() != reference.size()) {
    return std::to_string(ours.size()) + " contours, not " + std::to_string(reference.size());
  }
  for (size_t c = 0; c < ours.size(); ++c) {
    if (ours[c].size() != reference[c].size()) {
      return "contour " + std::to_string(c) + " has " + std::to_string(ours[c].size()) + " points, not " +
             std::to_string(reference[c].size());
    }
    for (size_t i = 0; i < ours[c].size(); ++i) {
      const ReferencePoint& a = ours[c][i];
      const ReferencePoint& b = reference[c][i];
      if (std::abs(a.x - b.x) > 1 || std::abs(a.y - b.y) > 1 || a.on != b.on) {
        return "contour " + std::to_string(c) + " point " + std::to_string(i) + ": (" + std::to_string(a.x) +
               ", " + std::to_string(a.y) + ") vs (" + std::to_string(b.x) + ", " + std::to_string(b.y) + ")";
      }
    }
  }
  return {};
}

class Type1ReferenceTest : public ::testing::Test {
 protected:
  CountedHandle<Type1FontProgram> Load(const Bytes& data) {
    bytes_.emplace_back(ctx, data);
    CountedHandle<Type1FontProgram> program;
    RunInEngine(ctx, [&] { program = MakeCounted<Type1FontProgram>(ctx, ctx, bytes_.back().Source()); });
    return program;
  }

  TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::vector<FontBytes> bytes_;
};

TEST_F(Type1ReferenceTest, UrwFontsMatchTheReference) {
  const std::vector<std::string> files = Type1Files();
  if (files.empty()) GTEST_SKIP() << "fonts-urw-base35 is not installed";
  EXPECT_EQ(files.size(), 35u);
  int glyphs = 0, mismatched = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const auto data = ReadFontFile(path);
    ASSERT_TRUE(data);
    FreeTypeFace face(*data);
    ASSERT_TRUE(face);
    FT_Face f = face.Face();
    CountedHandle<Type1FontProgram> program = Load(*data);
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->IsUsable());
    ASSERT_EQ(program->GlyphCount(), static_cast<uint32_t>(f->num_glyphs));

    // The reference moves .notdef to glyph 0; file order otherwise.
    std::vector<std::string> names(program->GlyphCount()), theirs(program->GlyphCount());
    RunInEngine(ctx, [&] {
      ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
      const char* const* ours = program->GlyphNames(ctx.CurrentTask().TransientArena());
      for (uint32_t g = 0; g < program->GlyphCount(); ++g) names[g] = ours[g];
    });
    for (uint32_t g = 0; g < theirs.size(); ++g) {
      char name[128] = {};
      FT_Get_Glyph_Name(f, g, name, sizeof(name));
      theirs[g] = name;
    }
    const auto notdef_name = std::find(names.begin(), names.end(), ".notdef");
    if (notdef_name != names.end() && notdef_name != names.begin()) {
      std::iter_swap(theirs.begin(), theirs.begin() + (notdef_name - names.begin()));
    }
    EXPECT_EQ(names, theirs);

    FT_Fixed matrix[6] = {}, bbox[4] = {};
    for (int i = 0; i < 6; ++i) {
      FT_Get_PS_Font_Value(f, PS_DICT_FONT_MATRIX, static_cast<FT_UInt>(i), &matrix[i], sizeof(FT_Fixed));
    }
    for (int i = 0; i < 4; ++i) {
      FT_Get_PS_Font_Value(f, PS_DICT_FONT_BBOX, static_cast<FT_UInt>(i), &bbox[i], sizeof(FT_Fixed));
    }
    // The reference reports the matrix and BlueScale times the units per em.
    const FixedMatrix m = program->FontMatrix();
    const Fixed ours_matrix[6] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
    for (int i = 0; i < 6; ++i) EXPECT_LE(std::abs(ours_matrix[i] - matrix[i] / 1000), 1) << "matrix " << i;
    const FixedRect& box = program->FontBBox();
    EXPECT_EQ((std::vector<FT_Fixed>{box.x0, box.y0, box.x1, box.y1}), std::vector<FT_Fixed>(bbox, bbox + 4));
    PS_PrivateRec priv;
    ASSERT_EQ(FT_Get_PS_Font_Private(f, &priv), 0);
    const CffFontDict& dict = program->FontDict();
    ASSERT_EQ(dict.blue_values.count, priv.num_blue_values);
    for (int i = 0; i < dict.blue_values.count; ++i) {
      EXPECT_EQ(dict.blue_values.values[i], Fixed{priv.blue_values[i]} << 16);
    }
    EXPECT_LE(std::abs(dict.blue_scale - priv.blue_scale / 1000), 1);

    // Outlines: the reference unhinted at one pixel per unit; ours through the hint map at the
    // identity (whole-unit edges stay where they are).
    ASSERT_EQ(f->units_per_EM, 1000);
    int reported = 0;
    const uint32_t notdef = NotdefGlyph(*program);
    for (uint32_t g = 0; g < program->GlyphCount(); ++g) {
      const FT_UInt index = ReferenceIndex(g, notdef);
      std::vector<ReferenceContour> reference;
      if (!LoadReferenceOutline(f, index, reference)) continue;
      OutlineRecorder recorder;
      FixedMatrix residual;
      const auto error = CaptureError(ctx, [&] {
        ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
        program->DrawGlyph(recorder, residual, g, kIdentityMatrix);
      });
      ++glyphs;
      std::vector<ReferenceContour> ours = Contours(recorder.points);
      Normalise(ours);
      Normalise(reference);
      const std::string difference = error ? "an error" : CompareOutlines(ours, reference);
      if (!difference.empty()) {
        ++mismatched;
        if (reported++ < 3) ADD_FAILURE() << names[g] << ": " << difference;
      }
    }
  }
  std::printf("%zu Type 1 fonts, %d glyph outlines, %d differ from the reference\n", files.size(), glyphs,
              mismatched);
}

struct Rendering {
  IntRect box;
  std::vector<uint8_t> coverage;
  friend bool operator==(const Rendering&, const Rendering&) = default;
};

Rendering RenderOurs(EngineContext& ctx, FontProgram& program, ScaledFont& scaled, uint32_t glyph) {
  Rendering out;
  RunInEngine(ctx, [&] {
    ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
    const GlyphBitmap* bitmap = scaled.GetGlyphBitmap({glyph, 0}, {&program});
    out.box = bitmap->box;
    out.coverage.assign(bitmap->Coverage(), bitmap->Coverage() + bitmap->Width() * bitmap->Height());
  });
  return out;
}

bool RenderReference(FT_Face face, uint32_t glyph, int pixels, Rendering& out) {
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) return false;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& b = face->glyph->bitmap;
  out.box = {face->glyph->bitmap_left, -face->glyph->bitmap_top,
             face->glyph->bitmap_left + static_cast<int>(b.width), -face->glyph->bitmap_top + static_cast<int>(b.rows)};
  out.coverage.clear();
  for (unsigned y = 0; y < b.rows; ++y) {
    for (unsigned x = 0; x < b.width; ++x) out.coverage.push_back(b.buffer[y * b.pitch + static_cast<int>(x)]);
  }
  if (b.width == 0 || b.rows == 0) out.box = {};
  return true;
}

TEST_F(Type1ReferenceTest, ReencodedCopiesDecryptAndDrawAlike) {
  const auto data = ReadFontFile(std::string(kUrwType1Dir) + "/NimbusSans-Regular.t1");
  if (!data) GTEST_SKIP() << "fonts-urw-base35 is not installed";
  CountedHandle<Type1FontProgram> original = Load(*data);
  ASSERT_TRUE(original);
  EXPECT_FALSE(original->EexecWasHex());
  // The charstrings as an independent decryption of the file gives them: Subrs, then glyphs.
  const std::vector<Bytes> strings = Type1BinaryStrings(*data);
  ASSERT_EQ(strings.size(), size_t{original->SubrCount()} + original->GlyphCount());
  for (uint32_t i = 0; i < original->SubrCount(); ++i) {
    const Type1Subr& subr = original->Subr(i);
    ASSERT_EQ(Bytes(subr.data, subr.data + subr.length), strings[i]) << "subr " << i;
  }
  for (uint32_t g = 0; g < original->GlyphCount(); ++g) {
    const Type1Charstring& c = original->Charstring(g);
    ASSERT_EQ(Bytes(c.data, c.data + c.length), strings[original->SubrCount() + g]) << c.name;
  }
  const Fixed em = 24 * kFixedOne;
  CountedHandle<ScaledFont> original_scaled;
  RunInEngine(ctx, [&] { original_scaled = original->LookupScaledFont({em, 0, 0, -em, 0, 0}); });
  struct Copy {
    bool hex;
    int len_iv;
  };
  for (const Copy& copy : {Copy{true, 4}, Copy{true, -1}, Copy{false, 0}, Copy{false, -1}}) {
    SCOPED_TRACE(::testing::Message() << (copy.hex ? "hexadecimal" : "binary") << " lenIV " << copy.len_iv);
    const Bytes reencoded = ReencodeType1(*data, copy.hex, copy.len_iv);
    ASSERT_FALSE(reencoded.empty());
    CountedHandle<Type1FontProgram> program = Load(reencoded);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->EexecWasHex(), copy.hex);
    EXPECT_EQ(program->LenIV(), copy.len_iv);
    ASSERT_EQ(program->GlyphCount(), original->GlyphCount());
    ASSERT_EQ(program->SubrCount(), original->SubrCount());
    for (uint32_t g = 0; g < program->GlyphCount(); ++g) {
      const Type1Charstring& a = program->Charstring(g);
      const Type1Charstring& b = original->Charstring(g);
      ASSERT_STREQ(a.name, b.name);
      ASSERT_EQ(Bytes(a.data, a.data + a.length), Bytes(b.data, b.data + b.length)) << a.name;
    }
    CountedHandle<ScaledFont> scaled;
    RunInEngine(ctx, [&] { scaled = program->LookupScaledFont({em, 0, 0, -em, 0, 0}); });
    for (uint32_t g = 0; g < program->GlyphCount(); ++g) {
      ASSERT_EQ(RenderOurs(ctx, *program, *scaled, g), RenderOurs(ctx, *original, *original_scaled, g)) << g;
    }
  }
}

// Glyph bitmaps of two Type 1 fonts beside the reference's unhinted rendering: boxes within a
// pixel, ink within a few per cent (the glyph grid counts every cell an edge crosses as
// covered, so small sizes carry a little more ink than the area-exact reference).
TEST_F(Type1ReferenceTest, BitmapsMatchTheReferenceRendering) {
  for (const char* name : {"NimbusSans-Regular.t1", "NimbusRoman-Italic.t1"}) {
    const auto data = ReadFontFile(std::string(kUrwType1Dir) + "/" + name);
    if (!data) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    FreeTypeFace face(*data);
    ASSERT_TRUE(face);
    CountedHandle<Type1FontProgram> program = Load(*data);
    ASSERT_TRUE(program);
    for (int px : {12, 24, 48}) {
      const Fixed em = px * kFixedOne;
      CountedHandle<ScaledFont> scaled;
      RunInEngine(ctx, [&] { scaled = program->LookupScaledFont({em, 0, 0, -em, 0, 0}); });
      int box_off = 0;
      int64_t ours_sum = 0, reference_sum = 0;
      for (uint32_t g = 0; g < program->GlyphCount(); ++g) {
        const char* glyph_name = program->Charstring(g).name;
        Rendering reference;
        if (!RenderReference(face.Face(), FT_Get_Name_Index(face.Face(), const_cast<char*>(glyph_name)), px,
                             reference)) {
          continue;
        }
        const Rendering ours = RenderOurs(ctx, *program, *scaled, g);
        for (uint8_t c : ours.coverage) ours_sum += c;
        for (uint8_t c : reference.coverage) reference_sum += c;
        if (RectIsEmpty(reference.box) != RectIsEmpty(ours.box) ||
            (!RectIsEmpty(ours.box) &&
             (std::abs(ours.box.x0 - reference.box.x0) > 1 || std::abs(ours.box.y0 - reference.box.y0) > 1 ||
              std::abs(ours.box.x1 - reference.box.x1) > 1 || std::abs(ours.box.y1 - reference.box.y1) > 1))) {
          ++box_off;
        }
      }
      const double ratio = static_cast<double>(ours_sum) / static_cast<double>(reference_sum);
      std::printf("%s %2d px: %d boxes off by more than 1 px, ink %.3f of the reference\n", name, px, box_off,
                  ratio);
      EXPECT_EQ(box_off, 0) << name << " " << px;
      EXPECT_GT(ratio, 0.97) << name << " " << px;
      EXPECT_LT(ratio, px >= 48 ? 1.05 : px >= 24 ? 1.07 : 1.14) << name << " " << px;
    }
  }
}

// A sheet to look at: each font's line from the engine above the reference's, at 24 px. The
// fonts are URW's NimbusRoman-Regular and any files named in SCRYVA_TYPE1_FONTS (colon-separated).
TEST_F(Type1ReferenceTest, WritesGlyphSheet) {
  const char* target = std::getenv("SCRYVA_TYPE1_SHEET");
  if (target == nullptr) GTEST_SKIP() << "set SCRYVA_TYPE1_SHEET to write the sheet";
  std::vector<std::string> fonts = {std::string(kUrwType1Dir) + "/NimbusRoman-Regular.t1"};
  if (const char* more = std::getenv("SCRYVA_TYPE1_FONTS")) {
    std::string list = more;
    for (size_t start = 0; start < list.size();) {
      const size_t end = std::min(list.find(':', start), list.size());
      fonts.push_back(list.substr(start, end - start));
      start = end + 1;
    }
  }
  constexpr int kPx = 24, kLine = 32, kPerLine = 40;
  GrayImage sheet;
  sheet.width = kPerLine * 26 + 20;
  sheet.height = static_cast<int>(fonts.size()) * 2 * kLine + 20;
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
  for (size_t f = 0; f < fonts.size(); ++f) {
    const auto data = ReadFontFile(fonts[f]);
    ASSERT_TRUE(data) << fonts[f];
    FreeTypeFace face(*data);
    ASSERT_TRUE(face);
    CountedHandle<Type1FontProgram> program = Load(*data);
    ASSERT_TRUE(program);
    const Fixed em = kPx * kFixedOne;
    CountedHandle<ScaledFont> scaled;
    RunInEngine(ctx, [&] { scaled = program->LookupScaledFont({em, 0, 0, -em, 0, 0}); });
    const int base = 10 + static_cast<int>(f) * 2 * kLine + kLine - 8;
    for (uint32_t g = 0; g < program->GlyphCount() && g < kPerLine; ++g) {
      const int x = 10 + static_cast<int>(g) * 26;
      paint(RenderOurs(ctx, *program, *scaled, g), x, base);
      Rendering reference;
      if (RenderReference(face.Face(), FT_Get_Name_Index(face.Face(), const_cast<char*>(program->Charstring(g).name)),
                          kPx, reference)) {
        paint(reference, x, base + kLine);
      }
    }
  }
  ASSERT_TRUE(WriteGrayPng(target, sheet));
}

// The Type 1 fonts of a directory (SCRYVA_TYPE1_DIR, such as the FontFile streams that
// tools/check_type1_corpus.py extracts from a PDF corpus): each loads, is refused as malformed or
// is unusable, and the glyph counts of those that load equal the reference's. Outline figures
// are printed: points within 1/64 pixel, and glyphs that differ.
TEST_F(Type1ReferenceTest, DirectoryFontsMatchTheReference) {
  const char* dir = std::getenv("SCRYVA_TYPE1_DIR");
  if (dir == nullptr) GTEST_SKIP() << "set SCRYVA_TYPE1_DIR to compare the fonts of a directory";
  std::vector<std::string> files;
  if (DIR* d = opendir(dir)) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.ends_with(".t1") || name.ends_with(".pfa")) files.push_back(std::string(dir) + "/" + name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  int loaded = 0, refused = 0, unknown = 0, unusable = 0, glyphs = 0, differ = 0;
  for (const std::string& path : files) {
    const auto data = ReadFontFile(path);
    ASSERT_TRUE(data);
    const FontBytes bytes(ctx, *data);
    CountedHandle<Type1FontProgram> program;
    bool type1 = false;
    const auto error = TryRun(ctx, [&] {
      type1 = DetectFontFormat(ctx, bytes.Source()) == kFontFormatType1;
      if (type1) program = MakeCounted<Type1FontProgram>(ctx, ctx, bytes.Source());
    });
    if (!type1 && !error) {
      ++unknown;
      std::printf("%s: not recognised\n", path.c_str());
      continue;
    }
    if (error) {
      EXPECT_TRUE(error->IsRuntime(kMalformed)) << path;
      ++refused;
      std::printf("%s: refused (%s %d)\n", path.c_str(), error->domain, error->code);
      continue;
    }
    ++loaded;
    if (!program->IsUsable()) {
      ++unusable;
      std::printf("%s: unusable\n", path.c_str());
    }
    FreeTypeFace face(*data);
    if (!face) {
      std::printf("%s: the reference cannot open it\n", path.c_str());
      continue;
    }
    EXPECT_EQ(program->GlyphCount(), static_cast<uint32_t>(face.Face()->num_glyphs)) << path;
    if (face.Face()->units_per_EM != 1000 || !IsThousandthMatrix(program->FontMatrix())) continue;
    const uint32_t notdef = NotdefGlyph(*program);
    for (uint32_t g = 0; g < program->GlyphCount(); ++g) {
      const FT_UInt index = ReferenceIndex(g, notdef);
      std::vector<ReferenceContour> reference;
      if (!LoadReferenceOutline(face.Face(), index, reference)) continue;
      OutlineRecorder recorder;
      FixedMatrix residual;
      const auto draw_error = CaptureError(ctx, [&] {
        ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
        program->DrawGlyph(recorder, residual, g, kIdentityMatrix);
      });
      ++glyphs;
      std::vector<ReferenceContour> ours = Contours(recorder.points);
      Normalise(ours);
      Normalise(reference);
      const std::string difference = draw_error ? "an error" : CompareOutlines(ours, reference);
      if (!difference.empty() && differ++ < 20) {
        std::printf("%s glyph %s: %s\n", path.c_str(), program->Charstring(g).name, difference.c_str());
      }
    }
  }
  std::printf("%zu files: %d loaded (%d unusable), %d refused, %d not recognised; %d glyph outlines, %d differ\n",
              files.size(), loaded, unusable, refused, unknown, glyphs, differ);
}

}  // namespace
}  // namespace scryva::testing
