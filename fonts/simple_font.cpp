#include "fonts/simple_font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "fonts/font_fallback.h"
#include "fonts/programs/cff_font_program.h"
#include "fonts/programs/font_format.h"
#include "fonts/programs/font_program_loader.h"
#include "fonts/programs/truetype_font_program.h"
#include "fonts/shared_font_program.h"
#include "fonts/sorted_glyph_names.h"
#include "fonts/unicode/glyph_list.h"
#include "pdf/io/caching_data_source.h"
#include "pdf/io/file_data_source.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/stream_data.h"
#include "pdf/objects/value_checks.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

constexpr uint32_t kNonsymbolicFlag = 32;

// The integer part of a number (toward zero); runtime code 2 for anything else.
int64_t IntegerPartOf(EngineContext& ctx, const PdfValue& value) {
  if (value.type == kValueInteger) return value.payload.integer;
  if (value.type == kValueReal) return value.payload.real / kFixedOne;
  ThrowRuntimeError(ctx, kMalformed);
}

int64_t IntegerPart(const PdfObject& number) {
  return IntegerPartOf(number.Context(), number.Value());
}

int64_t IntegerPartOr(const PdfObject& dictionary, std::string_view key, int64_t fallback) {
  const PdfObject entry = dictionary.Get(key);
  return entry.IsNull() ? fallback : IntegerPart(entry);
}

uint16_t ClampToUint16(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 65535)); }

// The program's glyph names on `arena` (null when it has none).
const char* const* ProgramGlyphNames(const FontProgramHandle& program, Arena& arena) {
  return program ? program->GlyphNames(arena) : nullptr;
}

// Walks a Differences array, storing each name at the current code while it is 0 to 255.
template <class Store>
void WalkDifferences(const PdfObject& differences, Store&& store) {
  int64_t code = 0;
  const size_t count = differences.Count();
  for (size_t i = 0; i < count; ++i) {
    const PdfObject element = differences.At(static_cast<int64_t>(i));
    if (element.Type() == kValueInteger) {
      code = element.Value().payload.integer;
    } else if (element.Type() == kValueName) {
      if (code >= 0 && code <= 255) store(static_cast<int32_t>(code), element.NameText());
      ++code;
    } else {
      ThrowRuntimeError(differences.Context(), kMalformed);
    }
  }
}

// The installed Symbol program's CFF data carries StandardEncoding (its sfnt maps codes
// through "cmap"); the font's own encoding is the one a PDF font named Symbol (or
// ZapfDingbats) means.
class SymbolicFontProgram final : public CffFontProgram {
 public:
  SymbolicFontProgram(EngineContext& ctx, DataSourceHandle data, int32_t index)
      : CffFontProgram(ctx, std::move(data)), index_(index) {}
  const char* const* BuiltInEncoding(Arena& /*arena*/) override {
    return SymbolicEncodingNames(index_).data();
  }

 private:
  int32_t index_;
};

// Widths come from "Widths" only with a number at "FirstChar"; a font without them uses
// what else it has.
bool HasWidths(const PdfObject& dictionary) {
  const auto first = dictionary.Get("FirstChar").Type();
  return dictionary.Get("Widths").Type() == kValueArray &&
         (first == kValueInteger || first == kValueReal);
}

Fixed MissingWidth(const OptionalObject& descriptor) {
  return descriptor ? ThousandthsToFixed(IntegerPartOr(descriptor.Get(), "MissingWidth", 0)) : 0;
}

}  // namespace

Fixed ThousandthsToFixed(int64_t w) {
  // |w| < 2^31 and 4294967 < 2^23: the product fits 64 bits.
  const int64_t scaled = (w * 4294967) >> 16;
  return static_cast<Fixed>(std::clamp<int64_t>(scaled, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max()));
}

