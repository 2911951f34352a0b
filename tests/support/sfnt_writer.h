#pragma once
// A small writer of sfnt (TrueType) font files, for fixtures of the font tests.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace scryva::testing {

using SfntBytes = std::vector<uint8_t>;

// Big-endian appends.
void PutU16(SfntBytes& out, uint32_t v);
void PutU32(SfntBytes& out, uint32_t v);

struct QuadPoint {
  int16_t x = 0;
  int16_t y = 0;
  bool on = true;
};
using QuadContour = std::vector<QuadPoint>;

// A simple glyph with its box computed from the points; 16-bit coordinates, one flag per point;
// the glyph program `instructions`.
SfntBytes SimpleGlyph(const std::vector<QuadContour>& contours, const SfntBytes& instructions = {});
// The same with flags packed by the repeat flag and short coordinates, as font tools write.
SfntBytes PackedSimpleGlyph(const std::vector<QuadContour>& contours);

struct ComponentRecord {
  uint16_t flags = 0x2 | 0x1;  // ARGS_ARE_XY_VALUES | ARG_1_AND_2_ARE_WORDS unless changed
  uint16_t glyph = 0;
  int32_t arg1 = 0;
  int32_t arg2 = 0;
  std::vector<int16_t> transform;  // F2Dot14 values: 1 (scale), 2 (x and y scale) or 4
};
// MORE_COMPONENTS is set on every record but the last; the box is given.
SfntBytes CompositeGlyph(const std::vector<ComponentRecord>& records, int16_t x_min, int16_t y_min,
                         int16_t x_max, int16_t y_max);

struct CmapSubtable {
  uint16_t platform = 3;
  uint16_t encoding = 1;
  SfntBytes data;
};
SfntBytes CmapTable(const std::vector<CmapSubtable>& subtables);
SfntBytes CmapFormat0(const std::vector<uint8_t>& glyphs);  // 256 entries
SfntBytes CmapFormat6(uint16_t first, const std::vector<uint16_t>& glyphs);
struct Format2SubHeader {
  uint16_t first = 0;
  int16_t delta = 0;
  std::vector<uint16_t> glyphs;  // one entry per low byte from `first`
};
// Sub-header 0 holds the one-byte codes; each lead byte gets its own sub-header after it.
SfntBytes CmapFormat2(const Format2SubHeader& one_byte,
                      const std::vector<std::pair<uint8_t, Format2SubHeader>>& lead_bytes = {});
struct Format4Segment {
  uint16_t start = 0;
  uint16_t end = 0;
  int16_t delta = 0;
  std::vector<uint16_t> glyphs;  // non-empty: a glyph array (one entry per code)
};
// The 0xFFFF end segment is not added: list it when wanted.
SfntBytes CmapFormat4(const std::vector<Format4Segment>& segments);
struct CmapGroup {
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t glyph = 0;  // format 12: the glyph of `start`; format 13: of every character
};
// A format 12 (segmented coverage) or 13 (many-to-one) subtable; `declared_groups` overrides
// the number of groups written in its header when not negative.
SfntBytes CmapGroupFormat(uint16_t format, const std::vector<CmapGroup>& groups,
                          int64_t declared_groups = -1);

// A "post" table of version 2.0: name indices and the strings after them.
SfntBytes PostTable2(const std::vector<uint16_t>& indices, const std::vector<std::string>& strings);
SfntBytes PostTable1();

struct TrueTypeSpec {
  uint16_t units_per_em = 1000;
  uint16_t head_flags = 0;
  uint32_t head_magic = 0x5F0F3CF5;
  uint16_t index_to_loc_format = 1;
  int16_t box[4] = {0, -200, 1000, 800};
  std::vector<SfntBytes> glyphs;  // glyph 0 first; empty entries are empty glyphs
  uint32_t num_glyphs = 0;        // 0: the number of glyphs given; more adds empty glyphs
  // The thirteen fields after numGlyphs, in file order.
  std::vector<uint16_t> maxp = {64, 8, 64, 8, 2, 0, 0, 0, 0, 64, 0, 4, 2};
  uint16_t advance = 600;  // every glyph's advance; lsb is the glyph's x_min
  std::vector<uint16_t> advances;  // when given, one advance per glyph instead
  uint16_t ascender = 800;
  int16_t descender = -200;
};

// The tables of a font described by `spec`, by tag; tests change or drop entries and write them.
std::map<std::string, SfntBytes> TrueTypeTables(const TrueTypeSpec& spec);
// An sfnt file of the tables in tag order, with a directory.
SfntBytes WriteSfnt(const std::map<std::string, SfntBytes>& tables, uint32_t version = 0x00010000);
inline SfntBytes WriteTrueType(const TrueTypeSpec& spec) { return WriteSfnt(TrueTypeTables(spec)); }

// A TrueType collection ("ttcf") whose first font is `font` (an sfnt file, its table offsets
// moved past the collection's header) and whose second entry points at the header itself,
// where no font is.
SfntBytes SfntCollectionOf(const SfntBytes& font);

}  // namespace scryva::testing
