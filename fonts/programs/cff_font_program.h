#pragma once
// A Compact Font Format program: bare CFF or the "CFF " table of an sfnt file, name-keyed or
// CID-keyed.

#include <cstdint>

#include "fonts/programs/cff_font_dict.h"
#include "fonts/programs/cff_index.h"
#include "fonts/programs/cff_top_dict.h"
#include "fonts/programs/charstring_program.h"
#include "runtime/heap_vector.h"

namespace scryva {

// A run of glyphs whose SIDs (or CIDs) are consecutive.
struct CharsetRange {
  uint32_t first_glyph = 0;
  int32_t first_sid = 0;
  uint32_t count = 0;
};

// A run of glyphs that share one font dictionary.
struct FdSelectRange {
  uint32_t first_glyph = 0;
  uint32_t dict = 0;
};

class CffFontProgram : public CharstringProgram {
 public:
  // Parses the whole font; runtime code 2 on malformed data.
  CffFontProgram(EngineContext& ctx, DataSourceHandle data);

  bool HasOutlines() const override { return true; }
  FixedRect BoundingBox() const override { return box_; }
  uint32_t GlyphCount() const override;
  FixedMatrix FontMatrix() const override { return dicts_[0].font_matrix; }
  GlyphSelectorKind GlyphSelector() const override {
    return top_.cid_keyed ? kGlyphsByCid : kGlyphsByName;
  }
  const char* const* GlyphNames(Arena& arena) override;
  const char* const* BuiltInEncoding(Arena& arena) override;
  const uint16_t* CharToGlyph(Arena&, int32_t, bool) override { return nullptr; }
  size_t MemorySize() const override;
  CountedHandle<ScaledFont> CreateScaledFont(const FixedMatrix& m) override;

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
  uint32_t GlobalSubrCount() const override { return global_subrs_.Count(); }
  ResolvedGlyph ResolveGlyph(uint32_t requested) override;

  const CffTopDict& TopDict() const { return top_; }
  bool IsCidKeyed() const { return top_.cid_keyed; }
  size_t FontDictCount() const { return dicts_.Size(); }
  const CffFontDict& FontDict(size_t i) const { return dicts_[i]; }
  uint32_t CharStringsCount() const { return charstrings_.Count(); }
  int64_t BaseOffset() const { return base_; }
  // The string of a SID: a standard string or a copy of a String INDEX entry on `arena`;
  // runtime code 2 past the String INDEX.
  const char* SidString(Arena& arena, int32_t sid);
  // The glyph whose charset SID (CID for CID-keyed fonts) is `sid`; 0 when none.
  uint32_t GlyphOfSid(int32_t sid) const;

 private:
  // The same, read through `stream` (left anywhere).
  const char* SidString(DataSourceStream& stream, Arena& arena, int32_t sid);
  void ReadSfntBase(DataSourceStream& stream);
  void ReadPrivateDict(DataSourceStream& stream, CffFontDict& dict);
  void ReadCharset(DataSourceStream& stream);
  void ReadFdSelect(DataSourceStream& stream);
  uint32_t FontDictOfGlyph(uint32_t glyph) const;

  CffTopDict top_;
  uint32_t header_[4] = {};  // major, minor, hdrSize, offSize
  CffIndex name_index_;
  CffIndex top_dict_index_;
  CffIndex string_index_;
  CffIndex global_subrs_;
  CffIndex fd_array_;
  CffIndex charstrings_;
  HeapVector<CffFontDict> dicts_;
  HeapVector<FdSelectRange> fd_select_;
  HeapVector<CharsetRange> charset_;
  // CID-keyed fonts without the identity charset: the ranges sorted by CID, for the lookup
  // of every glyph drawn.
  HeapVector<CharsetRange> by_cid_;
  bool identity_charset_ = true;
  uint32_t cid_glyph_count_ = 0;
  int64_t base_ = 0;
  uint64_t data_length_ = 0;
  FixedRect box_;
};

}  // namespace scryva
