#pragma once
// A charstring program over charstrings held in memory, for tests of the interpreter in both
// charstring formats.

#include <cstring>
#include <string>
#include <vector>

#include "fonts/programs/cff_font_dict.h"
#include "fonts/programs/cff_standard_data.h"
#include "fonts/programs/charstring_program.h"
#include "fonts/scaled_font.h"
#include "runtime/arena.h"
#include "runtime/engine_error.h"

namespace scryva::testing {

class MemoryCharstringProgram final : public CharstringProgram {
 public:
  // Glyph names serve StandardCodeToGlyph; glyph 0 is drawn when asked for.
  MemoryCharstringProgram(EngineContext& ctx, int32_t charstring_type,
                          std::vector<std::vector<uint8_t>> glyphs,
                          std::vector<std::string> names = {},
                          std::vector<std::vector<uint8_t>> local_subrs = {},
                          std::vector<std::vector<uint8_t>> global_subrs = {})
      : CharstringProgram(ctx, DataSourceHandle(), charstring_type),
        dict_(ctx),
        glyphs_(std::move(glyphs)),
        names_(std::move(names)),
        local_(std::move(local_subrs)),
        global_(std::move(global_subrs)) {}

  CffFontDict& Dict() { return dict_; }

  bool HasOutlines() const override { return true; }
  FixedRect BoundingBox() const override { return {-0x4000, -0x4000, 0xC000, 0xC000}; }
  uint32_t GlyphCount() const override { return static_cast<uint32_t>(glyphs_.size()); }
  FixedMatrix FontMatrix() const override { return dict_.font_matrix; }
  GlyphSelectorKind GlyphSelector() const override { return kGlyphsByName; }
  const char* const* GlyphNames(Arena&) override { return nullptr; }
  const char* const* BuiltInEncoding(Arena&) override { return nullptr; }
  const uint16_t* CharToGlyph(Arena&, int32_t, bool) override { return nullptr; }
  CountedHandle<ScaledFont> CreateScaledFont(const FixedMatrix&) override { return {}; }

  const uint8_t* LoadCharstring(DataSourceStream*, Arena& arena, const CharstringLocation& range) override {
    return Copy(arena, glyphs_[range.start]);
  }
  const uint8_t* LoadGlobalSubr(DataSourceStream*, Arena& arena, const CharstringLocation& range) override {
    return Copy(arena, global_[range.start]);
  }
  const uint8_t* LoadLocalSubr(DataSourceStream*, Arena& arena, const CharstringLocation& range) override {
    return Copy(arena, local_[range.start]);
  }
  CharstringLocation CharstringRange(DataSourceStream*, uint32_t glyph) override {
    return Entry(glyphs_, glyph);
  }
  CharstringLocation GlobalSubrRange(DataSourceStream*, int64_t index) override {
    if (CharstringType() == 1) ThrowRuntimeError(Context(), kMalformed);
    return Entry(global_, index);
  }
  CharstringLocation LocalSubrRange(DataSourceStream*, const CffFontDict&, int64_t index) override {
    return Entry(local_, index);
  }
  uint32_t StandardCodeToGlyph(int32_t code) override {
    const char* name = StandardEncodingName(code);
    if (name == nullptr) return 0;
    for (size_t g = 0; g < names_.size(); ++g) {
      if (names_[g] == name) return static_cast<uint32_t>(g);
    }
    return 0;
  }
  uint32_t GlobalSubrCount() const override { return static_cast<uint32_t>(global_.size()); }
  uint32_t LocalSubrCount(const CffFontDict&) const override { return static_cast<uint32_t>(local_.size()); }
  ResolvedGlyph ResolveGlyph(uint32_t requested) override {
    ResolvedGlyph r;
    r.glyph = requested < glyphs_.size() ? requested : 0;
    r.dict = &dict_;
    return r;
  }

 private:
  CharstringLocation Entry(const std::vector<std::vector<uint8_t>>& list, int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= list.size()) ThrowRuntimeError(Context(), kMalformed);
    return {static_cast<uint64_t>(index), static_cast<uint32_t>(list[static_cast<size_t>(index)].size())};
  }
  static const uint8_t* Copy(Arena& arena, const std::vector<uint8_t>& bytes) {
    uint8_t* copy = static_cast<uint8_t*>(arena.Allocate(bytes.size() + 8));
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    return copy;
  }

  CffFontDict dict_;
  std::vector<std::vector<uint8_t>> glyphs_;
  std::vector<std::string> names_;
  std::vector<std::vector<uint8_t>> local_;
  std::vector<std::vector<uint8_t>> global_;
};

}  // namespace scryva::testing
