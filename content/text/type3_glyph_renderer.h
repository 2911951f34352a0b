#pragma once
// How a Type 3 font has its glyph procedures drawn. Drawing a procedure takes a whole page
// renderer, which lies above the fonts it draws with: the renderer implements this and hands
// it to every Type 3 font it makes.

#include <cstdint>
#include <optional>

#include "fonts/glyph_bitmap.h"
#include "fonts/scaled_font.h"
#include "pdf/objects/optional_object.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class Type3Font;
class Type3ScaledFont;
struct Type3FontChain;

class Type3GlyphRenderer {
 public:
  // Replays glyph `glyph`'s procedure with `base` as the matrix from glyph space to the
  // device, into an offscreen buffer over `box` (device pixels, not empty), nothing of the
  // page leaking into it. The procedure's names resolve in the font's Resources, else in
  // `inherited`. With `coverage`, the buffer's alpha is copied there, box width bytes per row.
  // Errors of the procedure pass on. False when the procedure left out something that it
  // named (a font, an image, a shading, a pattern, a colour space, a graphics state) because
  // the resources lacked it or could not give it: what was drawn is then not the whole glyph.
  virtual bool RenderProcedure(const Type3Font& font, uint32_t glyph, const FixedMatrix& base,
                               const IntRect& box, const Type3FontChain* chain,
                               const OptionalObject& inherited, uint8_t* coverage) const = 0;

  // The coverage of a glyph of a Type 3 scaled font over the font's device box (within `clip`
  // when given), for the glyph cache.
  virtual GlyphBitmap* RenderBitmap(Type3ScaledFont& font, const GlyphKey& key,
                                    const GlyphSource& source,
                                    const std::optional<IntRect>& clip) const = 0;

 virtual ~Type3GlyphRenderer() = default;
};

}  // namespace scryva
