#pragma once
// A font program at one matrix, with its cache of glyph bitmaps.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "fonts/glyph_bitmap.h"
#include "fonts/programs/font_program.h"
#include "fonts/scaled_font_key.h"
#include "runtime/cache_map.h"
#include "runtime/arena.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed_matrix.h"
#include "runtime/ordered_tree.h"

namespace scryva {

// Glyph bitmaps are cached per scaled font when the font's box through its matrix is below
// this many pixels on both axes; larger glyphs are drawn afresh every time.
inline constexpr Fixed kCacheableGlyphPixels = 200 * kFixedOne;

// What a glyph request carries besides its key: the program that draws the outline (the
// scaled font never holds its program, see FontProgram).
struct Type3FontChain;
struct GlyphSource {
  FontProgram* program = nullptr;
  // The Type 3 fonts whose glyphs are being drawn around this request (the content layer's
  // record), so that a glyph procedure cannot draw its own font again.
  const Type3FontChain* type3_fonts = nullptr;
};

// The matrix takes glyph space through the font matrix to device pixels. Bitmaps of a
// cacheable font live on the font's own glyph arena and stay in its map; the others live on
// the current task's arena and vanish with its next rollback.
class ScaledFont : public CountedObject {
 public:
  ~ScaledFont() override;

  EngineContext& Context() const { return ctx_; }
  const FixedMatrix& Matrix() const { return matrix_; }
  OversamplingPair Oversampling() const { return oversampling_; }
  bool IsCacheable() const { return cacheable_; }
  // Bytes of the glyph arena plus the record's own.
  virtual size_t MemorySize() const;
  // The program's instance cache links the font to its entry, which each cached bitmap is
  // then charged to (its rendering time and the font's new size); null unlinks.
  void AttachCacheEntry(CacheEntry* entry) { cache_entry_ = entry; }

  // The glyph's coverage; `clip` (whole device pixels, relative to the glyph origin)
  // replaces the font's own clip box when given.
  virtual GlyphBitmap* RenderGlyph(const GlyphKey& key, const GlyphSource& source,
                                   const std::optional<IntRect>& clip) = 0;

  // The cached bitmap of `key`, rendering and (for a cacheable font) caching it on a miss.
  GlyphBitmap* GetGlyphBitmap(const GlyphKey& key, const GlyphSource& source);
  // The bitmap of `glyph` with its origin at the device point (x, y): the fraction of each
  // coordinate picks the sub-pixel phase, and `origin` receives the whole pixel the bitmap's
  // box is relative to (floor plus the carry of a fraction that rounds up to a whole pixel).
  // A font that does not cache renders only `clip` (device pixels) grown by 2 pixels.
  GlyphBitmap* GetGlyphBitmapAt(uint32_t glyph, const GlyphSource& source, const IntRect& clip,
                                Fixed x, Fixed y, int32_t& origin_x,
                                int32_t& origin_y);
  GlyphBitmap* FindCachedBitmap(const GlyphKey& key) const { return bitmaps_.Find(key); }
  size_t CachedBitmapCount() const { return bitmaps_.Size(); }
  // Walks the cached bitmaps in key order.
  const GlyphBitmap* FirstCachedBitmap() const { return bitmaps_.First(); }
  static const GlyphBitmap* NextCachedBitmap(const GlyphBitmap* bitmap) {
    return decltype(bitmaps_)::Next(const_cast<GlyphBitmap*>(bitmap));
  }

  // A bitmap for `key` over `box` with its bytes uncleared: on the glyph arena when the
  // font is cacheable, else on the current task's arena.
  GlyphBitmap* AllocGlyphBitmap(const GlyphKey& key, const IntRect& box);

 protected:
  ScaledFont(EngineContext& ctx, const FixedMatrix& matrix, const FontProgram& program);

 private:
  EngineContext& ctx_;
  FixedMatrix matrix_;
  Arena glyph_arena_;
  OversamplingPair oversampling_;
  OrderedTree<GlyphBitmap, GlyphBitmapOrder> bitmaps_;
  bool cacheable_;
  CacheEntry* cache_entry_ = nullptr;
};

// A font program's scaled instances, found by the linear part of their matrix.
class ScaledFontCache final : public CacheMap<ScaledFontKey, ScaledFont> {
 public:
  using CacheMap::CacheMap;
  // Fonts still held elsewhere forget their entries before the entries go.
  ~ScaledFontCache() override;
  ScaledFontCache(const ScaledFontCache&) = delete;
  ScaledFontCache& operator=(const ScaledFontCache&) = delete;
};

// The sub-pixel phase of a fraction (0 to 0xFFFF) at `factor` phases, and the whole-pixel
// carry when it rounds up to the next pixel: 0.999 at 4 phases is phase 0, carry 1.
struct PhaseAndCarry {
  uint32_t phase = 0;
  int32_t carry = 0;
};
PhaseAndCarry SubPixelPhase(Fixed fraction, int32_t factor);

// One number for the size of a matrix: |a| for a plain uniform scale, otherwise the square
// root of |ad - bc| computed on terms scaled into range.
Fixed MatrixAreaScale(const FixedMatrix& m);

}  // namespace scryva
