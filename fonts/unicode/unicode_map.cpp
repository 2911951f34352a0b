#include "fonts/unicode/unicode_map.h"

#include <cstring>

#include "fonts/cid_code_map.h"
#include "fonts/cmap/cmap_cache.h"
#include "fonts/standard_fonts.h"
#include "fonts/unicode/dingbats_unicode.h"
#include "fonts/unicode/glyph_list.h"
#include "fonts/unicode/glyph_unicode_map.h"
#include "pdf/objects/pdf_container.h"
#include "runtime/arena.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace scryva {
namespace {

CodeMappingHandle Counted(EngineContext& ctx, CodeMapping* map) {
  return CodeMappingHandle(ctx, map);
}

CodeMappingHandle IdentityMap(EngineContext& ctx, bool is_unicode) {
  return Counted(ctx, NewAccounted<ByteToUnicodeMap>(ctx, ByteToUnicodeMap::IdentityTag{}, is_unicode));
}

CodeMappingHandle TableMap(EngineContext& ctx, const uint16_t* table) {
  return Counted(ctx, NewAccounted<ByteToUnicodeMap>(ctx, table));
}

// The ZapfDingbats font's own encoding, read as the characters it draws.
const uint16_t* DingbatsUnicodeTable() {
  struct Table {
    uint16_t values[256];
  };
  static const Table kTable = [] {
    Table table{};
    for (int code = 0; code < 256; ++code) {
      table.values[code] = DingbatsCodeValue(static_cast<uint8_t>(code));
    }
    return table;
  }();
  return kTable.values;
}

// How the glyph names of a simple font are read: ZapfDingbats (by its standard name, also
// as an embedded subset "ABCDEF+ZapfDingbats") has names of its own.
ByteToUnicodeMap::Names SimpleFontNames(const PdfObject& font) {
  if (font.GetName("Subtype").NameText() == "Type3") return ByteToUnicodeMap::Names::kType3;
  const PdfObject base_font = font.Get("BaseFont");
  std::string_view name = base_font.Type() == kValueName ? base_font.NameText() : "";
  if (name.size() > 7 && name[6] == '+') name.remove_prefix(7);
  return StandardFontIndex(name) == kStandardDingbatsIndex ? ByteToUnicodeMap::Names::kDingbats
                                                            : ByteToUnicodeMap::Names::kGlyphList;
}

// Encodings of simple fonts, when they say enough; empty otherwise. `names` says how a
// Differences name is read (see ByteToUnicodeMap); ZapfDingbats without an encoding of its
// own has the font's own.
CodeMappingHandle FromEncoding(EngineContext& ctx, const PdfObject& encoding,
                               ByteToUnicodeMap::Names names) {
  const bool dingbats = names == ByteToUnicodeMap::Names::kDingbats;
  switch (encoding.Type()) {
    case kValueNull:
      if (dingbats) return TableMap(ctx, DingbatsUnicodeTable());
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
        if (base == nullptr) {
          base = dingbats ? DingbatsUnicodeTable() : EncodingUnicodeTable("WinAnsiEncoding");
        }
        return Counted(ctx, NewAccounted<ByteToUnicodeMap>(ctx, base, differences, names));
      }
      if (base != nullptr) return TableMap(ctx, base);
      if (dingbats) return TableMap(ctx, DingbatsUnicodeTable());
      return CodeMappingHandle();
    }
    default:
      ThrowRuntimeError(ctx, kMalformed);
  }
}

// A symbolic font that selects glyphs by code without an encoding: codes are their own
// characters, but 128 to 159, which are controls there, take their WinAnsi characters, as
// the producers of such files meant.
CodeMappingHandle SymbolicIndexMap(EngineContext& ctx) {
  const uint16_t* win_ansi = EncodingUnicodeTable("WinAnsiEncoding");
  uint16_t table[256];
  for (int code = 0; code < 256; ++code) {
    table[code] = code >= 128 && code < 160 ? win_ansi[code] : static_cast<uint16_t>(code);
  }
  return TableMap(ctx, table);
}

