#pragma once
// A text-showing operator as glyphs: one record per glyph with its selector and four points
// in user space, plus the matrices that take those points to the device. The renderer paints
// runs; text consumers read glyph and character positions from them.

#include <cstddef>
#include <cstdint>

#include "content/consumer/content_position.h"
#include "content/consumer/graphics_state.h"
#include "content/operators/recorded_operator.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_point.h"
#include "runtime/chunked_sequence.h"
#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"

namespace scryva {

class Arena;

struct GlyphRecord {
  // The glyph index, CID or name index, as the font's program selects glyphs.
  uint32_t glyph = 0;
  // Where the glyph origin is put: the origin, less the position vector in vertical writing.
  FixedPoint placement;
  // The origin plus the glyph's own advance, spacing left out.
  FixedPoint end;
  // The pen before the glyph.
  FixedPoint origin;
  // The pen after the glyph, spacing included.
  FixedPoint next;
  // How far Rebase moved the glyph, in user space.
  FixedPoint shift;
  // Set by Rebase on the first glyph of each moved segment.
  bool segment_start = false;
};

// [size x Th, 0, 0, size, 0, rise] followed by `text_matrix`.
FixedMatrix TextRenderingMatrix(const GraphicsState& state, const FixedMatrix& text_matrix);

// n / 1000 for a TJ number n in 16.16, with the 16777/2^24 constant: 1000 gives 65535. The
// product is taken in 64 bits, so the usual -1000 (and anything up to the 16.16 range) is exact.
constexpr Fixed TextAdjustment(Fixed n) {
  return static_cast<Fixed>((static_cast<int64_t>(n >> 8) * 16777) >> 16);
}

class GlyphRun {
 public:
  // Requires the font (runtime code 2 without one). A font without a code map gives an empty
  // run; one that only cannot draw still decodes its glyphs.
  GlyphRun(Arena& arena, GraphicsState& state, const FixedMatrix& run_matrix,
           const FixedMatrix& text_matrix);

  // Tj: appends the glyphs of one string, moves `tm` past them and writes its new
  // translation into the record's end position.
  void AppendString(const uint8_t* bytes, size_t length, FixedMatrix& tm,
                    TextBoundsRecord& record);
  // TJ: strings and adjustments.
  void AppendPositioned(const PackedTextArray& array, FixedMatrix& tm, TextBoundsRecord& record);
  // Parts of an operation, for painting a long one a piece at a time: up to `most` glyphs of
  // a string, returning the bytes they took (all of them in a font without a code map), and a
  // TJ number's move of the pen, returning the move in text space units. Each string part is
  // a segment of its own.
  size_t AppendStringPart(const uint8_t* bytes, size_t length, size_t most, FixedMatrix& tm);
  // Room for `count` more glyphs: a piece reserves its records at once, since each step of
  // growth leaves the old storage on the arena.
  void ReserveGlyphs(size_t count) {
    if (usable_) glyphs_.Reserve(glyphs_.Size() + count);
  }
  Fixed MovePen(Fixed number, FixedMatrix& tm) const;
  // The user-space box of the glyphs (the font box at every placement), or the empty box
  // {0x7FFFFFFF, 0x7FFFFFFF, 0x80000001, 0x80000001} for no glyphs.
  FixedRect Bounds() const;
  // The device box of the glyph quads (origin to own end point, descent to ascent) under the
  // run matrix, as the glyphs stand now; the empty box above for no glyphs.
  FixedRect UserBounds() const;
  // The same before Rebase moved any glyph.
  FixedRect BaseBounds() const { return rebased_ ? base_bounds_ : UserBounds(); }
  // The font object's identity: runs in one font share it.
  uintptr_t FontKey() const { return reinterpret_cast<uintptr_t>(font_); }

  size_t Count() const { return glyphs_.Size(); }
  const GlyphRecord& At(size_t index) const { return glyphs_[index]; }
  // Runtime code 2 at or beyond the count.
  const GlyphRecord& AtChecked(size_t index) const;
  const ArenaVector<uint32_t>& Starts() const { return starts_; }
  const ArenaVector<Fixed>& Adjustments() const { return adjustments_; }

