#pragma once
// A Type 1 font program: the clear text and eexec section of a font file, read once by a small
// tokenizer that keeps only what the renderer uses (encoding, hinting values, FontBBox,
// FontMatrix, Subrs, CharStrings, the multiple-master weights). Glyphs are drawn by the
// shared charstring interpreter in its Type 1 mode.

#include <cstdint>
#include <string_view>

#include "fonts/programs/cff_font_dict.h"
#include "fonts/programs/charstring_program.h"
#include "runtime/arena.h"
#include "runtime/heap_vector.h"

namespace scryva {

class Type1Reader;

// One CharStrings entry: its glyph number is its position in the file.
struct Type1Charstring {
  const char* name = nullptr;
  const uint8_t* data = nullptr;
  uint32_t length = 0;
};

// One Subrs entry (length 0 and a zero buffer when the font leaves it undefined).
struct Type1Subr {
  const uint8_t* data = nullptr;
  uint32_t length = 0;
};

class Type1FontProgram final : public CharstringProgram {
 public:
  // Parses the font up to the end of its CharStrings; runtime code 2 on malformed data.
  Type1FontProgram(EngineContext& ctx, DataSourceHandle data);

  bool HasOutlines() const override { return true; }
  FixedRect BoundingBox() const override { return box_; }
  uint32_t GlyphCount() const override { return static_cast<uint32_t>(charstrings_.Size()); }
  FixedMatrix FontMatrix() const override { return dict_.font_matrix; }
  GlyphSelectorKind GlyphSelector() const override { return kGlyphsByName; }
  const char* const* GlyphNames(Arena& arena) override;
  const char* const* BuiltInEncoding(Arena& arena) override;
  const uint16_t* CharToGlyph(Arena&, int32_t, bool) override { return nullptr; }
  bool IsUsable() const override { return usable_; }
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
  uint32_t GlobalSubrCount() const override { return 0; }
  uint32_t LocalSubrCount(const CffFontDict&) const override {
    return static_cast<uint32_t>(subrs_.Size());
  }
  ResolvedGlyph ResolveGlyph(uint32_t requested) override;

  const CffFontDict& FontDict() const { return dict_; }
  // FontBBox as written, in glyph space.
  const FixedRect& FontBBox() const { return font_bbox_; }
  int32_t LenIV() const { return len_iv_; }
  bool HasStandardEncoding() const { return standard_encoding_; }
  bool HasWeightVector() const { return BlendWeights() != nullptr; }
  // Whether the eexec section was hexadecimal.
  bool EexecWasHex() const { return eexec_hex_; }
  const Type1Charstring& Charstring(uint32_t glyph) const { return charstrings_[glyph]; }
  uint32_t SubrCount() const { return static_cast<uint32_t>(subrs_.Size()); }
  const Type1Subr& Subr(uint32_t index) const { return subrs_[index]; }

 private:
  // One parsing step over the token just read; false once parsing is over.
  bool HandleToken(Type1Reader& reader);
  void HandleKeyword(Type1Reader& reader, std::string_view name);
  void ReadEncoding(Type1Reader& reader);
  void ReadSubrs(Type1Reader& reader);
  void ReadCharStrings(Type1Reader& reader);
  // The length token just read, then RD and one separator, then the bytes.
  const uint8_t* ReadBinaryString(Type1Reader& reader, uint32_t& stored);
  Fixed ReadNumber(Type1Reader& reader);
  int64_t ReadInteger(Type1Reader& reader);
  const char* CopyName(std::string_view name);

  CffFontDict dict_;
  // Glyph names and decrypted charstrings.
  Arena arena_;
  HeapVector<Type1Charstring> charstrings_;
  HeapVector<Type1Subr> subrs_;
  const char* encoding_[256] = {};
  Fixed weight_vector_[4] = {};
  int32_t len_iv_ = 4;
  bool standard_encoding_ = false;
  bool done_ = false;
  bool usable_ = true;
  bool eexec_hex_ = false;
  FixedRect font_bbox_;
  FixedRect box_;
};

}  // namespace scryva
