#include "fonts/type0_font.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

#include "fonts/cid_font_resources.h"
#include "fonts/cmap/cmap_cache.h"
#include "fonts/font_fallback.h"
#include "fonts/mac_glyph_order.h"
#include "fonts/simple_font.h"
#include "fonts/substitute_glyphs.h"
#include "fonts/unicode/unicode_map.h"
#include "platform/fonts/device_context.h"
#include "pdf/objects/pdf_container.h"
#include "runtime/accounted_memory.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {
namespace {

constexpr uint32_t kSerifFlag = 2;

struct CharacterSurvey {
  uint32_t latin_count = 0;
  // The script with most codes, and their count.
  uint8_t script = 0;
  uint32_t script_count = 0;
  uint16_t widths[kSubstituteGlyphCount] = {};
};

// Every two-byte code through the font's maps: what the codes stand for decides whether the
// substitute (Latin) or a platform face of another script draws them, and the widths of the
// codes bend the substitute's glyphs.
CharacterSurvey SurveyCharacters(const CidCodeMap& map) {
  CharacterSurvey survey;
  uint32_t script_counts[256] = {};
  // Codes read as UTF-16 units stand for every character there is, whatever the font holds:
  // only those its widths list tell what it holds, and without widths nothing tells of
  // another script than the substitute's.
  const bool every_code_a_character = map.ReadsCodeUnits();
  const bool listed_only = every_code_a_character && map.Metrics().HasWidths();
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
    const uint8_t* cursor = bytes;
    uint32_t cid = code;
    if (map.IsIdentity()) {
      cursor += 2;
    } else {
      // A CMap that maps a code to several values (a Unicode map named as the encoding)
      // names no CID for it.
      const CodeMappingResult result = map.Encoding()->Lookup(cursor, bytes + 2, nullptr);
      if (result.IsList()) continue;
      cid = result.value;
    }
    if (listed_only && !map.Metrics().HasWidth(cid)) continue;
    if (const uint32_t glyph = map.StandardGlyphOf(bytes, cursor, cid); glyph != 0) {
      ++survey.latin_count;
      const int64_t width = (int64_t{map.Metrics().Advance(cid)} * 1000 + 0x8000) >> 16;
      uint16_t& slot = survey.widths[glyph];
      slot = std::max(slot, static_cast<uint16_t>(std::clamp<int64_t>(width, 0, 65535)));
      continue;
    }
    if (every_code_a_character && !listed_only) continue;
    const uint8_t script = ScriptCharsetOf(map.UnicodeOf(bytes, cursor, cid));
    if (script == platform::kAnsiCharset) continue;
    if (++script_counts[script] > survey.script_count) {
      survey.script_count = script_counts[script];
      survey.script = script;
    }
  }
  return survey;
}

}  // namespace

Type0Font::Type0Font(const PdfObject& dictionary, const FontResources& resources)
    : OutlineFont(dictionary) {
  EngineContext& ctx = dictionary.Context();
  const PdfObject descendants = dictionary.GetArray("DescendantFonts");
  const PdfObject cid_font = descendants.DictionaryAt(0);
  // A CIDFont without a descriptor (or with one of another type) has no embedded program
  // and is drawn by what its name and collection say.
  OptionalObject descriptor;
  if (const PdfObject entry = cid_font.Get("FontDescriptor"); entry.Type() == kValueDictionary) {
    descriptor.Emplace(entry);
    bool rejected = false;
    FontProgramHandle embedded = LoadEmbeddedFontProgram(entry, false, rejected);
    if (rejected) SetEmbeddedProgramRejected();
    if (embedded) {
      InstallProgram(std::move(embedded), false);
      source_ = ProgramSource::kEmbedded;
    }
  }

  const PdfObject info = cid_font.GetDictionary("CIDSystemInfo");
  const std::string_view registry = info.GetString("Registry").StringBytes();
  const std::string_view ordering = info.GetString("Ordering").StringBytes();
  const int32_t supplement = info.GetInt("Supplement");
  ordering_ = OrderingIndex(registry, ordering);
  type2_ = cid_font.GetName("Subtype").NameText() == "CIDFontType2";

  const PdfObject encoding = dictionary.GetRequired("Encoding");
  CidCodeMap* map = nullptr;
  if (encoding.Type() == kValueName) {
    const std::string_view name = encoding.NameText();
    if (name == "Identity-H" || name == "Identity-V") {
      map = NewAccounted<CidCodeMap>(ctx, cid_font, name == "Identity-V");
    } else if (const PackedCMap packed = FindPackedCMap(ordering_, name); packed.data != nullptr) {
      map = NewAccounted<CidCodeMap>(ctx, cid_font, LookupCachedCMap(ctx, packed, kCidUnitWidth));
    } else {
      SetUsable(false);
    }
  } else if (encoding.IsStream()) {
    map = NewAccounted<CidCodeMap>(ctx, cid_font, CMapFromStream(encoding, kCidUnitWidth));
  } else {
    ThrowRuntimeError(ctx, kMalformed);
  }
  if (map != nullptr) InstallCodeMap(map);

  if (source_ == ProgramSource::kNone && IsUsable()) {
    FindProgram(cid_font, descriptor, supplement, resources, *map);
  }
  if (!IsUsable()) return;

  if (source_ == ProgramSource::kPlatform) {
    // The collection's -UCS2 map turns CIDs into the Unicode characters a platform font
    // draws. Korea1 has one too, so Korean text reaches its platform font.
    map->SetUnicodeGlyphs(CMapHandle(),
                          LookupCachedCMap(ctx, FindUcsPackedCMap(ordering_), kUnicodeUnitWidth));
  }
  map->SetNotdefSubstitute(NotdefSubstituteCid(ordering_));
  // A name-keyed CFF program (often inside an OpenType wrapper) has glyph numbers, not CIDs,
  // so a CIDFontType0 over one reaches its glyphs through CIDToGIDMap as a TrueType one does.
  const bool glyph_numbers = type2_ || (source_ == ProgramSource::kEmbedded &&
                                        ProgramRef()->GlyphSelector() == kGlyphsByName);
  if (glyph_numbers) {
    const PdfObject gid_map = cid_font.Get("CIDToGIDMap");
    if (gid_map.IsStream()) {
      if (source_ == ProgramSource::kEmbedded) map->ReadCidToGidMap(gid_map);
    } else if (type2_ && !gid_map.IsNull() && gid_map.Type() != kValueName) {
      ThrowRuntimeError(ctx, kMalformed);
    }
  }
}