SimpleFont::SimpleFont(const PdfObject& dictionary, const FontResources& resources)
    : OutlineFont(dictionary) {
  EngineContext& ctx = dictionary.Context();
  // A descriptor of another type, or one without Flags, is used for what it says.
  OptionalObject descriptor;
  if (const PdfObject entry = dictionary.Get("FontDescriptor"); entry.Type() == kValueDictionary) {
    descriptor.Emplace(entry);
    if (const PdfObject flags = entry.Get("Flags"); flags.Type() == kValueInteger) {
      SetSymbolic((static_cast<uint32_t>(flags.Value().payload.integer) & kNonsymbolicFlag) == 0);
    }
  }
  standard_index_ = StandardFontIndex(FontBaseName(dictionary));

  const bool have_program = (descriptor && LoadEmbeddedProgram(descriptor.Get())) ||
                            InstallStandardProgram(resources);
  if (!have_program) {
    // A refused program falls back to the substitute the font would get without it, and so
    // does a font of another name that lacks a descriptor. A standard name without its
    // program and a descriptor (Symbol, ZapfDingbats) is not Latin text.
    const bool substitute_allowed =
        EmbeddedProgramRejected() ||
        (SubstituteEncodingAllowed() && (descriptor || standard_index_ == kNonStandardFontIndex));
    if (!substitute_allowed || !InstallSubstituteProgram(descriptor, resources)) {
      SetUsable(false);
    }
    return;
  }
  const FontProgramHandle& program = ProgramRef();
  const GlyphSelectorKind selector = program->GlyphSelector();
  if (selector != kGlyphsByName && selector != kGlyphsByIndex) {
    SetUsable(false);
    return;
  }
  SingleByteCodeMap* map = &code_map_;
  InstallMemberCodeMap(map);
  ResolveEncoding(*map);

  const bool standard = standard_index_ != kNonStandardFontIndex;
  if ((descriptor || !standard) && HasWidths(dictionary)) {
    LoadWidths(*map, dictionary, MissingWidth(descriptor), kThousandthsScale);
  } else {
    // Through the program's names, so that an embedded program in its own glyph order gets
    // the widths of its glyphs' names; a font that is not standard and has no widths of
    // its own takes those of the standard font it looks like.
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    const int32_t widths_of =
        standard ? standard_index_
                 : LookAlikeStandardFont(FallbackFlags(descriptor, FontBaseName(dictionary)));
    if (shared_names_) {
      ApplyStandardWidths(*map, widths_of, *shared_names_);
    } else {
      const char* const* names = ProgramGlyphNames(program, arena);
      ApplyStandardWidths(*map, widths_of, names, names ? program->GlyphCount() : 0);
    }
  }
}

size_t SimpleFont::MemorySize() const {
  // The members past OutlineFont, the code map among them.
  return OutlineFont::MemorySize() + (sizeof(*this) - sizeof(OutlineFont));
}

bool SimpleFont::LoadEmbeddedProgram(const PdfObject& descriptor) {
  bool rejected = false;
  FontProgramHandle program = LoadEmbeddedFontProgram(descriptor, true, rejected);
  if (rejected) SetEmbeddedProgramRejected();
  if (!program) return false;
  InstallProgram(std::move(program), false);
  source_ = ProgramSource::kEmbedded;
  return true;
}

bool SimpleFont::InstallStandardProgram(const FontResources& resources) {
  StandardFontProgram standard = CreateStandardFontProgram(Context(), resources, standard_index_);
  if (!standard.program) return false;
  InstallProgram(std::move(standard.program), standard.shared);
  shared_names_ = std::move(standard.names);
  source_ = ProgramSource::kStandard;
  return true;
}

bool SimpleFont::SubstituteEncodingAllowed() const {
  if (!IsSymbolic()) return true;
  const PdfObject encoding = Dictionary().Get("Encoding");
  if (encoding.Type() == kValueName) return IsStandardEncodingName(encoding.NameText());
  if (encoding.Type() == kValueDictionary) return encoding.Get("Differences").IsNull();
  return false;
}

