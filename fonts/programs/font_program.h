#pragma once
// The interface of every font program: the parsed form of one font file.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "pdf/io/data_source.h"
#include "runtime/accounted_memory.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class Arena;
class GlyphOutlineSink;
class ScaledFont;
class ScaledFontCache;

// How a font file's first bytes classify it.
enum FontFormat : int32_t {
  kFontFormatCff = 0,  // bare CFF, or an sfnt file with a "CFF " table
  kFontFormatType1 = 1,
  kFontFormatTrueType = 2,
  kFontFormatUnknown = 3,
};

// How the font objects choose a program's glyphs.
enum GlyphSelectorKind : int32_t {
  kGlyphsByName = 0,
  kGlyphsByIndex = 1,
  kGlyphsByCid = 2,
};

// The sub-pixel phases the glyph cache keeps apart along each axis.
struct OversamplingPair {
  int32_t x = 1;
  int32_t y = 1;
  friend bool operator==(const OversamplingPair&, const OversamplingPair&) = default;
};

// What the font cache is told when a program's memory cost changes after it was admitted
// (charstring programs grow as glyphs are drawn).
class FontCacheCostLink {
 public:
  virtual ~FontCacheCostLink() = default;
  virtual void Recharge(size_t bytes) = 0;
};

// A font program, shared by the font objects and the font cache. Every reading operation
// opens a fresh stream on the font data, so a program holds no stream between calls. The
// program keeps its scaled instances in a cache keyed by the linear part of their matrix;
// an instance never refers back to its program (the cache would keep both alive), so the
// program is passed to every glyph request instead.
class FontProgram : public CountedObject {
 public:
  ~FontProgram() override;

  EngineContext& Context() const { return ctx_; }
  const DataSourceHandle& FontData() const { return data_; }

  virtual bool HasOutlines() const = 0;
  // Appends the outline of `glyph` under the glyph matrix `m` (its translation ignored) to
  // `path`, and sets `residual` to what the caller still applies to the points (for upright
  // matrices the identity). The base draws nothing.
  virtual void DrawGlyph(GlyphOutlineSink& path, FixedMatrix& residual, uint32_t glyph,
                         const FixedMatrix& m);
  virtual OversamplingPair OversamplingFactors(const FixedMatrix& m) const;
  // The font's box in text-space em units (glyph space through the font matrix).
  virtual FixedRect BoundingBox() const = 0;
  virtual uint32_t GlyphCount() const = 0;
  virtual FixedMatrix FontMatrix() const = 0;
  virtual GlyphSelectorKind GlyphSelector() const = 0;
  // GlyphCount NUL-terminated names on `arena`, indexed by glyph number; null when the
  // program has no names.
  virtual const char* const* GlyphNames(Arena& arena) = 0;
  // 256 glyph names by code on `arena` (null entries for none), or null.
  virtual const char* const* BuiltInEncoding(Arena& arena) = 0;
  // 256 glyph indices for the one-byte codes from the program's own character map, or null.
  virtual const uint16_t* CharToGlyph(Arena& arena, int32_t encoding, bool symbolic) = 0;
  // 256 glyph indices for 256 Unicode `characters` (0: none) through the program's Unicode
  // character map, or null when it has none it can read so.
  virtual const uint16_t* UnicodeToGlyphs(Arena&, const uint16_t* /*characters*/) {
    return nullptr;
  }
  virtual bool HasCharMap() const { return true; }
  virtual bool IsUsable() const { return true; }
  // The record's own bytes and the font data's.
  virtual size_t MemorySize() const;
  virtual CountedHandle<ScaledFont> CreateScaledFont(const FixedMatrix& m) = 0;

  // The scaled instance for the linear part of `m`, made by CreateScaledFont on a miss and
  // kept in the instance cache with its memory size as cost.
  CountedHandle<ScaledFont> LookupScaledFont(const FixedMatrix& m);
  size_t CachedInstanceCount() const;

  // The font cache links a program when it admits it; null unlinks.
  void SetCacheCostLink(FontCacheCostLink* link) { cost_link_ = link; }
  // A program that is itself a cache entry's whole value (a resource program shared by every
  // document) owns the link that re-measures it.
  void AdoptCacheCostLink(AccountedPtr<FontCacheCostLink> link) {
    owned_link_ = std::move(link);
    cost_link_ = owned_link_.get();
  }
  // Tells the linked font cache the program's current memory size.
  void RefreshCacheCost();

 protected:
  FontProgram(EngineContext& ctx, DataSourceHandle data);

 private:
  EngineContext& ctx_;
  DataSourceHandle data_;
  // Made on the first lookup.
  AccountedPtr<ScaledFontCache> instances_;
  FontCacheCostLink* cost_link_ = nullptr;
  AccountedPtr<FontCacheCostLink> owned_link_;
};

using FontProgramHandle = CountedHandle<FontProgram>;

// The rule of every outline program: very small glyphs keep 4 (below 24 pixels per em) or 2
// (below 32) sub-pixel phases along x for upright matrices, along y for quarter turns.
OversamplingPair OutlineOversamplingFactors(const FixedMatrix& m);

// 0.001 truncated to 16.16: the font matrix of nearly every outline font.
inline constexpr Fixed kThousandthEm = 65;
// v x 0.001, as the outline fonts scale by their usual font matrix.
constexpr Fixed ScaleByThousandth(Fixed v) { return FixedMul(v >> 8, 16777); }
// Whether `m` is exactly {0.001 0 0 0.001 0 0} in 16.16.
constexpr bool IsThousandthMatrix(const FixedMatrix& m) {
  return m == FixedMatrix{kThousandthEm, 0, 0, kThousandthEm, 0, 0};
}

// The box the outline programs report: FontBBox through the font matrix, widened to hold
// [-0.25 -0.25 0.75 0.75] so that even an empty box covers the usual glyph cell.
FixedRect PrepareFontBox(const FixedRect& font_bbox, const FixedMatrix& font_matrix);

}  // namespace scryva