  // The point k/n of the way from a glyph's origin to its next origin (`use_next`) or end.
  FixedPoint CharacterTextPoint(size_t glyph, int32_t k, int32_t n, bool use_next) const;
  FixedPoint CharacterDevicePoint(size_t glyph, int32_t k, int32_t n) const;
  // CharacterDevicePoint of glyph `glyph` of shown string `segment` (runtime code 2 for a
  // segment or glyph beyond the run).
  FixedPoint GlyphDevicePoint(size_t segment, size_t glyph, int32_t k, int32_t n) const;
  FixedPoint EndDevicePoint() const;
  // GlyphDevicePoint measured toward the glyph's own end instead of the next origin: where
  // the glyph's ink stops, spacing left out.
  FixedPoint CharacterInkDevicePoint(size_t segment, size_t glyph, int32_t k, int32_t n) const;
  // The device box of the quad from `start` to `end` (device points) widened by the run's
  // descent and ascent vectors.
  FixedRect QuadBounds(const FixedPoint& start, const FixedPoint& end) const;

  // Moves glyphs where a layout placed them: when `position` lies in the range at `at`, the
  // segment moves of that range, and of the ranges after it that continue the same
  // operator, are applied in order from the run's first glyph. A move whose matrix differs
  // from its range's is mapped into the range's space first (runtime code 2 when the range's
  // matrix is singular). The first glyph of every segment is marked; BaseBounds keeps the box
  // from before. A run that holds a piece of a long operation, its glyphs from the
  // operation's `first_glyph` on, takes the moves that reach its glyphs.
  void Rebase(ChunkedSequence<ContentRange>::ConstIterator at,
              ChunkedSequence<ContentRange>::ConstIterator end, const ContentPosition& position,
              size_t first_glyph = 0);
  bool Rebased() const { return rebased_; }

  PdfFont& Font() const { return *font_; }
  bool Usable() const { return usable_; }
  bool Vertical() const { return vertical_; }
  bool HasVisibleGlyph() const { return has_visible_glyph_; }
  const FixedMatrix& RunMatrix() const { return run_matrix_; }
  const FixedMatrix& UserMatrix() const { return user_matrix_; }
  // The text rendering matrix without its translation.
  const FixedMatrix& Trm() const { return trm_; }
  Fixed SizeScale() const { return size_scale_; }
  // The font's descent and ascent vectors, in user space and on the device.
  FixedPoint LowerOffset() const { return lower_; }
  FixedPoint UpperOffset() const { return upper_; }
  FixedPoint DeviceLowerOffset() const { return device_lower_; }
  FixedPoint DeviceUpperOffset() const { return device_upper_; }

 private:
  // Returns the bytes taken by at most `most` glyphs.
  size_t AppendShownGlyphs(const uint8_t* bytes, size_t length, FixedMatrix& tm,
                           size_t most = SIZE_MAX);

  GraphicsState& state_;
  PdfFont* font_;
  ArenaVector<GlyphRecord> glyphs_;
  ArenaVector<uint32_t> starts_;
  ArenaVector<Fixed> adjustments_;
  FixedMatrix run_matrix_;
  FixedMatrix user_matrix_;
  FixedMatrix trm_;
  FixedRect font_box_;
  FixedPoint lower_;
  FixedPoint upper_;
  FixedPoint device_lower_;
  FixedPoint device_upper_;
  Fixed size_scale_ = 0;
  bool usable_ = false;
  bool vertical_ = false;
  bool has_visible_glyph_ = false;
  bool rebased_ = false;
  FixedRect base_bounds_;
  // UserBounds, kept until a glyph is added or moved: text consumers ask for it once per shown
  // string, and a TJ array can show dozens of strings in one run.
  mutable FixedRect user_bounds_;
  mutable bool user_bounds_known_ = false;
};

// The corners start + lower, end + lower, end + upper, start + upper.
void GlyphQuadCorners(const FixedPoint& start, const FixedPoint& end, const FixedPoint& lower,
                      const FixedPoint& upper, Fixed xs[4], Fixed ys[4]);

}  // namespace scryva
