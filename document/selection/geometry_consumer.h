#pragma once
// What range location and selection capture share: both read positions and glyph geometry
// only, so every run is walked, no relation between runs is asked about, and characters are
// captured unfolded.

#include "document/text/text_capture_consumer.h"

namespace scryva {

class TextGeometryConsumer : public TextCaptureConsumer {
 public:
  TextGeometryConsumer(TextPageContext& page, const ContentScope* resources, int32_t page_index,
                       const ChunkedSequence<ContentRange>* positions)
      : TextCaptureConsumer(page, resources, page_index, false, false, positions) {}

  bool BeginRun(const uint8_t*, const uint8_t*, const CodeMapping&, bool, bool,
                RunRelation) override {
    return true;
  }
  void EndRun(bool) override {}
  void EndGlyph() override {}
  RunRelation ResolveAmbiguousRelation() override { return kRelationWordBreak; }
  bool GetRelationParameter() override { return true; }
};

}  // namespace scryva
