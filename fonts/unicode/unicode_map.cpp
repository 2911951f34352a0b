#include "fonts/unicode/unicode_map.h"

#include <cstring>

#include "fonts/cid_code_map.h"
#include "fonts/cmap/cmap_cache.h"
#include "fonts/unicode/glyph_list.h"
#include "pdf/objects/pdf_container.h"
#include "runtime/arena.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"

namespace scryva {
namespace {

bool IsStreamObject(const PdfObject& object) {
  return object.Type() == kValueDictionary &&
         object.Value().payload.container->stream_position != 0;
}

// A 16-bit value from `digits`, four to six upper-case hexadecimal digits (`exact`: four);
// 0 for anything else, for a surrogate and beyond 0xFFFF.
uint16_t HexGlyphValue(std::string_view digits, bool exact) {
  if (digits.size() < 4 || digits.size() > (exact ? 4u : 6u)) return 0;
  uint32_t value = 0;
  for (const char c : digits) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit && !(c >= 'A' && c <= 'F')) return 0;
    value = value * 16 + static_cast<uint32_t>(digit ? c - '0' : c - 'A' + 10);
  }
  if (value > 0xFFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return static_cast<uint16_t>(value);
}

// A glyph name's character: the glyph list's, else what the names producers make up say:
// "uniXXXX" and "uXXXX" give the code, and a name with a suffix ("one.oldstyle", "a.sc",
// "uniFB01.alt") the character of the name before its first period. Without this a font that
// names its figures "zero.os" loses every digit of its text.
uint16_t GlyphNameValue(std::string_view name) {
  if (const uint16_t value = GlyphListValue(name)) return value;
  const size_t period = name.find('.');
  if (period != std::string_view::npos) {
    return period == 0 ? 0 : GlyphNameValue(name.substr(0, period));
  }
  if (name.starts_with("uni")) return HexGlyphValue(name.substr(3), true);
  if (name.starts_with("u")) return HexGlyphValue(name.substr(1), false);
  return 0;
}

CodeMappingHandle Counted(EngineContext& ctx, CodeMapping* map) {
  return CodeMappingHandle(ctx, map);
}

CodeMappingHandle IdentityMap(EngineContext& ctx, bool is_unicode) {
  return Counted(ctx, NewAccounted<ByteToUnicodeMap>(ctx, ByteToUnicodeMap::IdentityTag{}, is_unicode));
}

CodeMappingHandle TableMap(EngineContext& ctx, const uint16_t* table) {
  return Counted(ctx, NewAccounted<ByteToUnicodeMap>(ctx, table));
}

// Encodings of simple fonts, when they say enough; empty otherwise.
CodeMappingHandle FromEncoding(EngineContext& ctx, const PdfObject& encoding) {
  switch (encoding.Type()) {
    case kValueNull:
      return CodeMappingHandle();
    case kValueName:
      if (const uint16_t* table = EncodingUnicodeTable(encoding.NameText())) {
        return TableMap(ctx, table);
      }
      return CodeMappingHandle();
    case kValueDictionary: {
      const PdfObject base_name = encoding.Get("BaseEncoding");
      const uint16_t* base =
          base_name.Type() == kValueName ? EncodingUnicodeTable(base_name.NameText()) : nullptr;
      if (const PdfObject differences = encoding.Get("Differences");
          differences.Type() == kValueArray) {
        if (base == nullptr) base = EncodingUnicodeTable("WinAnsiEncoding");
        return Counted(ctx, NewAccounted<ByteToUnicodeMap>(ctx, base, differences));
      }
      if (base != nullptr) return TableMap(ctx, base);
      return CodeMappingHandle();
    }
    default:
      ThrowRuntimeError(ctx, kMalformed);
  }
}

// Through the font itself: its program's built-in encoding names, or an identity map.
CodeMappingHandle FromProgram(EngineContext& ctx, const PdfObject& font, FontCache& fonts) {
  const PdfFontHandle handle = LookupCachedFont(fonts, font);
  const FontProgramHandle program = handle->IsUsable() ? handle->Program() : FontProgramHandle();
  if (!program) return IdentityMap(ctx, false);
  switch (program->GlyphSelector()) {
    case kGlyphsByName: {
      Arena& arena = ctx.CurrentTask().TransientArena();
      ArenaCheckpoint checkpoint(arena);
      const char* const* names = program->BuiltInEncoding(arena);
      if (names == nullptr) return IdentityMap(ctx, false);
      return Counted(ctx, NewAccounted<ByteToUnicodeMap>(ctx, names));
    }
    case kGlyphsByIndex:
      return IdentityMap(ctx, handle->IsSymbolic());
    default:
      return IdentityMap(ctx, false);
  }
}

CodeMappingHandle Type0Map(EngineContext& ctx, const PdfObject& font) {
  const PdfObject encoding = font.GetRequired("Encoding");
  if (encoding.Type() == kValueName) {
    const int32_t ordering = UnicodeOrderingIndex(font);
    const std::string_view name = encoding.NameText();
    if (!UnicodeMapAvailable(name, ordering)) return IdentityMap(ctx, false);
    CMapHandle ucs = LookupCachedCMap(ctx, FindUcsPackedCMap(ordering), kUnicodeUnitWidth);
    CMapHandle cmap;
    if (name != "Identity-H" && name != "Identity-V") {
      cmap = LookupCachedCMap(ctx, FindPackedCMap(ordering, name), kCidUnitWidth);
    }
    return Counted(ctx, NewAccounted<CidUnicodeMap>(ctx, std::move(cmap), std::move(ucs)));
  }
  if (IsStreamObject(encoding)) {
    const int32_t ordering = UnicodeOrderingIndex(font);
    if (ordering == kAnyCollection) return IdentityMap(ctx, false);
    CMapHandle cmap = CMapFromStream(encoding, kUnicodeUnitWidth);
    CMapHandle ucs = LookupCachedCMap(ctx, FindUcsPackedCMap(ordering), kUnicodeUnitWidth);
    return Counted(ctx, NewAccounted<CidUnicodeMap>(ctx, std::move(cmap), std::move(ucs)));
  }
  ThrowRuntimeError(ctx, kMalformed);
}

}  // namespace