bool SimpleFont::InstallSubstituteProgram(const OptionalObject& descriptor,
                                          const FontResources& resources) {
  EngineContext& ctx = Context();
  SingleByteCodeMap* map = &code_map_;
  InstallMemberCodeMap(map);
  // The standard names, sorted once for every substitute of the engine.
  MapEncodingToGlyphs(*map, *LookupStandardGlyphNames(ctx), Dictionary(), FontProgramHandle(),
                      false);
  const std::string_view base_font = FontBaseName(Dictionary());
  SubstitutionRequest request = FallbackSubstitutionRequest(descriptor, base_font);
  if (HasWidths(Dictionary())) {
    LoadWidths(*map, Dictionary(), MissingWidth(descriptor), kThousandthsScale);
  } else {
    ApplyStandardWidths(*map, LookAlikeStandardFont(request.flags), nullptr, 0);
  }

  uint16_t widths[kSubstituteGlyphCount] = {};
  for (int32_t code = 0; code < 256; ++code) {
    const uint32_t glyph = map->glyphs[code];
    if (glyph >= kSubstituteGlyphCount) continue;
    const uint16_t width = ClampToUint16((int64_t{map->widths[code]} * 1000) >> 16);
    widths[glyph] = std::max(widths[glyph], width);
  }
  FontProgramHandle program = resources.make_substitute(
      ctx, request, std::span<const uint16_t, kSubstituteGlyphCount>(widths));
  if (!program) return false;
  InstallProgram(std::move(program), false);
  source_ = ProgramSource::kSubstitute;
  return true;
}

void SimpleFont::ResolveEncoding(SingleByteCodeMap& map) {
  EngineContext& ctx = Context();
  const FontProgramHandle& program = ProgramRef();
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  if (program->GlyphSelector() != kGlyphsByIndex) {
    if (shared_names_) {
      MapEncodingToGlyphs(map, *shared_names_, Dictionary(), program, IsSymbolic());
      return;
    }
    const char* const* names = program->GlyphNames(arena);
    MapEncodingToGlyphs(map, names, names ? program->GlyphCount() : 0, Dictionary(), program,
                        IsSymbolic());
    return;
  }
  // TrueType glyph indexes: the program's own character map chooses them.
  const PdfObject encoding = Dictionary().Get("Encoding");
  int32_t kind = 0;
  if (encoding.Type() == kValueName) {
    const std::string_view name = encoding.NameText();
    if (name == "MacRomanEncoding") kind = 1;
    if (name == "WinAnsiEncoding") kind = 3;
    if (name == "MacExpertEncoding") kind = 2;
  }
  const uint16_t* glyphs = nullptr;
  const std::optional<ErrorRecord> error =
      TryRun(ctx, [&] { glyphs = program->CharToGlyph(arena, kind, IsSymbolic()); });
  if (error && !error->IsRuntime(kMalformed)) ThrowError(ctx, *error);
  if (error) {
    // A character map of a kind the program cannot read: the glyphs' own names through the
    // encoding when the program has them, else the codes as glyph indexes.
    if (const char* const* names = program->GlyphNames(arena)) {
      MapEncodingToGlyphs(map, names, program->GlyphCount(), Dictionary(), FontProgramHandle(),
                          false);
      return;
    }
    for (int32_t code = 0; code < 256; ++code) map.glyphs[code] = static_cast<uint32_t>(code);
    return;
  }
  for (int32_t code = 0; code < 256; ++code) map.glyphs[code] = glyphs ? glyphs[code] : 0;
  if (encoding.Type() != kValueDictionary) return;
  const PdfObject differences = encoding.Get("Differences");
  if (differences.IsNull()) return;
  const char* const* names = program->GlyphNames(arena);
  const PdfObject list = differences.AsArray();
  if (list.Count() == 0 || list.At(0).Type() != kValueInteger) ThrowRuntimeError(ctx, kMalformed);
  const uint32_t count = names ? program->GlyphCount() : 0;
  // A name the program does not hold (or a program without names) is read as the character
  // it stands for ("A", "uni0041") through the program's Unicode map.
  uint16_t characters[256] = {};
  bool by_character = false;
  WalkDifferences(list, [&](int32_t code, std::string_view name) {
    characters[code] = 0;
    for (uint32_t glyph = 0; glyph < count; ++glyph) {
      if (names[glyph] != nullptr && name == names[glyph]) {
        map.glyphs[code] = glyph;
        return;
      }
    }
    characters[code] = GlyphNameValue(name);
    by_character = by_character || characters[code] != 0;
  });
  if (!by_character) return;
  const uint16_t* glyphs_of_characters = program->UnicodeToGlyphs(arena, characters);
  if (glyphs_of_characters == nullptr) return;
  for (int32_t code = 0; code < 256; ++code) {
    if (characters[code] != 0 && glyphs_of_characters[code] != 0) {
      map.glyphs[code] = glyphs_of_characters[code];
    }
  }
}

