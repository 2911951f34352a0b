#pragma once
// Where a page's pictures and links are, for the reflow: a consumer that replays the page only
// to collect the device boxes of its images (images inside forms included), and the rectangles
// of its link annotations, one per element of Annots. Paths, shadings and text leave no trace;
// only the state operators run.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "content/consumer/content_consumer.h"
#include "document/text/text_page_context.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"

namespace scryva {

class PdfObject;

// One entry per element of the page's Annots, in order: a link's normalised Rect, nothing for
// any other annotation; none without Annots. Runtime code 2 for an Annots that is not an
// array, an element that is not a dictionary and a link without a usable Rect.
HeapVector<std::optional<FixedRect>> ReadLinkAnnotations(EngineContext& ctx,
                                                         const PdfObject& page);
// The same with {0, 0, 0, 0} for the annotations that are not links.
HeapVector<FixedRect> ReadLinkRectangles(EngineContext& ctx, const PdfObject& page);

// Whether the image XObject `name` of the consumer's current resources paints a picture: not
// an image mask (a stencil paints the fill colour, it is no figure) and not hidden by
// optional content. Runtime code 2 when the resources do not hold it.
bool IsPictureXObject(ContentConsumer& consumer, std::string_view name);
// The same for an inline image.
bool IsPictureInlineImage(EngineContext& ctx, const RecordedOperator& image);

class ImageBoxConsumer final : public ContentConsumer {
 public:
  // Reads the link rectangles of `page`, the page dictionary whose recorded content (of
  // `resources`) will be replayed into the consumer.
  ImageBoxConsumer(TextPageContext& context, int32_t page_index, const ContentScope* resources,
                   const PdfObject& page);

  // The bounds of the unit square under `matrix`.
  void AddImageBox(const FixedMatrix& matrix);

  std::span<const FixedRect> ImageBoxes() const { return {boxes_.Data(), boxes_.Size()}; }
  std::span<const FixedRect> LinkRectangles() const { return {links_.Data(), links_.Size()}; }

  void ApplyExtGState(const ParsedExtGState& entries) override;
  void BeginMarkedContent(const MarkedContentOp& marked) override;
  void EndMarkedContent() override;
  void SetFlatness(Fixed flatness) override;
  bool IsBoxVisible(const FixedRect& box, bool stroke) override;
  void PaintPath(ReplayCursor& cursor, bool visible, PathPointPosition first,
                 PathPointPosition end, bool stroke, int32_t fill_rule,
                 int32_t clip_rule) override;
  // A form whose content is malformed keeps the boxes found before the fault.
  void RunForm(std::string_view name, const FixedMatrix& matrix, const FixedRect& box) override;
  void DrawXObject(std::string_view name) override;
  void DrawInlineImage(const RecordedOperator& image) override;
  void PaintShading(std::string_view name) override;
  void ShowText(const uint8_t* bytes, size_t length, TextBoundsRecord& bounds) override;
  void ShowTextArray(const PackedTextArray& array, TextBoundsRecord& bounds) override;
  PathSink* GetPathSink() override;
  FontCache* GetFontCache() override;
  Type3FontMaker GetType3FontMaker() override;
  DocumentColorContext* GetListParameter() override;

 private:
  TextPageContext& context_;
  HeapVector<FixedRect> boxes_;
  HeapVector<FixedRect> links_;
};

}  // namespace scryva
