#include "document/selection/selection_consumer.h"

#include "content/text/glyph_run.h"
#include "runtime/fixed.h"

namespace scryva {

namespace {

int Compare(const TextPosition& a, const TextPosition& b) {
  return CompareSixPartKeys(a.at.Key(), b.at.Key());
}

// Saturating, as glyph positions are: a point at the edge of the range stays there.
FixedPoint Offset(const FixedPoint& p, const FixedPoint& v) {
  return {FixedAddSaturated(p.x, v.x), FixedAddSaturated(p.y, v.y)};
}

bool After(const TextPosition& a, const TextPosition& b) { return Compare(a, b) > 0; }

// The first position of the next operation, or of the glyph after `at`.
TextPosition NextOperation(const TextPosition& at) {
  TextPosition next;
  next.at.run = at.at.run;
  next.at.operator_count = at.at.operator_count + 1;
  return next;
}

TextPosition NextGlyph(const TextPosition& at) {
  TextPosition next = at;
  next.at.second_counter = at.at.second_counter + 1;
  next.at.byte = 0;
  next.at.flag = false;
  next.char_count = 0;
  return next;
}

}  // namespace

SelectionConsumer::SelectionConsumer(TextPageContext& page, const ContentScope* resources,
                                     int32_t page_index, const TextRange& selection,
                                     SelectionPath& path,
                                     const ChunkedSequence<ContentRange>* positions)
    : TextGeometryConsumer(page, resources, page_index, positions),
      selection_(selection),
      page_index_(page_index),
      path_(path) {}

bool SelectionConsumer::BeginShow(bool duplicate, bool has_unicode, bool on_page) {
  in_quad_ = false;
  run_in_selection_ = false;
  if (duplicate || !has_unicode || !on_page) return false;
  const TextPosition at = CurrentPosition();
  // Nothing later on the page can be selected; a held line's operations come back to front.
  if (After(at, selection_.end) && !PassingHeldLine()) ThrowTextExtractStop(Context());
  if (After(at, selection_.end)) return false;
  const TextPosition next = NextOperation(at);
  if (!After(next, selection_.start)) return false;
  const GlyphRun& run = *CurrentGlyphRun();
  if (!After(selection_.start, at) && !After(at, selection_.end)) {
    const FixedPoint origin = run.CharacterDevicePoint(0, 0, 1);
    StartQuad(origin);
    SetQuadEnd(origin);
  }
  // A run that moved is walked glyph by glyph: its pieces lie apart.
  if (in_quad_ && !After(next, selection_.end) && !run.Rebased()) {
    run_in_selection_ = true;
    SetQuadEnd(run.EndDevicePoint());
  }
  return !(in_quad_ && run_in_selection_);
}

void SelectionConsumer::EndShow() {
  if (in_quad_) FlushQuad();
}

bool SelectionConsumer::BeginGlyph(bool /*last_glyph_of_show*/, bool /*first_glyph_of_line*/) {
  const TextPosition at = CurrentPosition();
  if (After(at, selection_.end)) return false;
  const TextPosition next = NextGlyph(at);
  if (!After(next, selection_.start)) return false;
  const GlyphRun& run = *CurrentGlyphRun();
  const size_t glyph = run.Starts()[at.RunIndex()] + at.GlyphIndex();
  if (run.At(glyph).segment_start && in_quad_) FlushQuad();
  if (!After(selection_.start, at) && !After(next, selection_.end)) {
    ExtendQuad(run.GlyphDevicePoint(at.RunIndex(), at.GlyphIndex(), 0, 1),
               run.GlyphDevicePoint(at.RunIndex(), at.GlyphIndex(), 1, 1));
    return false;
  }
  return true;
}

void SelectionConsumer::AddCharacter(uint32_t /*c*/, bool /*last_char_of_show*/,
                                     bool /*first_char_of_line*/) {
  const TextPosition at = CurrentPosition();
  if (After(at, selection_.end)) return;
  TextPosition end = at;
  end.at.flag = true;
  if (After(selection_.start, end)) return;
  const GlyphRun& run = *CurrentGlyphRun();
  const int32_t k = at.CharIndex();
  const int32_t count = at.char_count;
  const FixedPoint start = run.GlyphDevicePoint(at.RunIndex(), at.GlyphIndex(), k, count);
  TextPosition last_of_glyph = end;
  last_of_glyph.at.byte = static_cast<uint8_t>(count - 1);
  if (After(selection_.end, last_of_glyph)) {
    ExtendQuad(start, run.GlyphDevicePoint(at.RunIndex(), at.GlyphIndex(), k + 1, count));
    return;
  }
  // The range ends in this glyph: the quad stops where the ink of its last character stops.
  const int32_t stop = Compare(selection_.end, at) == 0 ? k : k + 1;
  ExtendQuad(start, run.CharacterInkDevicePoint(at.RunIndex(), at.GlyphIndex(), stop, count));
}

void SelectionConsumer::ExtendQuad(const FixedPoint& start, const FixedPoint& end) {
  if (!in_quad_) {
    StartQuad(start);
    SetQuadEnd(end);
    return;
  }
  // Glyphs read right to left come back to front: the quad grows at whichever end they lie.
  const FixedPoint d = RunDirection();
  const auto along = [&](const FixedPoint& p) {
    return (int64_t{p.x} * d.x >> 16) + (int64_t{p.y} * d.y >> 16);
  };
  if (along(start) < along(quad_start_)) quad_start_ = start;
  if (along(end) > along(quad_end_)) SetQuadEnd(end);
}

FixedPoint SelectionConsumer::RunDirection() const {
  const GlyphRun& run = *CurrentGlyphRun();
  // A layout moves the run's glyphs apart, line by line: from its first glyph to its last
  // may then point anywhere. Each glyph keeps its own advance, which a move cannot turn.
  FixedMatrix linear = run.RunMatrix();
  linear.tx = 0;
  linear.ty = 0;
  for (size_t i = 0; i < run.Count(); ++i) {
    const GlyphRecord& g = run.At(i);
    const FixedPoint advance{FixedSubSaturated(g.end.x, g.origin.x),
                             FixedSubSaturated(g.end.y, g.origin.y)};
    if (advance.x == 0 && advance.y == 0) continue;
    return TransformPoint(linear, advance);
  }
  const FixedPoint origin = run.CharacterDevicePoint(0, 0, 1);
  const FixedPoint end = run.EndDevicePoint();
  return {FixedSubSaturated(end.x, origin.x), FixedSubSaturated(end.y, origin.y)};
}

void SelectionConsumer::StartQuad(const FixedPoint& point) {
  in_quad_ = true;
  quad_start_ = point;
  if (page_index_ != selection_.start.PageIndex() || path_.start_begin != path_.start_end) return;
  const GlyphRun& run = *CurrentGlyphRun();
  const FixedPoint upper = Offset(point, run.DeviceUpperOffset());
  const FixedPoint lower = Offset(point, run.DeviceLowerOffset());
  path_.start_begin = path_.points.end();
  path_.points.MoveTo(upper.x, upper.y);
  path_.points.LineTo(lower.x, lower.y);
  path_.start_end = path_.points.end();
  path_.quads_begin = path_.start_end;
  path_.start_direction = RunDirection();
}

void SelectionConsumer::SetQuadEnd(const FixedPoint& point) {
  const GlyphRun& run = *CurrentGlyphRun();
  quad_end_ = point;
  end_upper_ = Offset(point, run.DeviceUpperOffset());
  end_lower_ = Offset(point, run.DeviceLowerOffset());
  path_.end_direction = RunDirection();
  quad_end_known_ = true;
}

void SelectionConsumer::FlushQuad() {
  const GlyphRun& run = *CurrentGlyphRun();
  AppendQuadOutline(path_.points, quad_start_, quad_end_, run.DeviceLowerOffset(),
                    run.DeviceUpperOffset());
  in_quad_ = false;
  run_in_selection_ = false;
}

void SelectionConsumer::FinishSelectionPath() {
  path_.quads_end = path_.points.end();
  path_.end_begin = path_.quads_end;
  if (quad_end_known_ && page_index_ == selection_.end.PageIndex()) {
    path_.points.MoveTo(end_upper_.x, end_upper_.y);
    path_.points.LineTo(end_lower_.x, end_lower_.y);
  }
  path_.end_end = path_.points.end();
}

}  // namespace scryva
