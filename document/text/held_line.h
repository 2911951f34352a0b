#pragma once
// A right-to-left line is read from its right end, however its text-showing operations split
// and order it: a word per operation drawn from the left end reads in the reverse of its
// drawing order. The capture holds the operations of such a line until one falls off it, then
// passes them on to be read from the right, glyph by glyph (line_reading_plan.h), since a
// number may be split between two operations. A line whose left-to-right letters outnumber
// its right-to-left ones keeps its drawing order.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "content/consumer/content_position.h"
#include "content/consumer/graphics_state.h"
#include "content/operators/recorded_operator.h"
#include "content/text/glyph_run.h"
#include "fonts/cmap/code_mapping.h"
#include "runtime/fixed_matrix.h"

namespace scryva {

// The text of one Tj (its bytes) or TJ (its array) operation.
struct ShownText {
  const uint8_t* bytes = nullptr;
  size_t length = 0;
  PackedTextArray array;
  bool is_array = false;
  bool IsArray() const { return is_array; }
};

// One operation's placement on its line: its baseline from the first glyph's origin to the
// pen after the last, and the height of its font, in device space.
struct ShowGeometry {
  FixedPoint start;
  FixedPoint end;
  Fixed height = 0;
};

ShowGeometry MeasureShow(const GlyphRun& run);

// A line of more operations is passed on in pieces of this many: text drawn over and over at
// one place must not hold the page's text (each held operation copies its graphics state).
inline constexpr size_t kMostHeldShows = 512;

// Everything needed to build the operation's glyph run again when the line is passed on.
struct HeldShow {
  explicit HeldShow(const GraphicsState& s) : state(s) {}
  GraphicsState state;
  FixedMatrix user_matrix;
  FixedMatrix text_matrix;
  TextBoundsRecord bounds;
  CodeMappingHandle map;
  ContentPosition position;
  bool duplicate = false;
  bool on_page = false;
  // Its own copy of the shown string, or of the packed array: the array is read in place by
  // Text(), since a copy of the record moves the bytes.
  std::vector<uint8_t> bytes;
  size_t array_count = 0;
  bool is_array = false;
  ShownText Text();
};

// Copies the operation's strings into `held`.
void CopyShownText(const ShownText& text, HeldShow& held);

// How many right-to-left and left-to-right letters (and digits) an operation shows.
struct ShownSides {
  uint32_t right_to_left = 0;
  uint32_t left_to_right = 0;
};
ShownSides CountShownSides(const CodeMapping& map, const ShownText& text);

// A held line's operations in their drawing order, and how to read them.
struct TakenLine {
  std::vector<HeldShow> shows;
  // Read from the right; else in drawing order.
  bool right_to_left = false;
  // The line's direction (unit, 16.16).
  Fixed dx = kFixedOne;
  Fixed dy = 0;
  // Where `p` lies along the line.
  int64_t Along(const FixedPoint& p) const;
};

class HeldLine {
 public:
  bool Empty() const { return shows_.empty(); }
  size_t Size() const { return shows_.size(); }
  bool HasRightToLeft() const { return right_to_left_ > 0; }
  // Whether an operation placed at `g` lies on the held line: a parallel baseline, across it
  // by less than half the line's height, along it within a line height of its ends.
  bool Continues(const ShowGeometry& g) const;
  void Add(HeldShow show, const ShowGeometry& g, const ShownSides& sides);
  // The held operations; the line is empty afterwards.
  TakenLine Take();

 private:
  // The line's direction (unit, 16.16), the across offset of its baseline, its extent along.
  Fixed dx_ = kFixedOne;
  Fixed dy_ = 0;
  int64_t across_ = 0;
  int64_t low_ = 0;
  int64_t high_ = 0;
  int64_t height_ = 0;
  std::vector<HeldShow> shows_;
  uint64_t right_to_left_ = 0;
  uint64_t left_to_right_ = 0;
};

}  // namespace scryva
