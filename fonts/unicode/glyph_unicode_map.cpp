#include "fonts/unicode/glyph_unicode_map.h"

#include <algorithm>
#include <optional>

#include "fonts/programs/truetype_font_program.h"
#include "fonts/cid_code_map.h"
#include "fonts/mac_glyph_order.h"
#include "fonts/type0_font.h"
#include "pdf/io/data_source_stream.h"
#include "runtime/arena.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {
namespace {

constexpr uint32_t kLastCharacter = 0x10FFFF;

bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Keeps the lowest character of a glyph: base letters come before their presentation forms.
void Note(std::vector<uint32_t>& glyphs, uint32_t glyph, uint32_t character) {
  if (glyph == 0 || glyph >= glyphs.size() || character == 0 || character > kLastCharacter ||
      IsSurrogate(character)) {
    return;
  }
  uint32_t& slot = glyphs[glyph];
  if (slot == 0 || character < slot) slot = character;
}

void InvertFormat4(DataSourceStream& stream, uint64_t table_end, std::vector<uint32_t>& glyphs) {
  SkipBytes(stream, 4);  // length, language
  const uint32_t count = stream.ReadUInt16BE() / 2u;
  SkipBytes(stream, 6);
  std::vector<uint16_t> ends(count), starts(count), deltas(count), offsets(count);
  for (uint16_t& v : ends) v = stream.ReadUInt16BE();
  stream.ReadUInt16BE();  // reservedPad
  for (uint16_t& v : starts) v = stream.ReadUInt16BE();
  for (uint16_t& v : deltas) v = stream.ReadUInt16BE();
  const uint64_t offsets_at = stream.Position();
  for (uint16_t& v : offsets) v = stream.ReadUInt16BE();
  for (uint32_t i = 0; i < count; ++i) {
    for (uint32_t c = starts[i]; c <= ends[i] && c < 0xFFFF; ++c) {
      uint32_t glyph;
      if (offsets[i] == 0) {
        glyph = (c + deltas[i]) & 0xFFFF;
      } else {
        const uint64_t at = offsets_at + uint64_t{i} * 2 + offsets[i] + uint64_t{c - starts[i]} * 2;
        if (at + 2 > table_end) break;
        stream.Seek(at);
        glyph = stream.ReadUInt16BE();
        if (glyph != 0) glyph = (glyph + deltas[i]) & 0xFFFF;
      }
      Note(glyphs, glyph, c);
    }
  }
}

void InvertFormat12(DataSourceStream& stream, std::vector<uint32_t>& glyphs) {
  SkipBytes(stream, 10);  // reserved, length, language
  const uint32_t groups = ReadUInt32BE(stream);
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t first = ReadUInt32BE(stream);
    const uint32_t last = std::min(ReadUInt32BE(stream), kLastCharacter);
    const uint32_t glyph = ReadUInt32BE(stream);
    // Only as many characters as there are glyphs left: a group may claim the whole range.
    for (uint64_t c = first, k = glyph; c <= last && k < glyphs.size(); ++c, ++k) {
      Note(glyphs, static_cast<uint32_t>(k), static_cast<uint32_t>(c));
    }
  }
}

}  // namespace

CodeMappingResult GlyphUnicodeMap::Lookup(const uint8_t*& cursor, const uint8_t* end,
                                          bool* space) const {
  if (space != nullptr) *space = false;
  if (end - cursor < 2) {
    cursor = end;
    return CodeMappingResult{};
  }
  const uint16_t code = static_cast<uint16_t>((cursor[0] << 8) | cursor[1]);
  cursor += 2;
  const auto it = std::lower_bound(pairs_.begin(), pairs_.end(), std::make_pair(code, 0u));
  if (it == pairs_.end() || it->first != code) return CodeMappingResult{};
  return CodeMappingResult{it->second};
}

