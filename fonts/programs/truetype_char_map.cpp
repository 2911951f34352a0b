// The code-to-glyph table of a TrueType program, from its "cmap" table.

#include <algorithm>
#include <array>
#include <cstring>

#include "fonts/programs/truetype_font_program.h"
#include "fonts/programs/truetype_standard_data.h"
#include "fonts/standard_fonts.h"
#include "pdf/io/data_source_stream.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

// Which characters the 256 codes are looked up as in a subtable keyed by characters (formats
// 2, 4, 12 and 13). A Windows symbol subtable keys its glyphs by 0xF000 + code, sometimes by
// the code itself; a Windows Unicode subtable by the code's character (WinAnsiEncoding's
// unless the caller names others). The subtable decides, not the font's symbolic flag: a font
// whose flag disagrees with its only subtable would lose all its text.
enum class SubtableKeys { kSymbol, kUnicode };

// The 256 entries of `table` through `glyph_of(character)`, keyed as `keys` says.
template <typename GlyphOf>
void FillCodeTable(uint16_t* table, SubtableKeys keys, const uint16_t* characters,
                   const GlyphOf& glyph_of) {
  for (uint32_t code = 0; code < 256; ++code) {
    if (keys == SubtableKeys::kSymbol) {
      table[code] = static_cast<uint16_t>(glyph_of(0xF000 + code));
      if (table[code] == 0) table[code] = static_cast<uint16_t>(glyph_of(code));
    } else {
      table[code] = static_cast<uint16_t>(glyph_of(characters[code]));
    }
  }
}

struct Format4Segments {
  uint32_t count = 0;
  uint16_t* end = nullptr;
  uint16_t* start = nullptr;
  uint16_t* delta = nullptr;
  uint16_t* range_offset = nullptr;
  uint64_t range_offset_position = 0;  // file position of range_offset[0]
};

// The glyph of `character`: the first segment that holds it decides; 0 when none does.
// Glyph-array entries are read one by one, and only inside the "cmap" table.
uint32_t LookUpFormat4(DataSourceStream& stream, const Format4Segments& s, uint32_t character,
                       const SfntTableEntry& cmap, uint32_t num_glyphs) {
  for (uint32_t i = 0; i < s.count; ++i) {
    if (character < s.start[i] || character > s.end[i]) continue;
    if (s.range_offset[i] == 0) return (character + s.delta[i]) & 0xFFFF;
    if (character == 0xFFFF) return 0;
    const uint64_t at = s.range_offset_position + uint64_t{i} * 2 + s.range_offset[i] +
                        uint64_t{character - s.start[i]} * 2;
    if (at < cmap.offset || at + 2 > uint64_t{cmap.offset} + cmap.length) return 0;
    stream.Seek(at);
    uint32_t glyph = stream.ReadUInt16BE();
    if (glyph >= num_glyphs) glyph = 0;
    if (glyph != 0) glyph = (glyph + s.delta[i]) & 0xFFFF;
    return glyph;
  }
  return 0;
}

void ReadFormat4(DataSourceStream& stream, Arena& arena, uint16_t* table, SubtableKeys keys,
                 const uint16_t* characters, const SfntTableEntry& cmap, uint32_t num_glyphs) {
  EngineContext& ctx = stream.Context();
  SkipBytes(stream, 4);  // length, language
  Format4Segments s;
  s.count = stream.ReadUInt16BE() / 2u;
  SkipBytes(stream, 6);  // searchRange, entrySelector, rangeShift
  uint16_t* arrays = static_cast<uint16_t*>(arena.Allocate(size_t{s.count} * 4 * sizeof(uint16_t) + 1));
  s.end = arrays;
  s.start = arrays + s.count;
  s.delta = arrays + 2 * s.count;
  s.range_offset = arrays + 3 * s.count;
  for (uint32_t i = 0; i < s.count; ++i) s.end[i] = stream.ReadUInt16BE();
  stream.ReadUInt16BE();  // reservedPad
  for (uint32_t i = 0; i < s.count; ++i) s.start[i] = stream.ReadUInt16BE();
  for (uint32_t i = 0; i < s.count; ++i) s.delta[i] = stream.ReadUInt16BE();
  s.range_offset_position = stream.Position();
  for (uint32_t i = 0; i < s.count; ++i) {
    s.range_offset[i] = stream.ReadUInt16BE();
    if (s.range_offset[i] != 0 && int32_t{s.end[i]} < int32_t{s.start[i]} - 1) {
      ThrowRuntimeError(ctx, kMalformed);
    }
  }
  FillCodeTable(table, keys, characters, [&](uint32_t character) {
    return LookUpFormat4(stream, s, character, cmap, num_glyphs);
  });
}