namespace {

// The 256 glyph names of the font's encoding (null entries for none), on `arena`, from
// "Encoding" and, where it leaves codes to it, the implicit encoding. `fixed` tells whether
// they are one of the engine's fixed tables rather than a table made for this font.
const char* const* FontEncodingNames(Arena& arena, const PdfObject& dictionary,
                                     const FontProgramHandle& program, bool symbolic,
                                     bool& fixed) {
  fixed = false;
  EngineContext& ctx = dictionary.Context();
  // The encoding a font without one of its own has.
  const auto implicit_encoding = [&](bool throw_when_symbolic) -> const char* const* {
    if (program) {
      if (const char* const* built_in = program->BuiltInEncoding(arena)) return built_in;
      return nullptr;
    }
    if (symbolic) {
      if (throw_when_symbolic) ThrowRuntimeError(ctx, kMalformed);
      return nullptr;
    }
    fixed = true;
    return StandardEncodingNames().data();
  };

  const PdfObject encoding = dictionary.Get("Encoding");
  switch (encoding.Type()) {
    case kValueNull:
      return implicit_encoding(true);
    case kValueName:
      if (!IsStandardEncodingName(encoding.NameText())) return implicit_encoding(true);
      fixed = true;
      return EncodingGlyphNames(ctx, encoding.NameText()).data();
    case kValueDictionary: {
      auto* table = static_cast<const char**>(arena.Allocate(256 * sizeof(const char*)));
      const char* const* base = nullptr;
      if (const PdfObject base_name = encoding.Get("BaseEncoding"); !base_name.IsNull()) {
        base = EncodingGlyphNames(ctx, base_name.AsName().NameText()).data();
      } else {
        base = implicit_encoding(false);
      }
      for (int32_t code = 0; code < 256; ++code) table[code] = base ? base[code] : nullptr;
      if (const PdfObject differences = encoding.Get("Differences"); !differences.IsNull()) {
        WalkDifferences(differences.AsArray(), [&](int32_t code, std::string_view name) {
          // Names live in the dictionary's block, which outlives this call.
          char* copy = static_cast<char*>(arena.Allocate(name.size() + 1));
          std::memcpy(copy, name.data(), name.size());
          copy[name.size()] = '\0';
          table[code] = copy;
        });
      }
      // A table of this font's own, whatever its base was.
      fixed = false;
      return table;
    }
    default:
      ThrowRuntimeError(ctx, kMalformed);
  }
}

}  // namespace

void MapEncodingToGlyphs(SingleByteCodeMap& map, const char* const* glyph_names,
                         uint32_t name_count, const PdfObject& dictionary,
                         const FontProgramHandle& program, bool symbolic) {
  Arena& arena = dictionary.Context().CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  bool fixed = false;
  const char* const* encoding = FontEncodingNames(arena, dictionary, program, symbolic, fixed);
  ResolveGlyphNames(map, arena, glyph_names, name_count, encoding);
}

void MapEncodingToGlyphs(SingleByteCodeMap& map, SortedGlyphNames& glyph_names,
                         const PdfObject& dictionary, const FontProgramHandle& program,
                         bool symbolic) {
  Arena& arena = dictionary.Context().CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  bool fixed = false;
  const char* const* encoding = FontEncodingNames(arena, dictionary, program, symbolic, fixed);
  if (fixed) {
    // Most dictionaries name one of a few encodings: each is resolved once per program.
    std::memcpy(map.glyphs, glyph_names.GlyphsOfFixedEncoding(encoding), sizeof(map.glyphs));
    return;
  }
  AssignGlyphsByName(map.glyphs, [&](const char* name) { return glyph_names.Find(name); },
                     encoding);
}

