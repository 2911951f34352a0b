#pragma once
// A built-in multiple-master font bent glyph by glyph to stand in for a font a document does
// not embed: every glyph drawn at the missing font's advance width and stem weight. The
// bending is each font's own; the parsed built-in program under it is one per family and
// engine, shared by every substitute (see fonts/shared_font_program.h).

#include <cstdint>
#include <span>

#include "fonts/programs/cff_font_program.h"
#include "fonts/programs/master_outline_program.h"
#include "fonts/programs/multiple_master_data.h"
#include "fonts/programs/multiple_master_fit.h"
#include "fonts/programs/substitution_request.h"

namespace scryva {

// FontDescriptor flags the substitution reads.
inline constexpr uint32_t kFontFlagSerif = 0x2;
inline constexpr uint32_t kFontFlagAllCap = 0x10000;
inline constexpr uint32_t kFontFlagSmallCap = 0x20000;

// The lowercase or the capital glyphs' scale (16.16, at most 1.0) and the masters' stems at
// that scale.
struct MasterGroup {
  Fixed ratio = kFixedOne;
  Fixed stems[4] = {};
};

// -tan(angle) in 16.16 for an italic angle limited to [-45, 45] degrees, from a table of
// whole degrees (truncated).
Fixed SlantOfItalicAngle(int32_t degrees);

class MultipleMasterFontProgram final : public CharstringProgram {
 public:
  // `widths`: the requested advance of each built-in glyph in 1/1000 em (0 for glyphs no
  // code uses); entries past its end count as 0.
  MultipleMasterFontProgram(EngineContext& ctx, const SubstitutionRequest& request,
                            std::span<const uint16_t> widths);

  // How one glyph is drawn.
  struct GlyphFit {
    bool draw = false;
    uint32_t drawn_glyph = 0;
    DesignFit fit;
    // Applied before the glyph matrix; and the horizontal offset of the outline before it.
    FixedMatrix matrix;
    Fixed offset = 0;
  };
  GlyphFit FitGlyph(uint32_t glyph) const;

  void DrawGlyph(GlyphOutlineSink& path, FixedMatrix& residual, uint32_t glyph,
                 const FixedMatrix& m) override;
  bool HasOutlines() const override { return true; }
  FixedRect BoundingBox() const override { return box_; }
  uint32_t GlyphCount() const override { return base_->GlyphCount(); }
  FixedMatrix FontMatrix() const override { return base_->FontMatrix(); }
  GlyphSelectorKind GlyphSelector() const override { return kGlyphsByName; }
  const char* const* GlyphNames(Arena& arena) override;
  const char* const* BuiltInEncoding(Arena& arena) override;
  const uint16_t* CharToGlyph(Arena&, int32_t, bool) override { return nullptr; }
  // The bending's own bytes: the parsed program is charged to its shared entry.
  size_t MemorySize() const override;
  CountedHandle<ScaledFont> CreateScaledFont(const FixedMatrix& m) override;

  // The charstrings are the shared program's.
  const uint8_t* LoadCharstring(DataSourceStream* stream, Arena& arena,
                                const CharstringLocation& range) override;
  const uint8_t* LoadGlobalSubr(DataSourceStream* stream, Arena& arena,
                                const CharstringLocation& range) override;
  const uint8_t* LoadLocalSubr(DataSourceStream* stream, Arena& arena,
                               const CharstringLocation& range) override;
  CharstringLocation CharstringRange(DataSourceStream* stream, uint32_t glyph) override;
  CharstringLocation GlobalSubrRange(DataSourceStream* stream, int64_t index) override;
  CharstringLocation LocalSubrRange(DataSourceStream* stream, const CffFontDict& dict,
                                    int64_t index) override;
  uint32_t StandardCodeToGlyph(int32_t code) override;
  uint32_t GlobalSubrCount() const override { return base_->GlobalSubrCount(); }
  ResolvedGlyph ResolveGlyph(uint32_t requested) override;
  // Through the shared program's kept outlines.
  void DrawResolvedGlyph(DataSourceStream* stream, GlyphOutlineSink& path,
                         const ResolvedGlyph& resolved, const FixedMatrix& matrix) override;

  // The parsed built-in program of the family.
  const MasterOutlineProgram& Base() const { return *base_; }

  MultipleMasterFamily Family() const { return family_; }
  const MultipleMasterMetrics& Metrics() const { return metrics_; }
  int32_t StemV() const { return stem_v_; }
  int32_t CapHeight() const { return cap_height_; }
  int32_t XHeight() const { return x_height_; }
  Fixed Slant() const { return slant_; }
  const MasterGroup& CapGroup() const { return cap_group_; }
  const MasterGroup& XHeightGroup() const { return x_group_; }

 private:
  MultipleMasterFontProgram(EngineContext& ctx, MultipleMasterFamily family,
                            CountedHandle<MasterOutlineProgram> base,
                            const SubstitutionRequest& request,
                            std::span<const uint16_t> widths);

  CountedHandle<MasterOutlineProgram> base_;
  MultipleMasterFamily family_;
  const MultipleMasterMetrics& metrics_;
  uint32_t flags_;
  int32_t stem_v_;
  int32_t cap_height_;
  int32_t x_height_;
  int32_t italic_angle_;
  Fixed slant_;
  MasterGroup cap_group_;
  MasterGroup x_group_;
  uint16_t widths_[kMultipleMasterGlyphCount] = {};
  FixedRect box_;
};

}  // namespace scryva
