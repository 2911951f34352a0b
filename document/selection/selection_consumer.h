#pragma once
// Selection capture on one page: a TextRange back to the SelectionPath that outlines it. A quad
// grows over the selected glyphs of a text-showing operation and is written when the
// operation ends or when a glyph moved by a layout starts; an operation wholly inside the
// range becomes one quad without a walk of its glyphs. The capture stops at the first
// operation after the range.

#include <cstdint>

#include "document/selection/selection_path.h"
#include "document/selection/geometry_consumer.h"

namespace scryva {

class SelectionConsumer : public TextGeometryConsumer {
 public:
  SelectionConsumer(TextPageContext& page, const ContentScope* resources, int32_t page_index,
                    const TextRange& selection, SelectionPath& path,
                    const ChunkedSequence<ContentRange>* positions);

  bool BeginShow(bool duplicate, bool has_unicode, bool on_page) override;
  void EndShow() override;
  bool BeginGlyph(bool last_glyph_of_show, bool first_glyph_of_line) override;
  void AddCharacter(uint32_t c, bool last_char_of_show, bool first_char_of_line) override;

  // Closes the path's parts once the page's content ran: the end edge goes on the range's
  // last page only.
  void FinishSelectionPath();

 private:
  void StartQuad(const FixedPoint& point);
  void SetQuadEnd(const FixedPoint& point);
  // Starts a quad over [start, end], or widens the open one to take it in.
  void ExtendQuad(const FixedPoint& start, const FixedPoint& end);
  void FlushQuad();
  FixedPoint RunDirection() const;

  const TextRange selection_;
  const int32_t page_index_;
  SelectionPath& path_;
  bool in_quad_ = false;
  bool run_in_selection_ = false;
  bool quad_end_known_ = false;
  FixedPoint quad_start_;
  FixedPoint quad_end_;
  FixedPoint end_upper_;
  FixedPoint end_lower_;
};

}  // namespace scryva
