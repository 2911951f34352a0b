#include "document/text/line_reading_plan.h"

#include <algorithm>
#include <span>

#include "document/text/captured_run.h"
#include "document/text/reading_order.h"

namespace scryva {

namespace {

// A glyph's side is that of its first character (a surrogate pair read as one).
ReadingSide GlyphReadingSide(std::span<const uint32_t> units) {
  uint32_t c = units.empty() ? 0 : units[0];
  if (c >= 0xD800 && c <= 0xDBFF && units.size() > 1 && units[1] >= 0xDC00 &&
      units[1] <= 0xDFFF) {
    c = (((c & 0x3FF) << 10) | (units[1] & 0x3FF)) + 0x10000;
  }
  return CharacterReadingSide(c);
}

struct SeenGlyph {
  uint32_t show;
  uint32_t string;
  GlyphStep step;
};

}  // namespace

std::vector<ShowStretch> PlanRightToLeftReading(std::vector<LineString> strings) {
  std::stable_sort(strings.begin(), strings.end(),
                   [](const LineString& a, const LineString& b) { return a.along < b.along; });
  std::vector<SeenGlyph> seen;
  std::vector<ReadingSide> sides;
  for (const LineString& s : strings) {
    const uint8_t* cursor = s.begin;
    for (uint32_t i = 0; i < s.glyph_count && cursor < s.end; ++i) {
      const uint8_t* code = cursor;
      const CodeMappingResult mapped = DecodeNextCode(*s.map, cursor, s.end);
      seen.push_back({s.show, s.string, {i, code, false}});
      sides.push_back(GlyphReadingSide(CodeUnits(mapped)));
      if (cursor == code) break;
    }
  }
  const ReadingOrder reading = RightToLeftReadingOrder(sides);
  std::vector<ShowStretch> plan;
  for (const uint32_t k : reading.order) {
    SeenGlyph g = seen[k];
    g.step.mirrored = reading.right_to_left[k];
    if (plan.empty() || plan.back().show != g.show) plan.push_back({g.show, {}});
    std::vector<StringStretch>& stretches = plan.back().strings;
    if (stretches.empty() || stretches.back().string != g.string) {
      stretches.push_back({g.string, {}});
    }
    stretches.back().glyphs.push_back(g.step);
  }
  return plan;
}

}  // namespace scryva
