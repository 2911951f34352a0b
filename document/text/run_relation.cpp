#include "document/text/run_relation.h"

#include <algorithm>
#include <cstdlib>

#include "document/text/character_classes.h"

namespace scryva {

namespace {

// 0.9: joined lines taller than this share of both heights added overlap too little.
constexpr int64_t kLeastOverlap = 58982;
// 1.05: how far a run may reach back over the line's end, in average character widths.
constexpr int64_t kBackwardReach = 68812;

TextPosition LastGlyphPosition(const TextPosition& position, const CapturedRun& run) {
  TextPosition last = position;
  last.at.second_counter = run.glyph_count > 0 ? run.glyph_count - 1 : 0;
  return last;
}

// Widens the line's content positions to take in the run at `position`.
void ExtendLinePositions(CaptureLineState& line, const CapturedRun& run,
                         const TextPosition& position) {
  if (SixPartKeyLess(position, line.start_position)) line.start_position = position;
  const TextPosition last = LastGlyphPosition(position, run);
  if (SixPartKeyGreater(last, line.last_position)) line.last_position = last;
}

FixedRect UnionRect(const FixedRect& a, const FixedRect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
          std::max(a.y1, b.y1)};
}

int32_t CharacterCount(const CapturedRun& run) {
  const int64_t n = int64_t{run.codes_before} + run.word_codes + run.codes_after -
                    run.control_chars;
  return static_cast<int32_t>(std::clamp<int64_t>(n, 0, INT32_MAX));
}

FixedMatrix GlyphMatrixOf(const GlyphRun& run) {
  return ConcatMatrix(run.Trm(), run.UserMatrix());
}

// The last run's baseline, vectors and matrix, as the line's first run sets them.
void TakeLastRunGeometry(CaptureLineState& line, const CapturedRun& run) {
  line.last_start = run.start;
  line.last_end = run.end;
  line.ascent = run.run->DeviceUpperOffset();
  line.descent = run.run->DeviceLowerOffset();
  line.glyph_matrix = GlyphMatrixOf(*run.run);
  line.vertical = run.run->Vertical();
}

void StartLine(CaptureLineState& line, const CapturedRun& run, const TextPosition& position) {
  if (run.box.IsEmpty()) return;
  line.line_start = false;
  line.start_position = position;
  line.last_position = LastGlyphPosition(position, run);
  line.no_unicode_run = !run.has_unicode;
  line.no_unicode_line = !run.has_unicode;
  line.blank_start = run.word_codes == 0;
  line.char_count = CharacterCount(run);
  LineFontStats::Add(line.fonts, run.run->FontKey(), run.run->SizeScale(), line.char_count);
  line.script_flags = run.script_flags;
  line.first_char = run.first_char;
  line.last_char = run.last_char;
  line.ends_in_bullet = run.ends_in_bullet;
  line.rect = run.rect;
  if (!run.has_unicode) {
    line.matrices = LineMatrices{};
    const DirectionBox box = RectAsFreeBox(run.rect);
    line.line_box = box;
    line.full_box = box;
    line.first_point = {run.rect.x0, run.rect.y0};
    line.last_start = {run.rect.x0, run.rect.y0};
    line.last_end = {run.rect.x1, run.rect.y0};
    line.ascent = {0, FixedSubSaturated(run.rect.y1, run.rect.y0)};
    line.descent = {0, 0};
    return;
  }
  line.matrices = {false, run.run->UserMatrix(), run.run->Trm()};
  line.text_box = run.box;
  line.last_run_box = run.box;
  line.line_box = run.box;
  line.full_box = run.box;
  line.first_point = run.start;
  TakeLastRunGeometry(line, run);
}

// Ideographs, kana and Hangul set one by one, spread to justify a line, run on without a
// space: a gap below one character's width between two of them is spacing, not a word break.
bool WithinOneCharacter(const CaptureLineState& line) {
  const int32_t code = DirectionBox::TurnBetween(line.line_box, line.joined_box);
  const DirectionBox turned_line = DirectionBox::Turn(line.line_box, code);
  if (turned_line.IsEmpty() || line.turned_run_box.IsEmpty()) return false;
  const int64_t gap = int64_t{line.turned_run_box.along_low} - turned_line.along_high;
  return gap < std::abs(int64_t{AverageCharWidth(line)});
}

bool HoldsRightToLeft(const CaptureLineState& line, const CapturedRun& run) {
  return ((line.script_flags | run.script_flags) & kScriptRightToLeft) != 0;
}

// Join, for a line of right-to-left text read from its right end. Its glyphs are drawn left
// to right however it is read: two lone glyphs read one after the other lie side by side
// backwards, where Join would turn the line around. The line keeps the direction its glyphs
// are drawn in, as a line of longer strings does (JoinBeforeRightToLeftLine), so that the
// glyphs and strings read after it are measured in one frame with it.
DirectionBox JoinRightToLeft(const DirectionBox& line, const DirectionBox& run) {
  DirectionBox joined = DirectionBox::Join(line, run);
  if (joined.IsEmpty() || !line.IsFree() || !run.IsFree() ||
      DirectionBox::TurnBetween(run, joined) != DirectionBox::kTurnHalf) {
    return joined;
  }
  joined = DirectionBox::Merge(line, run);
  joined.flags &= ~DirectionBox::kFreeFlag;
  return joined;
}

// A right-to-left line is read from its right end: a run read after the line's start lies
// before it, where Join refuses it. It joins the line when the line holds right-to-left text.
bool JoinBeforeRightToLeftLine(CaptureLineState& line) {
  if ((line.script_flags & kScriptRightToLeft) == 0) return false;
  const DirectionBox joined = DirectionBox::Merge(line.line_box, line.run_box);
  const DirectionBox joined_full = DirectionBox::Merge(line.full_box, line.run_box);
  if (joined.IsEmpty() || joined_full.IsEmpty()) return false;
  line.joined_box = joined;
  line.joined_full_box = joined_full;
  return true;
}

// The gap between the last run and the next one of a right-to-left line, read in its order:
// the next one lies to the left of the last, or to its right inside a left-to-right stretch
// (digits, Latin). Negative where they overlap. The side is the side of its middle: a space
// set a little wider than the room before the next word still lies left of it.
int64_t GapAfterLastRun(const CaptureLineState& line, const DirectionBox& joined,
                        const DirectionBox& turned_line, const DirectionBox& turned_run) {
  const DirectionBox last =
      DirectionBox::Turn(line.last_run_box, DirectionBox::TurnBetween(line.last_run_box, joined));
  if (last.IsEmpty()) return int64_t{turned_run.along_low} - turned_line.along_high;
  const int64_t run_middle = int64_t{turned_run.along_low} + turned_run.along_high;
  const int64_t last_middle = int64_t{last.along_low} + last.along_high;
  if (run_middle <= last_middle) return int64_t{last.along_low} - turned_run.along_high;
  return int64_t{turned_run.along_low} - last.along_high;
}

}  // namespace

