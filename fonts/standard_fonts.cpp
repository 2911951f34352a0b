#include "fonts/standard_fonts.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "fonts/programs/cff_standard_data.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

#include "fonts/data/glyph_name_encodings.inc"
#include "fonts/data/standard_font_widths.inc"

struct NamedWidth {
  const char* name;
  uint16_t width;
  int16_t code;  // in the font's own encoding; -1 when unencoded
};
constexpr NamedWidth kSymbolWidths[] = {
#include "fonts/data/symbol_font_widths.inc"
};
constexpr NamedWidth kDingbatsWidths[] = {
#include "fonts/data/dingbats_font_widths.inc"
};

std::span<const NamedWidth> SymbolicWidths(int32_t index) {
  if (index == kStandardDingbatsIndex) return kDingbatsWidths;
  return kSymbolWidths;
}

template <const NamedWidth* kWidths, size_t kCount>
EncodingNames OwnEncodingNames() {
  struct Table {
    const char* names[256];
  };
  static const Table kTable = [] {
    Table table{};
    for (size_t i = 0; i < kCount; ++i) {
      const NamedWidth& entry = kWidths[i];
      if (entry.code >= 0 && entry.code < 256) table.names[entry.code] = entry.name;
    }
    return table;
  }();
  return EncodingNames(kTable.names);
}

struct StandardName {
  std::string_view name;
  int32_t index;
};
constexpr StandardName kStandardNames[] = {
    {"Courier", 0},
    {"CourierNew", 0},
    {"Courier-Bold", 1},
    {"CourierNew,Bold", 1},
    {"Courier-Oblique", 2},
    {"CourierNew,Italic", 2},
    {"Courier-BoldOblique", 3},
    {"CourierNew,BoldItalic", 3},
    {"Helvetica", 4},
    {"Arial", 4},
    {"Helvetica-Bold", 5},
    {"Arial,Bold", 5},
    {"Helvetica-Oblique", 6},
    {"Arial,Italic", 6},
    {"Helvetica-BoldOblique", 7},
    {"Arial,BoldItalic", 7},
    {"Times-Roman", 8},
    {"TimesNewRoman", 8},
    {"TimesNewRomanPSMT", 8},
    {"Times-Bold", 9},
    {"TimesNewRoman,Bold", 9},
    {"Times-Italic", 10},
    {"TimesNewRoman,Italic", 10},
    {"Times-BoldItalic", 11},
    {"TimesNewRoman,BoldItalic", 11},
    {"Symbol", 12},
    {"ZapfDingbats", 13},
};

// Flags: 1 FixedPitch, 2 Serif, 32 Nonsymbolic, 64 Italic, 262144 ForceBold.
constexpr StandardFontMetrics kStandardFontMetrics[12] = {
    {35, 55, 572, 434, 0},        {262179, 93, 572, 434, 0},   {99, 55, 572, 434, -11},
    {262243, 93, 572, 434, -11},  {32, 88, 718, 532, 0},       {262176, 140, 718, 532, 0},
    {96, 88, 718, 532, -12},      {262240, 140, 718, 532, -12}, {34, 84, 662, 450, 0},
    {262178, 139, 676, 461, 0},   {98, 76, 653, 441, -15},     {262242, 121, 669, 462, -15},
};

constexpr std::array<uint16_t, kStandardGlyphCount> MakeCourierWidths() {
  std::array<uint16_t, kStandardGlyphCount> widths{};
  for (uint16_t& width : widths) width = 600;
  return widths;
}
constexpr std::array<uint16_t, kStandardGlyphCount> kCourierWidths = MakeCourierWidths();

// The standard order: CFF SIDs 0-228, then "Euro".
struct StandardGlyphTable {
  const char* names[kStandardGlyphCount];
  // Standard indexes sorted by name, for lookups by name.
  int16_t by_name[kStandardGlyphCount];
};

StandardGlyphTable MakeStandardGlyphTable() {
  StandardGlyphTable table{};
  for (int32_t i = 0; i < kStandardGlyphCount - 1; ++i) table.names[i] = CffStandardString(i);
  table.names[kStandardGlyphCount - 1] = "Euro";
  for (int32_t i = 0; i < kStandardGlyphCount; ++i) table.by_name[i] = static_cast<int16_t>(i);
  std::sort(std::begin(table.by_name), std::end(table.by_name), [&](int16_t a, int16_t b) {
    return std::strcmp(table.names[a], table.names[b]) < 0;
  });
  return table;
}

// Read-only data, computed once from the CFF string table.
const StandardGlyphTable& GlyphTable() {
  static const StandardGlyphTable kTable = MakeStandardGlyphTable();
  return kTable;
}

}  // namespace

