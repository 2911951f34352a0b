#pragma once
// The code-to-Unicode map of each font, for search, selection and copying: from its
// ToUnicode stream, its encoding and glyph names, or its CMap and the collection's -UCS2 map.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fonts/cmap/cmap.h"
#include "fonts/cmap/code_mapping.h"
#include "fonts/font_cache.h"
#include "runtime/cache_map.h"
#include "runtime/key_order.h"

namespace scryva {

// One-byte codes: a flat table of UTF-16 values (0: unknown).
class ByteToUnicodeMap final : public CodeMapping {
 public:
  // A copy of a 256-entry table.
  explicit ByteToUnicodeMap(const uint16_t* table);
  // Each code's glyph name through the glyph list (null or unknown: 0).
  explicit ByteToUnicodeMap(const char* const* glyph_names);
  // How a font's glyph names are read.
  enum class Names {
    // Through the glyph list, and uniXXXX or uXXXX.
    kGlyphList,
    // Type 3 fonts, whose glyph names are the maker's own (/square, /a65, /g3): a name is
    // also read as a letter and a character number (/a65: "A"), and a name that says nothing
    // keeps the base character of its code, as such fonts place their glyphs at the codes of
    // the characters they draw.
    kType3,
    // ZapfDingbats: the glyph list, else the font's own names (a1 ... a191).
    kDingbats,
  };
  // `base` (256 entries) with a Differences array applied; runtime code 2 for an element
  // that is neither an integer nor a name.
  ByteToUnicodeMap(const uint16_t* base, const PdfObject& differences,
                   Names names = Names::kGlyphList);
  // value = code.
  struct IdentityTag {};
  ByteToUnicodeMap(IdentityTag, bool is_unicode);

  CodeMappingResult Lookup(const uint8_t*& cursor, const uint8_t* end,
                           bool* space) const override;
  size_t MemorySize() const override { return sizeof(*this); }
  bool IsUnicode() const override { return is_unicode_; }
  uint16_t Value(uint8_t code) const { return values_[code]; }

 private:
  uint16_t values_[256] = {};
  bool is_unicode_ = true;
};

// Type 0 fonts: the code's CID through the encoding CMap (none for the Identity encodings,
// whose codes are CIDs), then the CID through the collection's -UCS2 map.
class CidUnicodeMap final : public CodeMapping {
 public:
  CidUnicodeMap(CMapHandle encoding, CMapHandle ucs)
      : encoding_(std::move(encoding)), ucs_(std::move(ucs)) {}

  CodeMappingResult Lookup(const uint8_t*& cursor, const uint8_t* end,
                           bool* space) const override;
  size_t MemorySize() const override;
  bool IsUnicode() const override { return true; }

 private:
  CMapHandle encoding_;
  CMapHandle ucs_;
};

// Whether a font's two-byte codes are their own UTF-16 units: a Type 0 font whose ToUnicode
// entry names Identity-H or Identity-V instead of holding a stream. Its text reads so, and
// a substitute that draws it by characters draws those.
bool ToUnicodeNamesCodeUnits(const PdfObject& font);

// The map of such a font. A last lone byte is one unknown code.
class CodeUnitIdentityMap final : public CodeMapping {
 public:
  CodeMappingResult Lookup(const uint8_t*& cursor, const uint8_t* end,
                           bool* space) const override;
  size_t MemorySize() const override { return sizeof(*this); }
  bool IsUnicode() const override { return true; }
};

// A ToUnicode CMap over the map the font would have without it: a code the CMap leaves
// unmapped (value 0) takes the other map's value for the same bytes, as files often list only
// some of their codes, or none.
class ToUnicodeWithFallback final : public CodeMapping {
 public:
  ToUnicodeWithFallback(CodeMappingHandle to_unicode, CodeMappingHandle fallback)
      : to_unicode_(std::move(to_unicode)), fallback_(std::move(fallback)) {}

  CodeMappingResult Lookup(const uint8_t*& cursor, const uint8_t* end,
                           bool* space) const override;
  size_t MemorySize() const override;
  bool IsVertical() const override { return to_unicode_->IsVertical(); }
  bool IsUnicode() const override { return true; }

 private:
  CodeMappingHandle to_unicode_;
  CodeMappingHandle fallback_;
};

// The ordering index of a Type 0 font's collection, from the CIDSystemInfo of its first
// descendant (Registry and Ordering strings required: runtime code 2 otherwise).
int32_t UnicodeOrderingIndex(const PdfObject& font);
// The encoding is Identity-H, Identity-V or a built-in CMap of the collection, and the
// collection has a built-in -UCS2 map.
bool UnicodeMapAvailable(std::string_view encoding_name, int32_t ordering_index);

// A new map for a font dictionary. Runtime code 2 for a malformed Encoding, Differences,
// DescendantFonts or CIDSystemInfo.
CodeMappingHandle BuildUnicodeMap(const PdfObject& font, FontCache& fonts);

// The Unicode maps of one document's fonts, keyed like the font cache.
class UnicodeMapCache {
 public:
  explicit UnicodeMapCache(EngineContext& ctx) : maps_(ctx) {}
  size_t Count() const { return maps_.Count(); }
  CacheMap<RefKey, CodeMapping>& Map() { return maps_; }

 private:
  CacheMap<RefKey, CodeMapping> maps_;
};

CodeMappingHandle LookupCachedUnicodeMap(UnicodeMapCache& cache, const PdfObject& font,
                                         FontCache& fonts);

}  // namespace scryva