// A format 2 (high-byte mapping) subtable: a byte whose sub-header key is 0 is a whole
// one-byte code read through sub-header 0; other bytes lead two-byte codes. Office writers
// put such tables in subset fonts whose characters all lie below 256.
void ReadFormat2(DataSourceStream& stream, uint16_t* table, SubtableKeys keys,
                 const uint16_t* characters, const SfntTableEntry& cmap, uint32_t num_glyphs) {
  SkipBytes(stream, 4);  // length, language
  const uint64_t keys_position = stream.Position();
  const uint64_t headers_position = keys_position + 512;
  const uint64_t cmap_end = uint64_t{cmap.offset} + cmap.length;
  const auto sub_header_key = [&](uint32_t byte) {
    stream.Seek(keys_position + uint64_t{byte} * 2);
    return uint32_t{stream.ReadUInt16BE()} / 8;
  };
  const auto glyph_of = [&](uint32_t character) -> uint32_t {
    if (character > 0xFFFF) return 0;
    const uint32_t high = character >> 8;
    const uint32_t header = high == 0 ? 0 : sub_header_key(high);
    // A single byte that leads two-byte codes, or a lead byte without codes of its own.
    if ((high == 0 && sub_header_key(character) != 0) || (high != 0 && header == 0)) return 0;
    const uint64_t at = headers_position + uint64_t{header} * 8;
    if (at + 8 > cmap_end) return 0;
    stream.Seek(at);
    const uint32_t first = stream.ReadUInt16BE();
    const uint32_t count = stream.ReadUInt16BE();
    const uint16_t delta = stream.ReadUInt16BE();
    const uint64_t range_position = stream.Position();
    const uint32_t range_offset = stream.ReadUInt16BE();
    const uint32_t low = character & 0xFF;
    if (low < first || low - first >= count) return 0;
    const uint64_t entry = range_position + range_offset + uint64_t{low - first} * 2;
    if (entry + 2 > cmap_end) return 0;
    stream.Seek(entry);
    uint32_t glyph = stream.ReadUInt16BE();
    if (glyph != 0) glyph = (glyph + delta) & 0xFFFF;
    return static_cast<uint16_t>(glyph < num_glyphs ? glyph : 0);
  };
  FillCodeTable(table, keys, characters, glyph_of);
}

// A segmented coverage (format 12) or many-to-one range (format 13) subtable: groups of
// 32-bit characters, each to consecutive glyphs from its first or all to one glyph. Writers
// that emit only these tables (no format 4) are common for fonts past the Basic Multilingual
// Plane, and some put their Latin text there too. The groups are read once; the first group
// that holds a character decides, and a glyph past the font's count is none.
void ReadGroupFormat(DataSourceStream& stream, Arena& arena, uint32_t format, uint16_t* table,
                     SubtableKeys keys, const uint16_t* characters, const SfntTableEntry& cmap,
                     uint32_t num_glyphs) {
  SkipBytes(stream, 10);  // reserved, length, language
  const uint64_t declared = ReadUInt32BE(stream);
  const uint64_t cmap_end = uint64_t{cmap.offset} + cmap.length;
  const uint64_t position = stream.Position();
  // A count past the table's end keeps the groups that are there.
  const uint64_t count = position > cmap_end ? 0 : std::min(declared, (cmap_end - position) / 12);
  uint32_t* groups = static_cast<uint32_t*>(arena.Allocate(count * 3 * sizeof(uint32_t) + 1));
  for (uint64_t i = 0; i < count * 3; ++i) groups[i] = ReadUInt32BE(stream);
  FillCodeTable(table, keys, characters, [&](uint32_t character) -> uint32_t {
    for (uint64_t i = 0; i < count; ++i) {
      const uint32_t* group = groups + i * 3;
      if (character < group[0] || character > group[1]) continue;
      const uint64_t glyph = format == 12 ? uint64_t{group[2]} + (character - group[0]) : group[2];
      return glyph < num_glyphs ? static_cast<uint32_t>(glyph) : 0;
    }
    return 0;
  });
}