std::vector<uint32_t> ReadGlyphCharacters(TrueTypeFontProgram& program) {
  const SfntTableEntry* cmap = program.FindTable(SfntTag("cmap"));
  if (cmap == nullptr) return {};
  DataSourceStream stream(program.FontData(), cmap->offset);
  if (stream.ReadUInt16BE() != 0) return {};
  const uint32_t records = stream.ReadUInt16BE();
  std::optional<uint32_t> full, bmp, platform;
  for (uint32_t i = 0; i < records; ++i) {
    const uint32_t platform_id = stream.ReadUInt16BE();
    const uint32_t specific = stream.ReadUInt16BE();
    const uint32_t offset = ReadUInt32BE(stream);
    if (platform_id == 3 && specific == 10) full = offset;
    if (platform_id == 3 && specific == 1) bmp = offset;
    if (platform_id == 0 && !platform) platform = offset;
  }
  const std::optional<uint32_t> chosen = full ? full : bmp ? bmp : platform;
  if (!chosen) return {};
  std::vector<uint32_t> glyphs(program.GlyphCount(), 0);
  const uint64_t table_end = uint64_t{cmap->offset} + cmap->length;
  stream.Seek(uint64_t{cmap->offset} + *chosen);
  switch (stream.ReadUInt16BE()) {
    case 4:
      InvertFormat4(stream, table_end, glyphs);
      break;
    case 12:
      InvertFormat12(stream, glyphs);
      break;
    default:
      return {};
  }
  return glyphs;
}

CodeMappingHandle BuildGlyphUnicodeMap(EngineContext& ctx, const PdfFont& font) {
  const auto* type0 = dynamic_cast<const Type0Font*>(&font);
  if (type0 == nullptr || !type0->IsCidFontType2() || !font.IsUsable() ||
      type0->Source() != Type0Font::ProgramSource::kEmbedded || font.CodeMap() == nullptr) {
    return CodeMappingHandle();
  }
  const FontProgramHandle program = font.Program();
  auto* truetype = dynamic_cast<TrueTypeFontProgram*>(program.Get());
  if (truetype == nullptr) return CodeMappingHandle();
  std::vector<uint32_t> glyphs;
  // A character map that cannot be read leaves the font without text, as it was.
  const std::optional<ErrorRecord> error =
      TryRun(ctx, [&] { glyphs = ReadGlyphCharacters(*truetype); });
  if (error) {
    if (!error->IsRuntime(kMalformed) && !error->IsRuntime(kUnsupported)) ThrowError(ctx, *error);
    return CodeMappingHandle();
  }
  if (glyphs.empty()) return CodeMappingHandle();
  std::vector<std::pair<uint16_t, uint32_t>> pairs;
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
    const uint8_t* cursor = bytes;
    DecodedGlyph decoded;
    font.CodeMap()->Decode(cursor, bytes + 2, decoded);
    if (decoded.glyph < glyphs.size() && glyphs[decoded.glyph] != 0) {
      pairs.emplace_back(static_cast<uint16_t>(code), glyphs[decoded.glyph]);
    }
  }
  if (pairs.empty()) return CodeMappingHandle();
  pairs.shrink_to_fit();
  return CodeMappingHandle(ctx, NewAccounted<GlyphUnicodeMap>(ctx, std::move(pairs)));
}

CodeMappingHandle BuildMacOrderUnicodeMap(EngineContext& ctx, const PdfFont& font) {
  // The font decided, when it was built, whether its CIDs read in that order; its drawing
  // and this map read them through the one table.
  const auto* map = dynamic_cast<const CidCodeMap*>(font.CodeMap());
  if (!font.IsUsable() || map == nullptr || !map->ReadsCidsInMacOrder()) {
    return CodeMappingHandle();
  }
  std::vector<std::pair<uint16_t, uint32_t>> pairs;
  for (uint16_t cid = 0; cid < kMacOrderGlyphCount; ++cid) {
    if (const uint32_t value = MacOrderCharacter(cid); value != 0) pairs.emplace_back(cid, value);
  }
  return CodeMappingHandle(ctx, NewAccounted<GlyphUnicodeMap>(ctx, std::move(pairs)));
}

}  // namespace scryva