void ResolveGlyphNames(SingleByteCodeMap& map, Arena& arena, const char* const* glyph_names,
                       uint32_t name_count, const char* const* encoding) {
  if (glyph_names == nullptr) name_count = 0;
  ArenaCheckpoint checkpoint(arena);
  uint32_t* order = name_count == 0
                        ? nullptr
                        : static_cast<uint32_t*>(arena.Allocate(name_count * sizeof(uint32_t)));
  uint32_t named = 0;
  for (uint32_t glyph = 0; glyph < name_count; ++glyph) {
    if (glyph_names[glyph] != nullptr) order[named++] = glyph;
  }
  // Stable, so that among equal names the last one found is the later glyph.
  std::stable_sort(order, order + named, [&](uint32_t a, uint32_t b) {
    return std::strcmp(glyph_names[a], glyph_names[b]) < 0;
  });
  const auto find = [&](const char* name) -> int64_t {
    const uint32_t* end = order + named;
    const uint32_t* after = std::upper_bound(static_cast<const uint32_t*>(order), end, name, [&](const char* key, uint32_t g) {
      return std::strcmp(key, glyph_names[g]) < 0;
    });
    if (after == order || std::strcmp(glyph_names[*(after - 1)], name) != 0) return -1;
    return *(after - 1);
  };
  AssignGlyphsByName(map.glyphs, find, encoding);
}

void LoadWidths(SingleByteCodeMap& map, const PdfObject& dictionary, Fixed missing_width,
                Fixed scale) {
  EngineContext& ctx = dictionary.Context();
  const PdfObject widths = dictionary.GetArray("Widths");
  const int64_t first = dictionary.GetInt("FirstChar");
  // Without LastChar the array says where the codes end.
  const int64_t last = dictionary.Get("LastChar").IsNull()
                           ? first + static_cast<int64_t>(widths.Count()) - 1
                           : dictionary.GetInt("LastChar");
  if (first < 0 || first > 255) ThrowRuntimeError(ctx, kMalformed);
  const int64_t last_filled = std::min<int64_t>(last, first + static_cast<int64_t>(widths.Count()) - 1);
  if (last_filled < first || last_filled > 255) ThrowRuntimeError(ctx, kMalformed);
  for (int64_t code = 0; code < first; ++code) map.widths[code] = missing_width;
  for (int64_t code = last_filled + 1; code < 256; ++code) map.widths[code] = missing_width;
  // The elements are read in place: a width array is parsed with its font dictionary, and
  // only an element that is a reference needs the document (the object handle of At).
  // last_filled - first is below the element count, so the walk stays inside the array.
  auto element = widths.Value().payload.container->values.begin();
  for (int64_t code = first; code <= last_filled; ++code, ++element) {
    const int64_t index = code - first;
    const PdfValue& value = *element;
    if (scale == kThousandthsScale) {
      map.widths[code] = ThousandthsToFixed(value.type == kValueReference
                                                ? IntegerPart(widths.At(index))
                                                : IntegerPartOf(ctx, value));
    } else {
      map.widths[code] = FixedMul(value.type == kValueReference ? widths.FixedAt(index)
                                                                : NumberToFixed(ctx, value),
                                  scale);
    }
  }
}

