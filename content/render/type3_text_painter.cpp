// Type 3 glyphs whose procedures paint their own colours: each glyph's procedure is run on
// the page, one glyph at a time, in a copy of the graphics state.

#include <utility>

#include "content/render/page_renderer.h"
#include "content/text/glyph_run.h"
#include "content/text/type3_font.h"
#include "content/text/type3_font_chain.h"
#include "fonts/font_cache.h"
#include "pdf/objects/content_scope.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

namespace {

// Puts the renderer's state, text matrices, content position and font chain back, also when
// a procedure fails.
template <class T>
class Restore {
 public:
  Restore(T& slot, T value) : slot_(slot), saved_(std::exchange(slot, std::move(value))) {}
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;
  ~Restore() { slot_ = std::move(saved_); }

 private:
  T& slot_;
  T saved_;
};

}  // namespace

void PageRenderer::PaintProcedureGlyphs(const GlyphRun& run) {
  EngineContext& ctx = Context();
  const auto& font = static_cast<const Type3Font&>(run.Font());
  const Type3FontChain chain{FontDictionaryKey(font.Dictionary()), type3_fonts_,
                             type3_fonts_ != nullptr ? type3_fonts_->depth + 1 : 1};
  Restore<const Type3FontChain*> fonts(type3_fonts_, &chain);
  const ContentScope* scope = State().resources;
  const OptionalObject inherited = scope != nullptr ? scope->Resources() : OptionalObject();
  Arena& arena = ctx.CurrentTask().TransientArena();
  for (size_t i = 0; i < run.Count(); ++i) {
    const GlyphRecord& g = run.At(i);
    if (g.glyph == 0) continue;
    ArenaCheckpoint checkpoint(arena);
    GraphicsState* copy = arena.New<GraphicsState>(State());
    struct StateBack {
      PageRenderer& renderer;
      GraphicsState* previous;
      ~StateBack() { renderer.ExchangeState(previous); }
    } state_back{*this, ExchangeState(copy)};
    Restore<FixedMatrix> tm(TextMatrix(), TextMatrix());
    Restore<FixedMatrix> tlm(TextLineMatrix(), TextLineMatrix());
    Restore<ContentPosition> position(Position(), Position());
    // Glyph space through the font matrix and the text rendering matrix lands with its
    // origin on the glyph's placement point (the rise included there).
    copy->Concat(FixedMatrix{kFixedOne, 0, 0, kFixedOne, g.placement.x, g.placement.y});
    copy->Concat(run.Trm());
    copy->Concat(font.FontMatrix());
    copy->font = PdfFontHandle();
    copy->stroke_paint = copy->fill_paint;
    copy->stroke_color = copy->fill_color;
    font.RunGlyphProc(*this, g.glyph, inherited);
  }
}

}  // namespace scryva