// WinAnsi text through a Macintosh table: each code's glyph name at its MacRoman code, so
// that a subset font's Oslash (WinAnsi 0xD8, MacRoman 0xAF) is not read as ydieresis.
void ReadWinAnsiThroughMacCodes(EngineContext& ctx, uint16_t* table) {
  const EncodingNames win_ansi = EncodingGlyphNames(ctx, "WinAnsiEncoding");
  const EncodingNames mac_roman = EncodingGlyphNames(ctx, "MacRomanEncoding");
  uint16_t by_code[256];
  std::memcpy(by_code, table, sizeof by_code);
  for (int code = 0; code < 256; ++code) {
    if (win_ansi[code] == nullptr) continue;
    for (int mac_code = 0; mac_code < 256; ++mac_code) {
      if (mac_roman[mac_code] != nullptr && std::strcmp(win_ansi[code], mac_roman[mac_code]) == 0) {
        // Some writers key the Macintosh table by the WinAnsi codes themselves: where the
        // MacRoman code holds no glyph, the code's own entry stays.
        if (by_code[mac_code] != 0) table[code] = by_code[mac_code];
        break;
      }
    }
  }
}

}  // namespace

const uint16_t* TrueTypeFontProgram::CharToGlyph(Arena& arena, int32_t encoding, bool symbolic) {
  EngineContext& ctx = Context();
  const SfntTableEntry* cmap = FindTable(SfntTag("cmap"));
  if (cmap == nullptr) ThrowRuntimeError(ctx, kMalformed);
  DataSourceStream stream(FontData(), cmap->offset);
  if (stream.ReadUInt16BE() != 0) ThrowRuntimeError(ctx, kMalformed);
  const uint32_t records = stream.ReadUInt16BE();
  std::optional<uint32_t> mac, unicode, symbol, unicode_platform;
  for (uint32_t i = 0; i < records; ++i) {
    const uint32_t platform = stream.ReadUInt16BE();
    const uint32_t specific = stream.ReadUInt16BE();
    const uint32_t offset = ReadUInt32BE(stream);
    // The first Macintosh Roman table: later ones are those of other languages (Croatian,
    // Romanian...), whose codes past 127 hold other letters.
    if (platform == 1 && specific == 0 && !mac) mac = offset;
    if (platform == 3 && specific == 1) unicode = offset;
    // The full-repertoire Windows table stands in for the Basic Multilingual Plane one.
    if (platform == 3 && specific == 10 && !unicode) unicode = offset;
    if (platform == 3 && specific == 0) symbol = offset;
    if (platform == 0 && !unicode_platform) unicode_platform = offset;
  }
  std::optional<uint32_t> chosen;
  SubtableKeys keys = symbolic ? SubtableKeys::kSymbol : SubtableKeys::kUnicode;
  if (encoding == kCmapEncodingWinAnsi && unicode) {
    chosen = unicode;
    keys = SubtableKeys::kUnicode;
  } else if (symbolic && symbol) {
    chosen = symbol;
    keys = SubtableKeys::kSymbol;
  } else if (mac) {
    chosen = mac;
  } else if (symbol) {
    chosen = symbol;
    keys = SubtableKeys::kSymbol;
  } else if (unicode) {
    chosen = unicode;
    keys = SubtableKeys::kUnicode;
  } else if (unicode_platform) {
    // Only a Unicode-platform subtable: read like the Windows Unicode one.
    chosen = unicode_platform;
    keys = SubtableKeys::kUnicode;
  } else {
    ThrowRuntimeError(ctx, kMalformed);
  }

  uint16_t* table = static_cast<uint16_t*>(arena.Allocate(256 * sizeof(uint16_t)));
  std::memset(table, 0, 256 * sizeof(uint16_t));
  // A Macintosh table is keyed by the codes themselves, whatever format holds it.
  static constexpr std::array<uint16_t, 256> kCodes = [] {
    std::array<uint16_t, 256> codes{};
    for (uint16_t code = 0; code < 256; ++code) codes[code] = code;
    return codes;
  }();
  const uint16_t* characters = chosen == mac ? kCodes.data() : kWinAnsiUnicode;
  stream.Seek(uint64_t{cmap->offset} + *chosen);
  const uint32_t format = stream.ReadUInt16BE();
  switch (format) {
    case 0: {
      SkipBytes(stream, 4);  // length, language
      const uint8_t* bytes = TakeBytes(stream, 256);
      for (int code = 0; code < 256; ++code) table[code] = bytes[code];
      break;
    }
    case 6: {
      SkipBytes(stream, 4);
      const uint32_t first = stream.ReadUInt16BE();
      const uint32_t count = stream.ReadUInt16BE();
      for (uint32_t code = first; code < std::min(first + count, 256u); ++code) {
        table[code] = stream.ReadUInt16BE();
      }
      break;
    }
    case 2:
      ReadFormat2(stream, table, keys, characters, *cmap, tables_.maxp.num_glyphs);
      break;
    case 4:
      ReadFormat4(stream, arena, table, keys, characters, *cmap, tables_.maxp.num_glyphs);
      break;
    case 12:
    case 13:
      ReadGroupFormat(stream, arena, format, table, keys, characters, *cmap,
                      tables_.maxp.num_glyphs);
      break;
    default:
      ThrowRuntimeError(ctx, kMalformed);
  }
  if (chosen == mac && encoding == kCmapEncodingWinAnsi) ReadWinAnsiThroughMacCodes(ctx, table);
  return table;
}

