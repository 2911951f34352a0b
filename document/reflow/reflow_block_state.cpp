#include "document/reflow/reflow_block_state.h"

#include <algorithm>
#include <cstdlib>

#include "document/text/character_classes.h"

namespace scryva {

namespace {

// 0.1: the share of the mean line length that counts as a tolerance while few lines are in.
constexpr Fixed kLengthFraction = 6553;
constexpr int64_t kFarOut = 20;
constexpr Fixed kScoreDivisor = 6;

}  // namespace

DirectionSample LineDirectionSample(const CaptureLineState& line) {
  const bool text = line.char_count != 0 && !line.no_unicode_run && !line.text_box.IsEmpty();
  const DirectionBox& box = text ? line.text_box : line.line_box;
  if (box.IsEmpty()) return {};
  return {box.dx, box.dy, text ? line.char_count : 1};
}

Fixed IndentationScore(const ReflowBlockState& block, const CaptureLineState& line) {
  const RunningStats& s = block.along_all.count < 2 ? block.along_all : block.along_rest;
  const int64_t m = s.mean;
  const int64_t length = line.line_box.AlongExtent();
  const int64_t t = RunningStats::Tolerance(s, kFixedOne, kLengthFraction);
  const int64_t difference = length - m;
  if (std::llabs(difference) > kFarOut * t) {
    return difference > 0 ? static_cast<Fixed>(kFarOut << 16) : static_cast<Fixed>(-kFarOut << 16);
  }
  // Here |difference| <= 20 t, so the quotient fits; t = 0 leaves only difference 0.
  return t == 0 ? 0 : static_cast<Fixed>((difference << 16) / t);
}

bool ParagraphStartTest(const ReflowBlockState& block, const CaptureLineState& line) {
  const int64_t a = std::max<int64_t>(0, -int64_t{block.indent_score} / kScoreDivisor);
  const int64_t b = std::max<int64_t>(0, IndentationScore(block, line) / kScoreDivisor);
  const int64_t p = PunctuationJoinScore(block.last_char, line.first_char);
  return a + b + p > kFixedOne;
}

int32_t CompareWithFirstLine(CaptureLineState& first, const CaptureLineState& line) {
  if (!LineMatricesAccept(first, line.matrices.user_matrix, line.matrices.text_matrix) ||
      !DirectionBox::Compatible(first.line_box, line.line_box, false)) {
    return kFirstLineIncompatible;
  }
  const DirectionBox& a = first.line_box;
  const DirectionBox& b = line.line_box;
  if (b.along_high < a.along_low || a.along_high < b.along_low) return kFirstLineApart;
  return line.drop_cap_size != 0 ? kFirstLineDropCap : kFirstLineFits;
}

}  // namespace scryva