DirectionBox RunBoxForClassify(const CapturedRun& run) {
  return run.has_unicode ? run.box : RectAsFreeBox(run.rect);
}

RunRelation ClassifyRun(CaptureLineState& line, const CapturedRun& run,
                        const TextPosition& /*position*/, bool allow_ruby) {
  line.run_box.MakeEmpty();
  line.joined_box.MakeEmpty();
  line.joined_full_box.MakeEmpty();
  line.spare_box.MakeEmpty();
  if (line.line_start) return kRelationLineStart;
  if (run.has_unicode == line.no_unicode_line) return kRelationNewLine;
  if (run.word_codes > 0 && line.blank_start) return kRelationNewLine;
  if (run.box.IsEmpty()) return kRelationAttached;
  if (!run.has_unicode && run.operator_index == line.last_position.OperatorIndex()) {
    return kRelationAttached;
  }
  if (!LineMatricesAccept(line, run.run->UserMatrix(), run.run->Trm())) return kRelationNewLine;
  line.run_box = RunBoxForClassify(run);
  if ((line.script_flags & kScriptCjk) != 0) {
    line.joined_box = DirectionBox::JoinCjk(line.line_box, line.run_box);
    line.joined_full_box = DirectionBox::JoinCjk(line.full_box, line.run_box);
  } else if (HoldsRightToLeft(line, run)) {
    line.joined_box = JoinRightToLeft(line.line_box, line.run_box);
    line.joined_full_box = JoinRightToLeft(line.full_box, line.run_box);
  } else {
    line.joined_box = DirectionBox::Join(line.line_box, line.run_box);
    line.joined_full_box = DirectionBox::Join(line.full_box, line.run_box);
  }
  if (line.joined_box.IsEmpty() || line.joined_full_box.IsEmpty()) {
    JoinBeforeRightToLeftLine(line);
  }
  if (line.joined_full_box.IsEmpty()) return kRelationNewLine;
  const bool ruby = allow_ruby && run.has_unicode &&
                    (run.script_flags & (kScriptHiragana | kScriptKatakana)) != 0;
  RunRelation r = MeasureRunAgainstLine(line, ruby);
  if (r == kRelationNewLine) return r;
  if (r == kRelationWordBreak && IsCjkChar(line.last_char) && IsCjkChar(run.first_char) &&
      WithinOneCharacter(line)) {
    r = kRelationSameWord;
  }
  return run.word_codes == 0 ? kRelationAttached : r;
}

