#pragma once
// A TrueType font program: an sfnt file with "glyf" outlines (FontFile2, or FontFile3 data
// that starts with an sfnt header).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "fonts/hinting/truetype_scaling.h"
#include "fonts/programs/font_program.h"
#include "fonts/programs/sfnt_tables.h"
#include "runtime/arena.h"
#include "runtime/heap_vector.h"

namespace scryva {

class DataSourceStream;
class TrueTypeHinting;
struct GlyphZone;

// One glyph's horizontal and vertical metrics, in font units.
struct GlyphMetrics {
  int32_t advance_width = 0;
  int32_t left_side_bearing = 0;
  int32_t advance_height = 0;
  int32_t top_side_bearing = 0;
};

// The character-map subtables a simple font chooses among.
enum CmapEncodingKind : int32_t {
  kCmapEncodingOther = 0,
  kCmapEncodingMacRoman = 1,
  kCmapEncodingMacExpert = 2,
  kCmapEncodingWinAnsi = 3,
};

class TrueTypeFontProgram final : public FontProgram {
 public:
  // Reads the table directory and the header tables; runtime code 2 on malformed data. A font
  // without a valid "head", "glyf", "loca" or horizontal metrics is built but draws nothing.
  TrueTypeFontProgram(EngineContext& ctx, DataSourceHandle data);
  ~TrueTypeFontProgram() override;

  bool HasOutlines() const override { return true; }
  void DrawGlyph(GlyphOutlineSink& path, FixedMatrix& residual, uint32_t glyph,
                 const FixedMatrix& m) override;
  OversamplingPair OversamplingFactors(const FixedMatrix& m) const override {
    return OutlineOversamplingFactors(m);
  }
  FixedRect BoundingBox() const override { return tables_.normalised_box; }
  uint32_t GlyphCount() const override { return tables_.maxp.num_glyphs; }
  FixedMatrix FontMatrix() const override { return font_matrix_; }
  GlyphSelectorKind GlyphSelector() const override { return kGlyphsByIndex; }
  const char* const* GlyphNames(Arena& arena) override;
  const char* const* BuiltInEncoding(Arena&) override { return nullptr; }
  const uint16_t* CharToGlyph(Arena& arena, int32_t encoding, bool symbolic) override;
  const uint16_t* UnicodeToGlyphs(Arena& arena, const uint16_t* characters) override;
  bool HasCharMap() const override;
  size_t MemorySize() const override;
  CountedHandle<ScaledFont> CreateScaledFont(const FixedMatrix& m) override;

  const SfntTables& Tables() const { return tables_; }
  std::span<const SfntTableEntry> Directory() const { return {directory_.Data(), directory_.Size()}; }
  const SfntTableEntry* FindTable(uint32_t tag) const { return FindSfntTable(Directory(), tag); }
  bool IsUnusable() const { return unusable_; }
  // Whether "head" holds its magic number; a program without it still draws.
  bool HeadMagicValid() const { return head_magic_valid_; }
  // A program that can draw no glyph is refused, so that its font falls back to a substitute
  // and its text still draws.
  bool IsUsable() const override { return !unusable_; }
  void MarkUnusable() { unusable_ = true; }
  uint64_t DataLength() const { return data_length_; }

  // Metrics of `glyph` by the "hmtx"/"vmtx" rules; `y_max` is the glyph's own top, used when
  // the font has no vertical metrics.
  GlyphMetrics ReadGlyphMetrics(DataSourceStream& stream, uint32_t glyph, int32_t y_max) const;

  // The size state for hinting matrix `h`, made afresh when `h` changes.
  const TrueTypeSize& SizeFor(const FixedMatrix& h);

  // The zone every glyph load fills, sized from "maxp" and made on the hinting arena at the
  // first load: loads never overlap, and a fresh zone per glyph would cost a large
  // allocation each time for fonts with large limits.
  GlyphZone& LoadZone();

  // The bytecode machine prepared for `size` (set up per font at the first call), or null
  // when glyphs at this size load without instructions.
  TrueTypeHinting* PrepareHinting(const TrueTypeSize& size);
  const TrueTypeHinting* Hinting() const { return hinting_.get(); }
  // Off: every glyph loads unhinted (for comparisons with unhinted references).
  void SetHintingEnabled(bool enabled) { hinting_enabled_ = enabled; }

 private:
  void ReadDirectory(DataSourceStream& stream);
  // Reads "head"; false when its magic number is wrong (the fields are read all the same).
  bool ReadHead(DataSourceStream& stream);
  void ReadMaxp(DataSourceStream& stream);
  void ReadMetricsHeaders(DataSourceStream& stream);
  const SfntTableEntry& RequireTable(uint32_t tag) const;

  SfntTables tables_;
  HeapVector<SfntTableEntry> directory_;
  uint64_t data_length_ = 0;
  bool unusable_ = true;
  bool head_magic_valid_ = false;
  // Owns the per-font tables of the glyph loader: the load zone and the twilight zone.
  Arena hinting_arena_;
  FixedMatrix font_matrix_;
  std::optional<TrueTypeSize> size_;
  GlyphZone* load_zone_ = nullptr;
  std::unique_ptr<TrueTypeHinting> hinting_;
  bool hinting_enabled_ = true;
};

}  // namespace scryva