void ApplyStandardWidths(SingleByteCodeMap& map, int32_t standard_index,
                         const char* const* glyph_names, uint32_t name_count) {
  const std::span<const uint16_t, kStandardGlyphCount> table = StandardFontWidths(standard_index);
  const bool symbol =
      standard_index == kStandardSymbolIndex || standard_index == kStandardDingbatsIndex;
  for (int32_t code = 0; code < 256; ++code) {
    const uint32_t glyph = map.glyphs[code];
    int64_t width = 0;
    if (glyph_names != nullptr) {
      const char* name = glyph < name_count ? glyph_names[glyph] : nullptr;
      if (symbol) {
        width = name != nullptr ? SymbolicGlyphWidth(standard_index, name) : -1;
        if (width < 0) width = SymbolicGlyphWidth(standard_index, ".notdef");
      } else {
        const int32_t standard = name != nullptr ? StandardGlyphIndex(name) : -1;
        width = table[standard < 0 ? 0 : standard];
      }
    } else if (!symbol && glyph < kStandardGlyphCount) {
      width = table[glyph];
    }
    map.widths[code] = ThousandthsToFixed(width);
  }
}

void ApplyStandardWidths(SingleByteCodeMap& map, int32_t standard_index,
                         const SortedGlyphNames& glyph_names) {
  if (standard_index == kStandardSymbolIndex || standard_index == kStandardDingbatsIndex) {
    ApplyStandardWidths(map, standard_index, glyph_names.Names(), glyph_names.Count());
    return;
  }
  const std::span<const uint16_t, kStandardGlyphCount> table = StandardFontWidths(standard_index);
  const int16_t* standard = glyph_names.StandardIndexes();
  for (int32_t code = 0; code < 256; ++code) {
    const uint32_t glyph = map.glyphs[code];
    const int32_t index = glyph < glyph_names.Count() ? standard[glyph] : -1;
    map.widths[code] = ThousandthsToFixed(table[index < 0 ? 0 : index]);
  }
}

void DrawPageTextUnhinted(FontProgram& program) {
  // Page text is drawn from the outlines as designed, as other renderers of the page draw it:
  // TrueType glyph programs and charstring stem hints fit stems to the pixel grid, which made
  // small text heavier than the font's own shapes.
  if (auto* truetype = dynamic_cast<TrueTypeFontProgram*>(&program)) {
    truetype->SetHintingEnabled(false);
  } else if (auto* charstrings = dynamic_cast<CharstringProgram*>(&program)) {
    charstrings->SetStemHintsEnabled(false);
  }
}

FontProgramHandle LoadEmbeddedFontProgram(const PdfObject& descriptor, bool require_char_map,
                                          bool& rejected) {
  EngineContext& ctx = descriptor.Context();
  for (const std::string_view key : {"FontFile", "FontFile2", "FontFile3"}) {
    const PdfObject stream = descriptor.Get(key);
    if (!stream.IsStream()) continue;
    FontProgramHandle program;
    FontFormat format = kFontFormatUnknown;
    const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
      DataSourceHandle data = MakeCounted<CachingDataSource>(ctx, ctx, OpenStreamData(stream));
      format = DetectFontFormat(ctx, data);
      CreateFontProgram(program, format, ctx, data, FontStreamNeedsDecoding(stream));
    });
    // A stream that cannot be decoded or recognised is a refused program, like one that
    // does not parse.
    if (error && !error->IsRuntime(kMalformed) && !error->IsRuntime(kUnsupported)) {
      ThrowError(ctx, *error);
    }
    if (!error && program && program->IsUsable() && (!require_char_map || program->HasCharMap())) {
      DrawPageTextUnhinted(*program);
      return program;
    }
    rejected = true;
  }
  return FontProgramHandle();
}

