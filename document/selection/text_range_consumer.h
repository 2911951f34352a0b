#pragma once
// Range location on one page: the characters whose boxes a SelectionRequest selects, kept as
// the first and last hit in content order, and the characters nearest to the request's two
// points.

#include <cstdint>
#include <optional>

#include "document/selection/selection_request.h"
#include "document/selection/geometry_consumer.h"

namespace scryva {

struct RangeHit {
  TextPosition at;
  FixedRect box;
};

struct NearestHit {
  TextPosition at;
  int64_t distance = 0;
};

class TextRangeConsumer final : public TextGeometryConsumer {
 public:
  TextRangeConsumer(TextPageContext& page, const ContentScope* resources, int32_t page_index,
                    const SelectionRequest& request,
                    const ChunkedSequence<ContentRange>* positions, int32_t mode);

  bool BeginShow(bool duplicate, bool has_unicode, bool on_page) override;
  void EndShow() override {}
  bool BeginGlyph(bool last_glyph_of_show, bool first_glyph_of_line) override;
  void AddCharacter(uint32_t c, bool last_char_of_show, bool first_char_of_line) override;

  // The first hit's position has its end flag clear, the last hit's set.
  const std::optional<RangeHit>& FirstHit() const { return first_; }
  const std::optional<RangeHit>& LastHit() const { return last_; }
  const std::optional<NearestHit>& NearestToFirstPoint() const { return nearest_first_; }
  const std::optional<NearestHit>& NearestToSecondPoint() const { return nearest_second_; }

 private:
  const SelectionRequest request_;
  const int32_t page_index_;
  const int32_t mode_;
  std::optional<RangeHit> first_;
  std::optional<RangeHit> last_;
  std::optional<NearestHit> nearest_first_;
  std::optional<NearestHit> nearest_second_;
};

}  // namespace scryva
