// Accented characters of Type 1 charstrings (seac) beside the reference's outline of the same
// font program: the accent's side-bearing point lands where the format places it, whatever
// the side bearings of base and accent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/programs/charstring_interpreter.h"
#include "tests/fonts/programs/freetype_reference.h"
#include "tests/fonts/programs/memory_charstring_program.h"
#include "tests/fonts/programs/outline_recorder.h"
#include "tests/support/cff_writer.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {
namespace {

Bytes Rect(int sbx, int width, int x, int y, int w, int h) {
  return Cat({T1Int(sbx), T1Int(width), T1Op(13), T1Int(x), T1Int(y), T1Op(21), T1Int(w), T1Op(6),
              T1Int(h), T1Op(7), T1Int(-w), T1Op(6), T1Op(9), T1Op(14)});
}

TEST(Type1SeacReferenceTest, AccentPlacementMatchesTheReference) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  struct Case {
    int base_sbx, accent_sbx, asb, adx, ady;
  };
  const Case cases[] = {{0, 0, 0, 100, 200}, {20, 30, 30, 150, 120}, {45, 10, 10, -30, 300},
                        {15, 60, 60, 210, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "base sbx " << c.base_sbx << " accent sbx " << c.accent_sbx
                                      << " adx " << c.adx << " ady " << c.ady);
    const Bytes notdef = Cat({T1Int(0), T1Int(500), T1Op(13), T1Op(14)});
    const Bytes base = Rect(c.base_sbx, 600, 0, 0, 400, 650);
    const Bytes accent = Rect(c.accent_sbx, 300, 5, 500, 80, 120);
    const Bytes composite = Cat({T1Int(c.base_sbx), T1Int(600), T1Op(13), T1Int(c.asb), T1Int(c.adx),
                                 T1Int(c.ady), T1Int(65), T1Int(194), T1Escape(6)});
    const std::string font = WriteType1Font(
        "SeacTest", {{".notdef", notdef}, {"A", base}, {"acute", accent}, {"Aacute", composite}}, {},
        {{65, "A"}, {194, "acute"}, {193, "Aacute"}});
    const std::vector<uint8_t> bytes(font.begin(), font.end());
    FreeTypeFace face(bytes);
    ASSERT_TRUE(face);
    const FT_UInt glyph = FT_Get_Name_Index(face.Face(), const_cast<char*>("Aacute"));
    ASSERT_NE(glyph, 0u);
    std::vector<ReferenceContour> reference;
    ASSERT_TRUE(LoadReferenceOutline(face.Face(), glyph, reference));
    ASSERT_EQ(reference.size(), 2u);

    auto program = MakeCounted<MemoryCharstringProgram>(
        ctx, ctx, 1, std::vector<Bytes>{composite, base, accent},
        std::vector<std::string>{"Aacute", "A", "acute"});
    OutlineRecorder recorder;
    RunInEngine(ctx, [&] {
      RunCharstring(*program, nullptr, recorder, program->CharstringRange(nullptr, 0), program->Dict(),
                    kIdentityMatrix, false, 0, 0);
    });
    // Our accent comes first, then the base; the reference may order them either way.
    std::vector<std::pair<int64_t, int64_t>> ours, theirs;
    for (const RecordedPoint& p : recorder.points) {
      if (p.kind == kOutlineMove) ours.push_back({int64_t{p.x} * 64 >> 16, int64_t{p.y} * 64 >> 16});
    }
    for (const ReferenceContour& contour : reference) theirs.push_back({contour[0].x, contour[0].y});
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    EXPECT_EQ(ours, theirs);
  }
}

}  // namespace
}  // namespace scryva::testing