ByteToUnicodeMap::ByteToUnicodeMap(const uint16_t* table) {
  std::memcpy(values_, table, sizeof values_);
}

ByteToUnicodeMap::ByteToUnicodeMap(const char* const* glyph_names) {
  for (int code = 0; code < 256; ++code) {
    values_[code] = glyph_names[code] != nullptr ? GlyphNameValue(glyph_names[code]) : 0;
  }
}

ByteToUnicodeMap::ByteToUnicodeMap(const uint16_t* base, const PdfObject& differences) {
  std::memcpy(values_, base, sizeof values_);
  int64_t code = 0;
  const size_t count = differences.Count();
  for (size_t i = 0; i < count; ++i) {
    const PdfObject element = differences.At(static_cast<int64_t>(i));
    if (element.Type() == kValueInteger) {
      code = element.Value().payload.integer;
    } else if (element.Type() == kValueName) {
      if (code >= 0 && code <= 255) values_[code] = GlyphNameValue(element.NameText());
      ++code;
    } else {
      ThrowRuntimeError(differences.Context(), kMalformed);
    }
  }
}

ByteToUnicodeMap::ByteToUnicodeMap(IdentityTag, bool is_unicode) : is_unicode_(is_unicode) {
  for (int code = 0; code < 256; ++code) values_[code] = static_cast<uint16_t>(code);
}

CodeMappingResult ByteToUnicodeMap::Lookup(const uint8_t*& cursor, const uint8_t* /*end*/,
                                           bool* space) const {
  const uint8_t code = *cursor++;
  if (space != nullptr) *space = code == 32;
  return CodeMappingResult{values_[code]};
}

CodeMappingResult CidUnicodeMap::Lookup(const uint8_t*& cursor, const uint8_t* end,
                                        bool* space) const {
  if (!encoding_) {
    if (space != nullptr) *space = false;
    return ucs_->Lookup(cursor, end, nullptr);
  }
  const CodeMappingResult cid = encoding_->Lookup(cursor, end, space);
  const uint32_t value = cid.IsList() ? *cid.list_begin : cid.value;
  const uint8_t code[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  const uint8_t* p = code;
  return ucs_->Lookup(p, code + 2, nullptr);
}

size_t CidUnicodeMap::MemorySize() const {
  return sizeof(*this) + (encoding_ ? encoding_->MemorySize() : 0) + ucs_->MemorySize();
}

int32_t UnicodeOrderingIndex(const PdfObject& font) {
  const PdfObject cid_font = font.GetArray("DescendantFonts").DictionaryAt(0);
  const PdfObject info = cid_font.GetDictionary("CIDSystemInfo");
  return OrderingIndex(info.GetString("Registry").StringBytes(),
                       info.GetString("Ordering").StringBytes());
}

bool UnicodeMapAvailable(std::string_view encoding_name, int32_t ordering_index) {
  if (ordering_index == kAnyCollection) return false;
  const bool encoding_known = encoding_name == "Identity-H" || encoding_name == "Identity-V" ||
                              FindPackedCMap(ordering_index, encoding_name).data != nullptr;
  return encoding_known && FindUcsPackedCMap(ordering_index).data != nullptr;
}

CodeMappingHandle BuildUnicodeMap(const PdfObject& font, FontCache& fonts) {
  EngineContext& ctx = font.Context();
  if (const PdfObject to_unicode = font.Get("ToUnicode"); IsStreamObject(to_unicode)) {
    return CodeMappingHandle(CMapFromStream(to_unicode, kUnicodeUnitWidth));
  }
  if (font.GetName("Subtype").NameText() == "Type0") return Type0Map(ctx, font);
  if (CodeMappingHandle map = FromEncoding(ctx, font.Get("Encoding"))) return map;
  return FromProgram(ctx, font, fonts);
}

CodeMappingHandle LookupCachedUnicodeMap(UnicodeMapCache& cache, const PdfObject& font,
                                         FontCache& fonts) {
  return cache.Map().FindOrLoad(FontDictionaryKey(font), [&] {
    CacheLoad<CodeMapping> load;
    load.value = BuildUnicodeMap(font.AsDictionary(), fonts);
    load.byte_cost = load.value->MemorySize();
    return load;
  });
}

}  // namespace scryva
