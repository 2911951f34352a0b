#pragma once
// Type 3 glyphs rendered as coverage bitmaps: the glyph's procedure is replayed through a
// page renderer of its own into an offscreen buffer, and the buffer's alpha is the coverage.

#include <cstdint>
#include <optional>

#include "content/text/type3_glyph_renderer.h"
#include "fonts/font_resources.h"
#include "fonts/glyph_bitmap.h"
#include "fonts/pdf_font.h"
#include "fonts/scaled_font.h"
#include "pdf/objects/optional_object.h"
#include "runtime/auxiliary_task.h"

namespace scryva {

class TaskEvent;

// The Type 3 maker of the font cache (fonts/type3_font_maker.h): its fonts draw their glyphs
// through the page renderer, as the functions below do.
PdfFontHandle MakeType3Font(const PdfObject& dictionary, const FontResources& resources);

// Replays glyph `glyph`'s procedure with `base` as the matrix from glyph space to the device,
// into an offscreen buffer over `box` (device pixels, not empty) with glyph-local caches, so
// nothing of the page leaks into the glyph. The procedure's names resolve in the font's
// Resources, else in `inherited`. With `coverage`, the buffer's alpha is copied there, row
// by row (box width bytes per row). Errors of the procedure pass on. False when the procedure
// left out something that it named (see Type3GlyphRenderer::RenderProcedure).
bool RenderGlyphProcedure(const Type3Font& font, uint32_t glyph, const FixedMatrix& base,
                          const IntRect& box, const Type3FontChain* chain,
                          const OptionalObject& inherited, uint8_t* coverage);

// The coverage of a glyph of a Type 3 scaled font over the font's device box (within `clip`
// when given). Glyph 0 gives a cleared bitmap. Runtime code 2 when the source's program is
// not a live Type 3 program or the glyph's entry is not a stream.
GlyphBitmap* RenderType3GlyphBitmap(Type3ScaledFont& font, const GlyphKey& key,
                                    const GlyphSource& source,
                                    const std::optional<IntRect>& clip);

// RenderType3GlyphBitmap, moved to a Type3GlyphTask on a fresh stack when the current task's
// stack is nearly used up; the task's error is raised again here.
GlyphBitmap* RenderType3GlyphOnTask(Type3ScaledFont& font, const GlyphKey& key,
                                    const GlyphSource& source,
                                    const std::optional<IntRect>& clip);

// Renders one glyph bitmap on its own stack and stores the result or the error; sets `done`
// in every case.
class Type3GlyphTask final : public AuxiliaryTask {
 public:
  Type3GlyphTask(EngineContext& ctx, Type3ScaledFont& font, const GlyphKey& key,
                 const GlyphSource& source, const std::optional<IntRect>& clip, TaskEvent& done);

  void Run(EngineContext& ctx) override;
  GlyphBitmap* Result() const { return result_; }

 private:
  Type3ScaledFont& font_;
  GlyphKey key_;
  GlyphSource source_;
  std::optional<IntRect> clip_;
  GlyphBitmap* result_ = nullptr;
};

}  // namespace scryva
