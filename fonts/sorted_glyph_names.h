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
  size_t MemorySize() const;

 private:
  TypedBuffer<char> text_;
  TypedBuffer<const char*> names_;
  // Named glyphs in name order, equal names in glyph order.
  TypedBuffer<uint32_t> order_;
};

// The names of the shared program cached under `program_key` (fonts/shared_font_program.h),
// sorted once per engine in the same named cache; empty for a program without names.
CountedHandle<SortedGlyphNames> LookupSharedGlyphNames(EngineContext& ctx,
                                                       std::string_view program_key,
                                                       FontProgram& program);

// The 230 standard glyph names, sorted once per engine: the substitutes' glyphs.
CountedHandle<SortedGlyphNames> LookupStandardGlyphNames(EngineContext& ctx);

}  // namespace scryva
