#pragma once
// The font program of a Type 3 font whose glyphs all declare their boxes: it has no outlines,
// but its scaled instances render and cache glyph bitmaps by replaying the procedures.

#include "fonts/programs/font_program.h"
#include "fonts/scaled_font.h"

namespace scryva {

class Type3Font;
class Type3GlyphRenderer;

class Type3FontProgram final : public FontProgram {
 public:
  // Copies the font's text-space box and FontMatrix; keeps a pointer to the font, which owns
  // the program and detaches it when it dies.
  Type3FontProgram(EngineContext& ctx, const Type3Font& font);

  bool HasOutlines() const override { return false; }
  FixedRect BoundingBox() const override { return box_; }
  uint32_t GlyphCount() const override { return glyph_count_; }
  FixedMatrix FontMatrix() const override { return font_matrix_; }
  GlyphSelectorKind GlyphSelector() const override { return kGlyphsByName; }
  const char* const* GlyphNames(Arena& /*arena*/) override { return nullptr; }
  const char* const* BuiltInEncoding(Arena& /*arena*/) override { return nullptr; }
  const uint16_t* CharToGlyph(Arena&, int32_t, bool) override { return nullptr; }
  size_t MemorySize() const override { return sizeof(*this); }
  CountedHandle<ScaledFont> CreateScaledFont(const FixedMatrix& m) override;

  // Null once the font is gone: runtime code 2 for any glyph asked for then.
  const Type3Font* Font() const { return font_; }
  void DetachFont() { font_ = nullptr; }
  // The font's glyph renderer, which outlives the font.
  const Type3GlyphRenderer& GlyphRenderer() const { return *renderer_; }

 private:
  const Type3Font* font_;
  const Type3GlyphRenderer* renderer_;
  FixedRect box_;
  FixedMatrix font_matrix_;
  uint32_t glyph_count_;
};

// A Type 3 font at one matrix (text space to device pixels): the device box of its glyphs
// is the font's box through the matrix, rounded outward.
class Type3ScaledFont final : public ScaledFont {
 public:
  Type3ScaledFont(EngineContext& ctx, const FixedMatrix& matrix,
                  const Type3FontProgram& program);

  // Through the program's glyph renderer.
  GlyphBitmap* RenderGlyph(const GlyphKey& key, const GlyphSource& source,
                           const std::optional<IntRect>& clip) override;
  const IntRect& DeviceBox() const { return box_; }
  // How many glyphs moved to a fresh stack to render.
  uint32_t GlyphTaskCount() const { return glyph_tasks_; }
  void CountGlyphTask() { ++glyph_tasks_; }

 private:
  const Type3GlyphRenderer* renderer_;
  IntRect box_;
  uint32_t glyph_tasks_ = 0;
};

}  // namespace scryva
