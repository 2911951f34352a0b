#pragma once
// The block the reflow's page analysis is assembling: a stretch of lines in one column, one
// direction, compatible fonts and a steady line spacing. Its statistics learn the block's own
// line lengths, gaps and leading as it grows, and the tests below compare a new line with it.

#include <cstdint>

#include "document/reflow/link_pair_set.h"
#include "document/text/capture_line_state.h"
#include "document/text/direction_box.h"
#include "document/text/running_stats.h"
#include "document/text/text_position.h"
#include "runtime/fixed.h"
#include "runtime/fixed_rect.h"

namespace scryva {

// Every field's initial value is its empty value; the block's link pairs are kept beside it.
struct ReflowBlockState {
  // First position of the current piece's first line to the last position of the last line.
  TextRange range;
  // Opened by a line whose last run had no Unicode (a figure, glyphs without text), and no
  // other line taken since.
  bool no_unicode = false;
  // The union of the line rectangles.
  FixedRect rect;
  Fixed ascent = 0;
  Fixed descent = 0;
  bool empty = true;
  // A piece was just emitted: the next line taken starts the next piece.
  bool piece_start_pending = false;
  CaptureLineState first_line;
  // Along and across extents of the line boxes: of all lines, and of all but the first.
  RunningStats along_all;
  RunningStats across_all;
  RunningStats along_rest;
  RunningStats across_rest;
  LineFontStats fonts;
  // The joined line boxes.
  DirectionBox frame;
  // Line steps and leading ratios, from the second line on.
  RunningStats gaps;
  RunningStats leadings;
  // Line directions, weighted by character counts.
  RunningStats dir_x;
  RunningStats dir_y;
  uint32_t last_char = 0;
  Fixed indent_score = 0;
  DirectionBox last_line_box;
  // The last line started with a figure and ended with text.
  bool mixed_figure = false;
};

// A figure that stood alone on its line: emitted as a leaf after its block's text.
struct FigureRecord {
  explicit FigureRecord(EngineContext& ctx) : links(ctx) {}

  LinkPairSet links;
  TextRange range;
  FixedRect rect;
};

// A line direction as a statistics sample: the text box's direction weighted by the line's
// characters, or the line box's with weight 1 for a line without text.
struct DirectionSample {
  Fixed dx = kFixedOne;
  Fixed dy = 0;
  int32_t weight = 0;
};
DirectionSample LineDirectionSample(const CaptureLineState& line);

// How much longer (positive) or shorter than the block's typical line the line is, in
// tolerances of the block's line lengths; +-20.0 when far out.
Fixed IndentationScore(const ReflowBlockState& block, const CaptureLineState& line);
// Whether the line starts a new paragraph: the block's last line was short, the new one is
// long, or the last character and the new one do not join.
bool ParagraphStartTest(const ReflowBlockState& block, const CaptureLineState& line);

inline constexpr int32_t kFirstLineFits = 1;
inline constexpr int32_t kFirstLineDropCap = 2;
inline constexpr int32_t kFirstLineApart = 3;
inline constexpr int32_t kFirstLineIncompatible = 4;
// The line against the block's first: 4 other matrices or directions, 3 no common along
// range, 2 the line has a drop cap, else 1. Sets the first line's matrices when unset.
int32_t CompareWithFirstLine(CaptureLineState& first, const CaptureLineState& line);

}  // namespace scryva
