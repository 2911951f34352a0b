#pragma once
// A font program's glyph names, copied and sorted once so that every font dictionary drawn
// with a shared program finds its encoding's glyphs without reading and sorting the names
// again.

#include <cstdint>
#include <string_view>

#include "fonts/programs/font_program.h"
#include "runtime/counted_handle.h"
#include "runtime/typed_buffer.h"

namespace scryva {

class SortedGlyphNames final : public CountedObject {
 public:
  // Copies `count` names indexed by glyph number (null entries: unnamed glyphs).
  SortedGlyphNames(EngineContext& ctx, const char* const* names, uint32_t count);

  // The names by glyph number, valid while this lives.
  const char* const* Names() const { return names_.Data(); }
  uint32_t Count() const { return static_cast<uint32_t>(names_.Size()); }
  // The glyph named `name` (of equal names the later glyph); -1 when none.
  int64_t Find(const char* name) const;
  // Each glyph's standard glyph index (StandardGlyphIndex of its name; -1 for none).
  const int16_t* StandardIndexes() const { return standard_indexes_.Data(); }
  // The glyph of each of 256 codes of `encoding`, one of the engine's fixed encoding tables
  // (its address is its identity), through Find with ".notdef"'s glyph (else 0) for names
  // not found. The last few tables asked for are kept: most fonts of a page name one.
  const uint32_t* GlyphsOfFixedEncoding(const char* const* encoding);
  size_t MemorySize() const;

 private:
  struct ResolvedEncoding {
    const char* const* encoding = nullptr;
    uint32_t glyphs[256] = {};
  };
  static constexpr size_t kResolvedEncodings = 4;

  TypedBuffer<char> text_;
  TypedBuffer<const char*> names_;
  // Named glyphs in name order, equal names in glyph order.
  TypedBuffer<uint32_t> order_;
  TypedBuffer<int16_t> standard_indexes_;
  ResolvedEncoding resolved_[kResolvedEncodings];
  size_t next_resolved_ = 0;
};

// Each code's glyph through `find` (a name's glyph, or -1), else ".notdef"'s, else 0.
template <class Find>
void AssignGlyphsByName(uint32_t* glyphs, Find&& find, const char* const* encoding) {
  const int64_t notdef = find(".notdef");
  const uint32_t fallback = notdef < 0 ? 0 : static_cast<uint32_t>(notdef);
  for (int32_t code = 0; code < 256; ++code) {
    const char* name = encoding != nullptr ? encoding[code] : nullptr;
    const int64_t glyph = name != nullptr ? find(name) : -1;
    glyphs[code] = glyph < 0 ? fallback : static_cast<uint32_t>(glyph);
  }
}

// The names of the shared program cached under `program_key` (fonts/shared_font_program.h),
// sorted once per engine in the same named cache; empty for a program without names.
CountedHandle<SortedGlyphNames> LookupSharedGlyphNames(EngineContext& ctx,
                                                       std::string_view program_key,
                                                       FontProgram& program);

// The 230 standard glyph names, sorted once per engine: the substitutes' glyphs.
CountedHandle<SortedGlyphNames> LookupStandardGlyphNames(EngineContext& ctx);

}  // namespace scryva