void Type0Font::FindProgram(const PdfObject& cid_font, const OptionalObject& descriptor,
                            int32_t supplement, const FontResources& resources,
                            CidCodeMap& map) {
  EngineContext& ctx = cid_font.Context();
  const std::string_view base_font = FontBaseName(cid_font);
  if (CidFontResourceExists(resources, base_font)) {
    InstallProgram(LookupCachedCidFontProgram(ctx, resources, base_font), true);
    source_ = ProgramSource::kResource;
    return;
  }
  const uint32_t flags = FallbackFlags(descriptor, base_font);
  const bool sans = (flags & kSerifFlag) == 0;
  if (FontProgramHandle platform =
          resources.make_platform_font(ctx, ordering_, supplement, sans, map.IsVertical())) {
    InstallProgram(std::move(platform), false);
    source_ = ProgramSource::kPlatform;
    return;
  }
  if (FontProgramHandle substitute = FindSubstituteCidProgram(ctx, resources, ordering_, sans)) {
    InstallProgram(std::move(substitute), true);
    source_ = ProgramSource::kSubstitute;
    return;
  }
  if (!FindProgramByCharacters(descriptor, base_font, resources, map)) SetUsable(false);
}

bool Type0Font::FindProgramByCharacters(const OptionalObject& descriptor,
                                        std::string_view base_font,
                                        const FontResources& resources, CidCodeMap& map) {
  EngineContext& ctx = Context();
  CMapHandle to_unicode;
  if (const PdfObject stream = Dictionary().Get("ToUnicode"); stream.IsStream()) {
    // A damaged ToUnicode map tells nothing; the collection's map may still.
    const std::optional<ErrorRecord> error =
        TryRun(ctx, [&] { to_unicode = CMapFromStream(stream, kUnicodeUnitWidth); });
    if (error && !error->IsRuntime(kMalformed)) ThrowError(ctx, *error);
  }
  CMapHandle ucs;
  if (const PackedCMap packed = FindUcsPackedCMap(ordering_); packed.data != nullptr) {
    ucs = LookupCachedCMap(ctx, packed, kUnicodeUnitWidth);
  }
  // The characters drawn are the ones text extraction reads (unicode/unicode_map.h).
  if (to_unicode) {
    map.SetUnicodeGlyphs(to_unicode, ucs);
  } else if (ToUnicodeNamesCodeUnits(Dictionary())) {
    map.SetCodeUnitGlyphs();
  } else if (ucs) {
    map.SetUnicodeGlyphs(to_unicode, ucs);
  } else if (type2_ && map.IsIdentity() && NumbersGlyphsInMacOrder(base_font)) {
    map.SetMacOrderGlyphs();
  } else {
    return false;
  }
  const CharacterSurvey survey = SurveyCharacters(map);
  const SubstitutionRequest request = FallbackSubstitutionRequest(descriptor, base_font);
  const bool sans = (request.flags & kSerifFlag) == 0;
  const bool bold = FallbackIsBold(request.flags, base_font);
  // Codes that stand for a fair share of another script need a face that has it; the
  // platform's faces draw Latin text as well.
  if (survey.script_count > 0 && uint64_t{survey.script_count} * 4 >= survey.latin_count) {
    if (FontProgramHandle face = resources.make_script_font(ctx, survey.script, sans, bold)) {
      InstallProgram(std::move(face), false);
      source_ = ProgramSource::kPlatformByCharacter;
      return true;
    }
  }
  if (survey.latin_count == 0) return false;
  FontProgramHandle program = resources.make_substitute(
      ctx, request, std::span<const uint16_t, kSubstituteGlyphCount>(survey.widths));
  if (!program) return false;
  map.UseStandardGlyphs();
  InstallProgram(std::move(program), false);
  source_ = ProgramSource::kSubstituteByCharacter;
  return true;
}

PdfFontHandle BuildType0Font(const PdfObject& dictionary, const FontResources& resources) {
  return MakeCounted<Type0Font>(dictionary.Context(), dictionary, resources);
}

}  // namespace scryva
