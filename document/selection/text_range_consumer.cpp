#include "document/selection/text_range_consumer.h"

#include "content/text/glyph_run.h"

namespace scryva {

namespace {

void KeepNearer(std::optional<NearestHit>& kept, const TextPosition& at,
                std::optional<int64_t> distance) {
  if (distance && (!kept || *distance < kept->distance)) kept = NearestHit{at, *distance};
}

}  // namespace

TextRangeConsumer::TextRangeConsumer(TextPageContext& page, const ContentScope* resources,
                                     int32_t page_index, const SelectionRequest& request,
                                     const ChunkedSequence<ContentRange>* positions,
                                     int32_t mode)
    : TextGeometryConsumer(page, resources, page_index, positions),
      request_(request),
      page_index_(page_index),
      mode_(mode) {}

bool TextRangeConsumer::BeginShow(bool duplicate, bool has_unicode, bool on_page) {
  if (duplicate || !has_unicode || !on_page) return false;
  const GlyphRun& run = *CurrentGlyphRun();
  // Moved glyphs are tested one by one: the run's box no longer bounds them.
  if (run.Rebased()) return true;
  return SelectionRequestHit(request_, page_index_, run.UserBounds(), kSelectTouching);
}

bool TextRangeConsumer::BeginGlyph(bool /*last_glyph_of_show*/, bool /*first_glyph_of_line*/) {
  const TextPosition at = CurrentPosition();
  const GlyphRun& run = *CurrentGlyphRun();
  const FixedRect box = run.QuadBounds(run.GlyphDevicePoint(at.RunIndex(), at.GlyphIndex(), 0, 1),
                                       run.CharacterInkDevicePoint(at.RunIndex(), at.GlyphIndex(), 1, 1));
  return SelectionRequestHit(request_, page_index_, box, kSelectTouching);
}

void TextRangeConsumer::AddCharacter(uint32_t /*c*/, bool /*last_char_of_show*/,
                                     bool /*first_char_of_line*/) {
  const TextPosition at = CurrentPosition();
  const GlyphRun& run = *CurrentGlyphRun();
  const FixedRect box = run.QuadBounds(
      run.GlyphDevicePoint(at.RunIndex(), at.GlyphIndex(), at.CharIndex(), at.char_count),
      run.CharacterInkDevicePoint(at.RunIndex(), at.GlyphIndex(), 1, 1));
  if (!SelectionRequestHit(request_, page_index_, box, mode_)) return;
  // The lowest and the highest position hit: a run read right to left gives its characters
  // from its last glyph to its first.
  if (!first_ || SixPartKeyLess(at, first_->at)) first_ = RangeHit{at, box};
  TextPosition end = at;
  end.at.flag = true;
  if (!last_ || SixPartKeyLess(last_->at, end)) last_ = RangeHit{end, box};
  KeepNearer(nearest_first_, at, PointDistance(request_.first_point, page_index_, box));
  KeepNearer(nearest_second_, at, PointDistance(request_.second_point, page_index_, box));
}

}  // namespace scryva