const uint16_t* TrueTypeFontProgram::UnicodeToGlyphs(Arena& arena, const uint16_t* characters) {
  const SfntTableEntry* cmap = FindTable(SfntTag("cmap"));
  if (cmap == nullptr) return nullptr;
  DataSourceStream stream(FontData(), cmap->offset);
  if (stream.ReadUInt16BE() != 0) return nullptr;
  const uint32_t records = stream.ReadUInt16BE();
  std::optional<uint32_t> windows, platform;
  for (uint32_t i = 0; i < records; ++i) {
    const uint32_t platform_id = stream.ReadUInt16BE();
    const uint32_t specific = stream.ReadUInt16BE();
    const uint32_t offset = ReadUInt32BE(stream);
    if (platform_id == 3 && specific == 1) windows = offset;
    if (platform_id == 3 && specific == 10 && !windows) windows = offset;
    if (platform_id == 0 && !platform) platform = offset;
  }
  const std::optional<uint32_t> chosen = windows ? windows : platform;
  if (!chosen) return nullptr;
  uint16_t* table = static_cast<uint16_t*>(arena.Allocate(256 * sizeof(uint16_t)));
  stream.Seek(uint64_t{cmap->offset} + *chosen);
  const uint32_t format = stream.ReadUInt16BE();
  switch (format) {
    case 2:
      ReadFormat2(stream, table, SubtableKeys::kUnicode, characters, *cmap, tables_.maxp.num_glyphs);
      return table;
    case 4:
      ReadFormat4(stream, arena, table, SubtableKeys::kUnicode, characters, *cmap,
                  tables_.maxp.num_glyphs);
      return table;
    case 12:
    case 13:
      ReadGroupFormat(stream, arena, format, table, SubtableKeys::kUnicode, characters, *cmap,
                      tables_.maxp.num_glyphs);
      return table;
    default:
      return nullptr;  // byte-keyed formats hold no characters past 255 to look up
  }
}

}  // namespace scryva