namespace {

// The Latin standard font that a writer's own name for one of its look-alikes means:
// "ArialMT", "Arial-BoldItalicMT", "TimesNewRomanPS-BoldMT", "CourierNewPSMT,Bold". The
// family comes first; after it only the writers' "PS"/"MT" tags, separators and the style
// words may follow, so that "ArialNarrow" or "Arial-Black" stay fonts of their own.
int32_t StandardFontIndexOfStyledName(std::string_view name) {
  static constexpr StandardName kFamilies[] = {
      {"TimesNewRoman", 8}, {"Times", 8}, {"CourierNew", 0}, {"Courier", 0},
      {"Arial", 4},         {"Helvetica", 4},
  };
  int32_t family = -1;
  for (const StandardName& entry : kFamilies) {
    if (name.starts_with(entry.name)) {
      family = entry.index;
      name.remove_prefix(entry.name.size());
      break;
    }
  }
  if (family < 0) return kNonStandardFontIndex;
  static constexpr std::string_view kWords[] = {"PS", "MT", ",", "-", "Bold", "Italic",
                                                "Oblique", "Regular", "Roman"};
  bool bold = false;
  bool italic = false;
  while (!name.empty()) {
    const auto* word = std::find_if(std::begin(kWords), std::end(kWords),
                                    [&](std::string_view w) { return name.starts_with(w); });
    if (word == std::end(kWords)) return kNonStandardFontIndex;
    bold = bold || *word == "Bold";
    italic = italic || *word == "Italic" || *word == "Oblique";
    name.remove_prefix(word->size());
  }
  return family + (bold ? 1 : 0) + (italic ? 2 : 0);
}

}  // namespace

int32_t StandardFontIndex(std::string_view base_font) {
  for (const StandardName& entry : kStandardNames) {
    if (entry.name == base_font) return entry.index;
  }
  return StandardFontIndexOfStyledName(base_font);
}

const StandardFontMetrics& StandardMetrics(EngineContext& ctx, int32_t index) {
  if (index < 0 || index >= 12) ThrowRuntimeError(ctx, kMalformed);
  return kStandardFontMetrics[index];
}

std::span<const char* const> StandardGlyphNames() { return GlyphTable().names; }

std::span<const int16_t> StandardGlyphsByName() { return GlyphTable().by_name; }

int32_t StandardGlyphIndex(std::string_view name) {
  const StandardGlyphTable& table = GlyphTable();
  const int16_t* found = std::lower_bound(
      std::begin(table.by_name), std::end(table.by_name), name,
      [&](int16_t index, std::string_view key) { return table.names[index] < key; });
  if (found == std::end(table.by_name) || table.names[*found] != name) return -1;
  return *found;
}

std::span<const uint16_t, kStandardGlyphCount> StandardFontWidths(int32_t index) {
  switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
      return std::span<const uint16_t, kStandardGlyphCount>(kCourierWidths);
    case 5:
    case 7:
      return kHelveticaBoldWidths;
    case 8:
      return kTimesRomanWidths;
    case 9:
      return kTimesBoldWidths;
    case 10:
      return kTimesItalicWidths;
    case 11:
      return kTimesBoldItalicWidths;
    default:
      return kHelveticaWidths;
  }
}

int32_t SymbolicGlyphWidth(int32_t index, std::string_view name) {
  for (const NamedWidth& entry : SymbolicWidths(index)) {
    if (name == entry.name) return entry.width;
  }
  return -1;
}

int32_t SymbolGlyphWidth(std::string_view name) {
  return SymbolicGlyphWidth(kStandardSymbolIndex, name);
}

EncodingNames SymbolicEncodingNames(int32_t index) {
  if (index == kStandardDingbatsIndex) {
    return OwnEncodingNames<kDingbatsWidths, std::size(kDingbatsWidths)>();
  }
  return OwnEncodingNames<kSymbolWidths, std::size(kSymbolWidths)>();
}

EncodingNames SymbolEncodingNames() { return SymbolicEncodingNames(kStandardSymbolIndex); }

EncodingNames StandardEncodingNames() {
  struct Table {
    const char* names[256];
  };
  static const Table kTable = [] {
    Table table{};
    for (int32_t code = 0; code < 256; ++code) table.names[code] = StandardEncodingName(code);
    return table;
  }();
  return EncodingNames(kTable.names);
}

bool IsStandardEncodingName(std::string_view name) {
  return name == "MacRomanEncoding" || name == "MacExpertEncoding" ||
         name == "WinAnsiEncoding" || name == "PDFDocEncoding";
}

EncodingNames EncodingGlyphNames(EngineContext& ctx, std::string_view name) {
  if (name == "MacRomanEncoding") return kMacRomanEncodingNames;
  if (name == "MacExpertEncoding") return kMacExpertEncodingNames;
  if (name == "WinAnsiEncoding" || name == "PDFDocEncoding") return kWinAnsiEncodingNames;
  ThrowRuntimeError(ctx, kMalformed);
}

}  // namespace scryva
