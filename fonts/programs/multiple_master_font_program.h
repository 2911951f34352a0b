#pragma once
// A built-in multiple-master font bent glyph by glyph to stand in for a font a document does
// not embed: every glyph drawn at the missing font's advance width and stem weight.

#include <cstdint>
#include <span>

#include "fonts/programs/cff_font_program.h"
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

class MultipleMasterFontProgram final : public CffFontProgram {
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
  FixedRect BoundingBox() const override { return box_; }
  const char* const* GlyphNames(Arena& arena) override;
  const char* const* BuiltInEncoding(Arena& arena) override;
  size_t MemorySize() const override;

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
                            const SubstitutionRequest& request, std::span<const uint16_t> widths);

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
