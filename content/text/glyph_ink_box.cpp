#include "content/text/glyph_ink_box.h"

#include <algorithm>

#include "content/text/glyph_run.h"
#include "fonts/outline_scaled_font.h"
#include "fonts/pdf_font.h"
#include "fonts/programs/font_program.h"
#include "fonts/programs/glyph_outline_sink.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/fixed_matrix.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

constexpr FixedRect kNoInk{0x7FFFFFFF, 0x7FFFFFFF, static_cast<Fixed>(0x80000001),
                           static_cast<Fixed>(0x80000001)};

// The box of one glyph's outline points as the program writes them, before the residual
// matrix it leaves for the caller.
class OutlineBox final : public GlyphOutlineSink {
 public:
  void AddPoint(Fixed x, Fixed y, OutlinePointKind kind) override {
    if (kind == kOutlineClose) return;
    box_.x0 = std::min(box_.x0, x);
    box_.y0 = std::min(box_.y0, y);
    box_.x1 = std::max(box_.x1, x);
    box_.y1 = std::max(box_.y1, y);
    drawn_ = true;
  }
  // The box so far, and none again.
  std::optional<FixedRect> Take() {
    const std::optional<FixedRect> box = drawn_ ? std::optional<FixedRect>(box_) : std::nullopt;
    box_ = kNoInk;
    drawn_ = false;
    return box;
  }

 private:
  FixedRect box_ = kNoInk;
  bool drawn_ = false;
};

// The outline box and residual of the glyphs a run has drawn so far, by glyph. A run under
// one matrix draws the same outline for every use of a glyph, and long runs repeat a few
// glyphs many times: each distinct glyph runs its program once a run (as long as no other
// glyph takes its slot), rather than once per use.
class OutlineMemo {
 public:
  explicit OutlineMemo(Arena& arena)
      : slots_(static_cast<Slot*>(arena.Allocate(sizeof(Slot) * kSlots))) {
    for (size_t i = 0; i < kSlots; ++i) slots_[i].filled = false;
  }

  struct Slot {
    uint32_t glyph;
    bool filled;
    std::optional<FixedRect> box;
    FixedMatrix residual;
  };
  // The slot of `glyph`: filled when it holds that glyph's outline, else the caller fills it.
  Slot& Find(uint32_t glyph) {
    Slot& slot = slots_[(glyph * 2654435761u) >> (32 - kSlotBits)];
    if (slot.filled && slot.glyph != glyph) slot.filled = false;
    slot.glyph = glyph;
    return slot;
  }

 private:
  static constexpr int kSlotBits = 8;
  static constexpr size_t kSlots = size_t{1} << kSlotBits;
  Slot* slots_;
};

}  // namespace

std::optional<FixedRect> GlyphRunInkBox(const GlyphRun& run) {
  return GlyphRunInkBox(run, 0, run.Count());
}

bool GlyphDrawsInk(const GlyphRun& run, size_t index) {
  const std::optional<FixedRect> ink = GlyphRunInkBox(run, index, index + 1);
  return !ink || (ink->x0 <= ink->x1 && ink->y0 <= ink->y1);
}

std::optional<FixedRect> GlyphRunInkBox(const GlyphRun& run, size_t first, size_t end) {
  PdfFont& font = run.Font();
  if (font.IsType3()) return std::nullopt;
  const FontProgramHandle program = font.Program();
  if (!program || !program->HasOutlines()) return std::nullopt;
  EngineContext& ctx = program->Context();
  FixedRect ink = kNoInk;
  const size_t stop = std::min(end, run.Count());
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    OutlineBox outline;
    Arena& arena = ctx.CurrentTask().TransientArena();
    const ArenaCheckpoint checkpoint(arena);
    // One glyph needs no memo.
    OutlineMemo* memo = stop > first + 1 ? arena.New<OutlineMemo>(arena) : nullptr;
    // The programs draw through the font matrix followed by the glyph's matrix.
    const FixedMatrix matrix = OutlineScaledFont::GlyphMatrix(*program, run.Trm());
    for (size_t i = first; i < stop; ++i) {
      const GlyphRecord& g = run.At(i);
      OutlineMemo::Slot own{};
      OutlineMemo::Slot& drawn = memo != nullptr ? memo->Find(g.glyph) : own;
      if (!drawn.filled) {
        program->DrawGlyph(outline, drawn.residual, g.glyph, matrix);
        drawn.box = outline.Take();
        drawn.filled = true;
      }
      if (!drawn.box) continue;
      const FixedMatrix placed{kFixedOne, 0, 0, kFixedOne, g.placement.x, g.placement.y};
      const FixedRect device = TransformRectBounds(
          *drawn.box, ConcatMatrix(ConcatMatrix(drawn.residual, placed), run.RunMatrix()));
      ink.x0 = std::min(ink.x0, device.x0);
      ink.y0 = std::min(ink.y0, device.y0);
      ink.x1 = std::max(ink.x1, device.x1);
      ink.y1 = std::max(ink.y1, device.y1);
    }
  });
  if (!error) return ink;
  if (error->IsRuntime(kMalformed) || error->IsRuntime(kUnsupported)) return std::nullopt;
  ThrowError(ctx, *error);
}

}  // namespace scryva