RunRelation MeasureRunAgainstLine(CaptureLineState& line, bool ruby) {
  const DirectionBox& joined = line.joined_box;
  if (joined.IsEmpty()) return kRelationNewLine;
  // All of it in 64 bits: heights and gaps of large or far-off text leave 32 bits.
  const int64_t w = std::abs(int64_t{AverageCharWidth(line)});
  const int32_t code = DirectionBox::TurnBetween(line.line_box, joined);
  const DirectionBox turned_line = DirectionBox::Turn(line.line_box, code);
  const DirectionBox turned_run = DirectionBox::Turn(line.run_box, code);
  line.turned_run_box = turned_run;
  if (turned_line.IsEmpty() || turned_run.IsEmpty()) return kRelationNewLine;
  const int64_t h_line = turned_line.AcrossExtent();
  const int64_t h_run = turned_run.AcrossExtent();
  const int64_t h_joined = joined.AcrossExtent();
  if (ruby && h_line > 8 * h_run / 5 && h_joined < h_line + 2 * h_run) return kRelationRuby;
  if (2 * h_line < h_run) return kRelationNewLine;
  if (h_run + h_line + 4 < h_joined) return kRelationNewLine;
  const int64_t heights = h_run + h_line;
  const bool too_little_overlap =
      heights <= 0 ? h_joined > 0 : (h_joined << 16) / heights > kLeastOverlap;
  if (too_little_overlap) return kRelationNewLine;
  const int64_t gap = (line.script_flags & kScriptRightToLeft) != 0
                          ? GapAfterLastRun(line, joined, turned_line, turned_run)
                          : int64_t{turned_run.along_low} - turned_line.along_high;
  if (gap < 0) return -gap > ((w * kBackwardReach) >> 16) ? kRelationNewLine : kRelationSameWord;
  if (gap > (line.ends_in_bullet ? 10 : 3) * w) return kRelationFarGap;
  return gap >= 4 * w / 10 ? kRelationWordBreak : kRelationSameWord;
}

void UpdateLineState(CaptureLineState& line, const CapturedRun& run,
                     const TextPosition& position, RunRelation relation) {
  if (line.line_start) {
    StartLine(line, run, position);
    return;
  }
  if (relation == kRelationAttached) {
    ExtendLinePositions(line, run, position);
    return;
  }
  line.no_unicode_run = !run.has_unicode;
  line.script_flags |= run.script_flags;
  const bool right_to_left = (line.script_flags & kScriptRightToLeft) != 0;
  DirectionBox text = line.text_box.IsEmpty() ? line.run_box
                      : right_to_left        ? JoinRightToLeft(line.text_box, line.run_box)
                                             : DirectionBox::Join(line.text_box, line.run_box);
  // A right-to-left line read in its order grows to the left, where Join refuses the run: the
  // text box (and the average character width the next gap is measured in) keeps it.
  if (text.IsEmpty() && right_to_left) {
    text = DirectionBox::Merge(line.text_box, line.run_box);
  }
  const Fixed size = run.run->SizeScale();
  DirectionBox text_candidate = text;
  if (line.drop_cap_size == 0 && relation != kRelationRuby && line.fonts.sizes.count > 0 &&
      LineFontStats::EndsDropCap(line.fonts, size)) {
    // The large letters before were a drop cap: the line's height and font are the run's.
    line.drop_cap_size = line.fonts.sizes.mean;
    line.fonts = LineFontStats{};
    const DirectionBox& across =
        line.turned_run_box.IsEmpty() ? line.run_box : line.turned_run_box;
    for (DirectionBox* box :
         {&line.joined_box, &line.joined_full_box, &line.full_box, &text_candidate}) {
      if (box->IsEmpty()) continue;
      box->across_low = across.across_low;
      box->across_high = across.across_high;
    }
    TakeLastRunGeometry(line, run);
  }
  if (relation == kRelationRuby) {
    line.full_box = DirectionBox::Merge(line.full_box, line.run_box);
  } else if (run.has_unicode) {
    line.last_run_box = line.run_box;
    line.text_box = text_candidate;
    line.line_box = line.joined_box;
    line.full_box = line.joined_full_box;
  }
  line.rect = UnionRect(line.rect, run.rect);
  ExtendLinePositions(line, run, position);
  if (relation == kRelationRuby) return;
  line.char_count = static_cast<int32_t>(
      std::min<int64_t>(int64_t{line.char_count} + CharacterCount(run), INT32_MAX));
  LineFontStats::Add(line.fonts, run.run->FontKey(), size, CharacterCount(run));
  if (line.first_char == 0) line.first_char = run.first_char;
  if (run.last_char != 0) {
    line.last_char = run.last_char;
    line.ends_in_bullet = run.ends_in_bullet;
  }
}

}  // namespace scryva
