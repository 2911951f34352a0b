#include "fonts/programs/charstring_program.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "fonts/programs/charstring_interpreter.h"
#include "pdf/io/data_source_stream.h"

namespace scryva {

namespace {

// 1.0 for a positive term, -1.0 otherwise (0 counts as negative).
constexpr bool Positive(Fixed v) { return v > 0; }
Fixed Sign(Fixed v) { return Positive(v) ? kFixedOne : -kFixedOne; }
Fixed TimesSign(Fixed sign_of, Fixed v) { return Positive(sign_of) ? v : FixedNegate(v); }

}  // namespace

SplitMatrix SplitGlyphMatrix(const FixedMatrix& m) {
  SplitMatrix split;
  if (m.a != 0 && m.b != 0) {
    split.interpreter = kIdentityMatrix;
    split.residual = {m.a, m.b, m.c, m.d, 0, 0};
  } else if (m.b == 0) {
    split.residual = {Sign(m.a), 0, 0, Sign(m.d), 0, 0};
    split.interpreter = {TimesSign(m.a, m.a), 0, TimesSign(m.a, m.c), TimesSign(m.d, m.d), 0, 0};
  } else {
    split.residual = {0, Sign(m.b), Sign(m.c), 0, 0, 0};
    split.interpreter = {TimesSign(m.b, m.b), 0, TimesSign(m.b, m.d), TimesSign(m.c, m.c), 0, 0};
  }
  return split;
}

void CharstringProgram::DrawGlyph(GlyphOutlineSink& path, FixedMatrix& residual, uint32_t glyph,
                                  const FixedMatrix& m) {
  std::optional<DataSourceStream> stream;
  if (FontData()) stream.emplace(FontData(), 0);
  DataSourceStream* input = stream ? &*stream : nullptr;
  const ResolvedGlyph resolved = ResolveGlyph(glyph);
  // The glyph matrix includes the first font dictionary's matrix; a glyph of another
  // dictionary with a matrix of its own (CID-keyed fonts may mix units per em) is drawn
  // through its own matrix instead.
  FixedMatrix glyph_matrix = m;
  const FixedMatrix first = FontMatrix();
  if (resolved.dict != nullptr && !(resolved.dict->font_matrix == first)) {
    const FixedMatrix& own = resolved.dict->font_matrix;
    if (IsThousandthMatrix(first)) {
      // The first matrix stands for 0.001 exactly: undo it by 1000, not by the inverse of
      // its truncated value.
      const auto times_thousand = [](Fixed v) {
        return static_cast<Fixed>(std::clamp<int64_t>(int64_t{v} * 1000, kFixedMin, kFixedMax));
      };
      const FixedMatrix adjust{times_thousand(own.a), times_thousand(own.b), times_thousand(own.c),
                               times_thousand(own.d), times_thousand(own.tx), times_thousand(own.ty)};
      glyph_matrix = ConcatMatrix(adjust, m);
    } else if (const auto inverse = InvertMatrix(first)) {
      glyph_matrix = ConcatMatrix(ConcatMatrix(own, *inverse), m);
    }
  }
  const SplitMatrix split = SplitGlyphMatrix(glyph_matrix);
  residual = split.residual;
  if (resolved.draw) DrawResolvedGlyph(input, path, resolved, split.interpreter);
  RefreshCacheCost();
}

void CharstringProgram::DrawResolvedGlyph(DataSourceStream* stream, GlyphOutlineSink& path,
                                          const ResolvedGlyph& resolved,
                                          const FixedMatrix& matrix) {
  RunCharstring(*this, stream, path, CharstringRange(stream, resolved.glyph), *resolved.dict,
                matrix, false, 0, 0);
}

}  // namespace scryva
