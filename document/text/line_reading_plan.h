#pragma once
// The glyphs of a right-to-left line in the order they are read, however the page splits the
// line into operations and strings: producers break strings anywhere, inside a number too, so
// the line is read glyph by glyph. Its strings are set left to right by their places along
// the line, each string's glyphs in their drawn order; the whole line is then read from its
// right end, each stretch of left-to-right glyphs (digits, Latin) left to right. The plan
// tells which glyphs of which string of which operation come next, as stretches of one
// operation and of one string each.

#include <cstdint>
#include <vector>

#include "fonts/cmap/code_mapping.h"

namespace scryva {

// One shown string of the line.
struct LineString {
  uint32_t show = 0;    // the operation, as the caller numbers them
  uint32_t string = 0;  // the string within the operation's text
  int64_t along = 0;    // where it begins along the line
  const uint8_t* begin = nullptr;
  const uint8_t* end = nullptr;
  uint32_t glyph_count = 0;
  const CodeMapping* map = nullptr;
};

struct GlyphStep {
  uint32_t glyph = 0;             // index within its string
  const uint8_t* code = nullptr;  // its code in the string
  bool mirrored = false;          // read right to left: a bracket opens the other way
};

struct StringStretch {
  uint32_t string = 0;
  std::vector<GlyphStep> glyphs;
};

struct ShowStretch {
  uint32_t show = 0;
  std::vector<StringStretch> strings;
};

std::vector<ShowStretch> PlanRightToLeftReading(std::vector<LineString> strings);

}  // namespace scryva