// StandardEncoding read as the characters its glyph names stand for.
const uint16_t* StandardUnicodeTable() {
  struct Table {
    uint16_t values[256];
  };
  static const Table kTable = [] {
    Table table{};
    const EncodingNames names = StandardEncodingNames();
    for (int code = 0; code < 256; ++code) {
      table.values[code] = names[code] != nullptr ? GlyphNameValue(names[code]) : 0;
    }
    return table;
  }();
  return kTable.values;
}

// Through the font itself: its program's built-in encoding names, else for a nonsymbolic font
// StandardEncoding, which such a font without an encoding draws by (a TrueType program
// through its Unicode character map, a Type 1 one without a built-in encoding by names),
// else an identity map without Unicode.
CodeMappingHandle FromProgram(EngineContext& ctx, const PdfObject& font, FontCache& fonts) {
  const PdfFontHandle handle = LookupCachedFont(fonts, font);
  const FontProgramHandle program = handle->IsUsable() ? handle->Program() : FontProgramHandle();
  if (!program) return IdentityMap(ctx, false);
  const bool symbolic = handle->IsSymbolic();
  switch (program->GlyphSelector()) {
    case kGlyphsByName: {
      Arena& arena = ctx.CurrentTask().TransientArena();
      ArenaCheckpoint checkpoint(arena);
      const char* const* names = program->BuiltInEncoding(arena);
      if (names != nullptr) return Counted(ctx, NewAccounted<ByteToUnicodeMap>(ctx, names));
      return symbolic ? IdentityMap(ctx, false) : TableMap(ctx, StandardUnicodeTable());
    }
    case kGlyphsByIndex:
      return symbolic ? SymbolicIndexMap(ctx) : TableMap(ctx, StandardUnicodeTable());
    default:
      return IdentityMap(ctx, false);
  }
}

// An Identity-encoded font whose collection has no Unicode map: the characters its own program
// gives its glyphs, when it is an embedded TrueType program with a Unicode character map.
CodeMappingHandle FromCidProgram(EngineContext& ctx, const PdfObject& font,
                                 std::string_view encoding_name, FontCache& fonts) {
  if (encoding_name == "Identity-H" || encoding_name == "Identity-V") {
    const PdfFontHandle handle = LookupCachedFont(fonts, font);
    if (CodeMappingHandle map = BuildGlyphUnicodeMap(ctx, *handle)) return map;
    if (CodeMappingHandle map = BuildMacOrderUnicodeMap(ctx, *handle)) return map;
  }
  return IdentityMap(ctx, false);
}

CodeMappingHandle Type0Map(EngineContext& ctx, const PdfObject& font, FontCache& fonts) {
  const PdfObject encoding = font.GetRequired("Encoding");
  if (encoding.Type() == kValueName) {
    const int32_t ordering = UnicodeOrderingIndex(font);
    const std::string_view name = encoding.NameText();
    if (!UnicodeMapAvailable(name, ordering)) return FromCidProgram(ctx, font, name, fonts);
    CMapHandle ucs = LookupCachedCMap(ctx, FindUcsPackedCMap(ordering), kUnicodeUnitWidth);
    CMapHandle cmap;
    if (name != "Identity-H" && name != "Identity-V") {
      cmap = LookupCachedCMap(ctx, FindPackedCMap(ordering, name), kCidUnitWidth);
    }
    return Counted(ctx, NewAccounted<CidUnicodeMap>(ctx, std::move(cmap), std::move(ucs)));
  }
  if (encoding.IsStream()) {
    const int32_t ordering = UnicodeOrderingIndex(font);
    if (ordering == kAnyCollection) return IdentityMap(ctx, false);
    CMapHandle cmap = CMapFromStream(encoding, kUnicodeUnitWidth);
    CMapHandle ucs = LookupCachedCMap(ctx, FindUcsPackedCMap(ordering), kUnicodeUnitWidth);
    return Counted(ctx, NewAccounted<CidUnicodeMap>(ctx, std::move(cmap), std::move(ucs)));
  }
  ThrowRuntimeError(ctx, kMalformed);
}