namespace {

// The shared-cache key of a program read from `path` as `kind`: a NUL byte, the kind, and the
// path's UTF-16 units as bytes.
std::string FileProgramKey(std::string_view kind, const std::u16string& path) {
  std::string key(1, '\0');
  key += kind;
  key += ':';
  for (const char16_t unit : path) {
    key += static_cast<char>(unit & 0xFF);
    key += static_cast<char>(unit >> 8);
  }
  return key;
}

// The installed program of a Latin standard font, parsed once per engine and cached under
// `key`; none when the file is missing or damaged.
FontProgramHandle LoadInstalledStandardProgram(EngineContext& ctx, const FontResources& resources,
                                               int32_t index, std::string& key) {
  // In the order of the standard fonts' indexes: Courier, Helvetica and Times, each regular,
  // bold, italic and bold italic.
  static constexpr const char16_t* kFiles[12] = {
      u"NimbusMonoPS-Regular.otf", u"NimbusMonoPS-Bold.otf", u"NimbusMonoPS-Italic.otf",
      u"NimbusMonoPS-BoldItalic.otf", u"NimbusSans-Regular.otf", u"NimbusSans-Bold.otf",
      u"NimbusSans-Italic.otf", u"NimbusSans-BoldItalic.otf", u"NimbusRoman-Regular.otf",
      u"NimbusRoman-Bold.otf", u"NimbusRoman-Italic.otf", u"NimbusRoman-BoldItalic.otf"};
  if (resources.standard_font_folder.empty()) return FontProgramHandle();
  const std::u16string path = resources.standard_font_folder + kFiles[index];
  key = FileProgramKey("installed", path);
  FontProgramHandle program;
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    program = LookupSharedFontProgram(ctx, key, [&] {
      FontProgramHandle loaded;
      DataSourceHandle data = MakeCounted<FileDataSource>(ctx, ctx, path);
      CreateFontProgram(loaded, DetectFontFormat(ctx, data), ctx, data, false);
      // Page text draws every standard font so; the program is the same for all of them.
      if (loaded) DrawPageTextUnhinted(*loaded);
      return loaded;
    });
  });
  // Without the installed file (code 1) or with a damaged one, the substitute draws the font.
  if (error && !error->IsRuntime(kOutOfRange) && !error->IsRuntime(kMalformed)) {
    ThrowError(ctx, *error);
  }
  if (error || !program || !program->IsUsable()) return FontProgramHandle();
  return program;
}

// A shared program with its names, sorted once per engine.
StandardFontProgram SharedStandardProgram(EngineContext& ctx, FontProgramHandle program,
                                          std::string_view key) {
  StandardFontProgram standard{std::move(program), true, {}};
  if (standard.program->GlyphSelector() == kGlyphsByName) {
    standard.names = LookupSharedGlyphNames(ctx, key, *standard.program);
  }
  return standard;
}

}  // namespace

StandardFontProgram CreateStandardFontProgram(EngineContext& ctx, const FontResources& resources,
                                              int32_t index) {
  if (index >= 0 && index < 12) {
    std::string key;
    if (FontProgramHandle installed = LoadInstalledStandardProgram(ctx, resources, index, key)) {
      return SharedStandardProgram(ctx, std::move(installed), key);
    }
    const StandardFontMetrics& metrics = StandardMetrics(ctx, index);
    SubstitutionRequest request;
    request.flags = metrics.flags;
    request.stem_v = static_cast<uint16_t>(metrics.stem_v);
    request.cap_height = static_cast<uint16_t>(metrics.cap_height);
    request.x_height = static_cast<uint16_t>(metrics.x_height);
    request.italic_angle = metrics.italic_angle;
    return {resources.make_substitute(ctx, request, StandardFontWidths(index)), false, {}};
  }
  if (index != kStandardSymbolIndex && index != kStandardDingbatsIndex) return {};
  const std::u16string& path = index == kStandardSymbolIndex ? resources.symbol_program_path
                                                             : resources.dingbats_program_path;
  FontProgramHandle program;
  const std::string key =
      FileProgramKey(index == kStandardSymbolIndex ? "symbol" : "dingbats", path);
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    program = LookupSharedFontProgram(ctx, key, [&] {
      DataSourceHandle data = MakeCounted<FileDataSource>(ctx, ctx, path);
      if (DetectFontFormat(ctx, data) != kFontFormatCff) return FontProgramHandle();
      return FontProgramHandle(ctx, NewAccounted<SymbolicFontProgram>(ctx, ctx, data, index));
    });
  });
  // Without the installed file (code 1) or with a damaged one, the font has no program.
  if (error && !error->IsRuntime(kOutOfRange) && !error->IsRuntime(kMalformed)) {
    ThrowError(ctx, *error);
  }
  if (error || !program) return {};
  return SharedStandardProgram(ctx, std::move(program), key);
}

}  // namespace scryva
