#include "document/text/captured_run.h"

#include <algorithm>

#include "document/text/character_classes.h"
#include "document/text/unread_glyph.h"
#include "runtime/fixed.h"

namespace scryva {

namespace {

// Directions whose cross product reaches 0.01 are not parallel.
constexpr Fixed kParallelLimit = 656;
// Baselines shorter than this (in 1/65536 units) give no direction.
constexpr Fixed kShortestBaseline = 4;

struct TextCounts {
  uint32_t before = 0;
  uint32_t words = 0;
  uint32_t after = 0;
  uint32_t controls = 0;
  uint32_t pending = 0;
};

// A visible code ends the blanks before it: leading ones stay before the visible part, others
// join it. `controls`: its control characters, which are no characters of the word.
void AddVisibleCode(TextCounts& counts, uint32_t controls) {
  if (counts.words == 0) {
    counts.before = counts.pending;
  } else {
    counts.words += counts.pending;
    counts.controls += controls;
  }
  counts.pending = 0;
  ++counts.words;
}

void ScanCodeCharacters(std::span<const uint32_t> units, TextCounts& counts, CapturedRun& r) {
  bool visible = false;
  uint32_t controls = 0;
  for (const uint32_t u : units) {
    visible = visible || IsVisibleChar(u);
    if (IsControlCharacter(u)) ++controls;
    if (u >= 0x3040 && u <= 0x309F) {
      r.script_flags |= kScriptCjk | kScriptHiragana;
    } else if (u >= 0x30A0 && u <= 0x30FF) {
      r.script_flags |= kScriptCjk | kScriptKatakana;
    } else if (IsCjkChar(u)) {
      r.script_flags |= kScriptCjk;
    } else if (IsRightToLeftChar(u)) {
      r.script_flags |= kScriptRightToLeft;
    }
  }
  if (!visible) {
    ++counts.pending;
    return;
  }
  AddVisibleCode(counts, controls);
  if (r.first_char == 0) r.first_char = units.front();
  r.last_char = units.back();
}

// A glyph that draws while its code reads as no text is a letter nobody can read: it takes
// its place in the run's visible part as one character, as the glyphs of a font without a
// Unicode map do, so that lines and words of such glyphs are measured by where they stand.
void AddUnreadLetter(TextCounts& counts, CapturedRun& r) {
  AddVisibleCode(counts, 0);
  if (r.first_char == 0) r.first_char = 'a';
  r.last_char = 'a';
}

// Makes the counts add up to at most `g`, the glyphs the font decoded, when the map read the
// string differently.
void ClampRunCodeCounts(TextCounts& c, uint32_t g) {
  if (uint64_t{c.before} + c.words + c.after <= g) return;
  const int64_t excess = int64_t{c.before} + c.words - g;
  if (excess > 0) {
    c.after = 0;
    if (c.words < excess) {
      c.before = g;
      c.words = 0;
    } else {
      c.words = g - c.before;
    }
  } else {
    c.after = g - c.before - c.words;
  }
}

FixedPoint Difference(const FixedPoint& a, const FixedPoint& b) {
  return {FixedSubSaturated(a.x, b.x), FixedSubSaturated(a.y, b.y)};
}

// u . p in 64 bits, saturated: far-off text must not wrap.
Fixed Dot(Fixed ux, Fixed uy, const FixedPoint& p) {
  return SaturateToFixed(((int64_t{ux} * p.x) >> 16) + ((int64_t{uy} * p.y) >> 16));
}

}  // namespace

CodeMappingResult DecodeNextCode(const CodeMapping& map, const uint8_t*& cursor,
                                 const uint8_t* end) {
  const uint8_t* before = cursor;
  CodeMappingResult r = map.Lookup(cursor, end, nullptr);
  if (cursor <= before) cursor = before + 1;
  if (cursor > end) cursor = end;
  return r;
}

uint32_t SegmentGlyphCount(const GlyphRun& run, size_t segment) {
  const auto& starts = run.Starts();
  if (segment >= starts.Size()) return 0;
  const size_t next = segment + 1 < starts.Size() ? starts[segment + 1] : run.Count();
  return static_cast<uint32_t>(next - starts[segment]);
}

CapturedRun BuildCapturedRun(const GlyphRun& run, uint32_t segment, uint32_t operator_index,
                             const CodeMapping& map, const uint8_t* begin, const uint8_t* end,
                             bool skip) {
  CapturedRun r;
  const uint32_t g = SegmentGlyphCount(run, segment);
  TextCounts counts;
  counts.words = g;
  r.first_char = 'a';
  r.last_char = 'a';
  if (map.IsUnicode()) {
    r.has_unicode = true;
    counts.words = 0;
    r.first_char = 0;
    r.last_char = 0;
    const size_t first_glyph = segment < run.Starts().Size() ? run.Starts()[segment] : 0;
    size_t glyph = first_glyph;
    for (const uint8_t* cursor = begin; cursor < end; ++glyph) {
      const CodeMappingResult code = DecodeNextCode(map, cursor, end);
      const std::span<const uint32_t> units = CodeUnits(code);
      if (ReadsAsNoText(units) && glyph < first_glyph + g && UnreadGlyphDraws(run, glyph)) {
        AddUnreadLetter(counts, r);
      } else {
        ScanCodeCharacters(units, counts, r);
      }
    }
    counts.after = counts.pending;
    ClampRunCodeCounts(counts, g);
    r.ends_in_bullet = IsBulletSymbol(r.last_char);
  }
  r.codes_before = counts.before;
  r.word_codes = counts.words;
  r.codes_after = counts.after;
  r.control_chars = counts.controls;
  r.glyph_count = g;
  r.operator_index = operator_index;
  r.run_index = segment;
  r.run = &run;
  r.rect = run.UserBounds();
  if (skip || g == 0) return r;
  if (r.word_codes > 0) {
    r.start = run.GlyphDevicePoint(segment, r.codes_before, 0, 1);
    r.end = run.GlyphDevicePoint(segment, r.codes_before + r.word_codes - 1, 1, 1);
  } else {
    r.start = run.GlyphDevicePoint(segment, 0, 0, 1);
    r.end = run.GlyphDevicePoint(segment, g - 1, 1, 1);
  }
  const FixedPoint delta = Difference(r.end, r.start);
  const Fixed length = FixedHypot(delta.x, delta.y);
  if (length < kShortestBaseline) return r;
  const Fixed dx = FixedDiv(delta.x, length);
  const Fixed dy = FixedDiv(delta.y, length);
  DirectionBox& box = r.box;
  box.flags = r.word_codes < 2 ? DirectionBox::kFreeFlag : 0;
  box.dx = dx;
  box.dy = dy;
  box.along_low = Dot(dx, dy, r.start);
  box.along_high = Dot(dx, dy, r.end);
  const Fixed across = Dot(FixedNegate(dy), dx, r.start);
  const FixedPoint ascent = run.DeviceUpperOffset();
  const FixedPoint descent = run.DeviceLowerOffset();
  box.across_low = SaturateToFixed(int64_t{across} - FixedHypot(descent.x, descent.y));
  box.across_high = SaturateToFixed(int64_t{across} + FixedHypot(ascent.x, ascent.y));
  return r;
}

RunSignature MakeRunSignature(const GlyphRun& run) {
  RunSignature s;
  s.glyph_count = static_cast<uint32_t>(run.Count());
  const size_t words = std::min<size_t>(run.Count(), RunSignature::kGlyphWords);
  for (size_t i = 0; i < words; ++i) s.glyphs[i] = run.At(i).glyph;
  const FixedPoint ascent = run.DeviceUpperOffset();
  s.tolerance = FixedHypot(ascent.x, ascent.y) / 4;
  if (s.glyph_count == 0) return s;
  s.start = run.GlyphDevicePoint(0, 0, 0, 1);
  const FixedPoint delta = Difference(run.EndDevicePoint(), s.start);
  const Fixed length = FixedHypot(delta.x, delta.y);
  s.dx = FixedDiv(delta.x, length);
  s.dy = FixedDiv(delta.y, length);
  return s;
}

bool RunSignaturesEqual(const RunSignature& p, const RunSignature& n) {
  if (p.glyph_count == 0 || p.glyph_count != n.glyph_count) return false;
  const uint32_t words = std::min<uint32_t>(p.glyph_count, RunSignature::kGlyphWords);
  for (uint32_t i = 0; i < words; ++i) {
    if (p.glyphs[i] != n.glyphs[i]) return false;
  }
  const int64_t cross = int64_t{FixedMul(p.dy, n.dx)} - FixedMul(p.dx, n.dy);
  if (Abs64(cross) >= kParallelLimit) return false;
  return Abs64(int64_t{p.start.x} - n.start.x) <= p.tolerance &&
         Abs64(int64_t{p.start.y} - n.start.y) <= p.tolerance;
}

}  // namespace scryva
