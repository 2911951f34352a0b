#pragma once
// TrueType programs over fixture bytes, and helpers that load their glyphs, for the font tests.

#include <vector>

#include "fonts/programs/truetype_font_program.h"
#include "fonts/programs/truetype_glyph_loader.h"
#include "pdf/io/data_source_stream.h"
#include "runtime/task.h"
#include "tests/fonts/programs/font_fixture.h"
#include "tests/fonts/programs/outline_recorder.h"

namespace scryva::testing {

inline CountedHandle<TrueTypeFontProgram> MakeTrueTypeProgram(EngineContext& ctx, const FontBytes& bytes) {
  return MakeCounted<TrueTypeFontProgram>(ctx, ctx, bytes.Source());
}

// The load code of `glyph` at `pixels` per em (y up) into the program's load zone.
inline int32_t GlyphLoadCode(TrueTypeFontProgram& program, uint32_t glyph, int32_t pixels = 10) {
  DataSourceStream stream(program.FontData(), 0);
  const Fixed h = 4 * pixels * kFixedOne;
  return LoadGlyphOutline(program, stream, glyph, false, program.LoadZone(),
                          program.SizeFor(FixedMatrix{h, 0, 0, h, 0, 0}));
}

// The device points of `glyph` under the em-to-device matrix `m`: the loader's path taken
// through the matrix it hands back.
struct LoadedGlyph {
  std::vector<RecordedPoint> points;
  FixedMatrix out{7, 7, 7, 7, 7, 7};  // a marker: the loader did not set it
};
inline LoadedGlyph LoadDeviceGlyph(TrueTypeFontProgram& program, uint32_t glyph, const FixedMatrix& m) {
  OutlineRecorder recorder;
  LoadedGlyph loaded;
  LoadTrueTypeGlyph(program, recorder, loaded.out, glyph, m);
  for (RecordedPoint p : recorder.points) {
    if (p.kind != kOutlineClose) {
      const Fixed x = FixedMul(loaded.out.a, p.x) + FixedMul(loaded.out.c, p.y);
      const Fixed y = FixedMul(loaded.out.b, p.x) + FixedMul(loaded.out.d, p.y);
      p.x = x;
      p.y = y;
    }
    loaded.points.push_back(p);
  }
  return loaded;
}

}  // namespace scryva::testing