// The map of a font without its ToUnicode stream.
CodeMappingHandle WithoutToUnicode(EngineContext& ctx, const PdfObject& font, FontCache& fonts) {
  if (font.GetName("Subtype").NameText() == "Type0") return Type0Map(ctx, font, fonts);
  if (CodeMappingHandle map = FromEncoding(ctx, font.Get("Encoding"), SimpleFontNames(font))) {
    return map;
  }
  return FromProgram(ctx, font, fonts);
}

// The ToUnicode CMap over the font's own map where that one gives Unicode. A font whose own
// map cannot be built keeps the CMap alone: its ToUnicode stream still holds.
CodeMappingHandle FromToUnicode(EngineContext& ctx, const PdfObject& font,
                                const PdfObject& to_unicode, FontCache& fonts) {
  CodeMappingHandle cmap(CMapFromStream(to_unicode, kUnicodeUnitWidth));
  CodeMappingHandle fallback;
  const std::optional<ErrorRecord> error =
      TryRun(ctx, [&] { fallback = WithoutToUnicode(ctx, font, fonts); });
  if (error && !error->IsRuntime(kMalformed) && !error->IsRuntime(kUnsupported)) {
    ThrowError(ctx, *error);
  }
  if (!fallback || !fallback->IsUnicode()) return cmap;
  return Counted(ctx, NewAccounted<ToUnicodeWithFallback>(ctx, std::move(cmap),
                                                         std::move(fallback)));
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

ByteToUnicodeMap::ByteToUnicodeMap(const uint16_t* base, const PdfObject& differences,
                                   Names names) {
  const bool keep_unknown = names == Names::kType3;
  std::memcpy(values_, base, sizeof values_);
  int64_t code = 0;
  const size_t count = differences.Count();
  for (size_t i = 0; i < count; ++i) {
    const PdfObject element = differences.At(static_cast<int64_t>(i));
    if (element.Type() == kValueInteger) {
      code = element.Value().payload.integer;
    } else if (element.Type() == kValueName) {
      if (code >= 0 && code <= 255) {
        const std::string_view name = element.NameText();
        uint16_t value = keep_unknown ? GlyphNameOrNumberValue(name) : GlyphNameValue(name);
        if (value == 0 && names == Names::kDingbats) value = DingbatsNameValue(name);
        if (value != 0 || !keep_unknown) values_[code] = value;
      }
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

CodeMappingResult CodeUnitIdentityMap::Lookup(const uint8_t*& cursor, const uint8_t* end,
                                              bool* space) const {
  if (space != nullptr) *space = false;
  if (end - cursor < 2) {
    cursor = end;
    return CodeMappingResult{};
  }
  const uint32_t value = (uint32_t{cursor[0]} << 8) | cursor[1];
  cursor += 2;
  return CodeMappingResult{value};
}

CodeMappingResult ToUnicodeWithFallback::Lookup(const uint8_t*& cursor, const uint8_t* end,
                                                bool* space) const {
  const uint8_t* start = cursor;
  const CodeMappingResult mapped = to_unicode_->Lookup(cursor, end, space);
  if (mapped.IsList() || mapped.value != 0 || cursor == start) return mapped;
  // The CMap's codespace says how many bytes the code has; the other map reads within them.
  const uint8_t* code = start;
  return fallback_->Lookup(code, cursor, nullptr);
}

size_t ToUnicodeWithFallback::MemorySize() const {
  return sizeof(*this) + to_unicode_->MemorySize() + fallback_->MemorySize();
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

bool ToUnicodeNamesCodeUnits(const PdfObject& font) {
  const PdfObject to_unicode = font.Get("ToUnicode");
  return to_unicode.Type() == kValueName && font.GetName("Subtype").NameText() == "Type0" &&
         (to_unicode.NameText() == "Identity-H" || to_unicode.NameText() == "Identity-V");
}

CodeMappingHandle BuildUnicodeMap(const PdfObject& font, FontCache& fonts) {
  EngineContext& ctx = font.Context();
  const PdfObject to_unicode = font.Get("ToUnicode");
  if (to_unicode.IsStream()) return FromToUnicode(ctx, font, to_unicode, fonts);
  if (ToUnicodeNamesCodeUnits(font)) return Counted(ctx, NewAccounted<CodeUnitIdentityMap>(ctx));
  return WithoutToUnicode(ctx, font, fonts);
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
