#include "document/reflow/image_box_consumer.h"

#include "content/display_list/inline_image_op.h"
#include "content/marked/optional_content.h"
#include "content/render/stroked_bounds.h"
#include "document/text/text_capture_consumer.h"
#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/link_annotation.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/resource_lookup.h"
#include "pdf/objects/structured_values.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

// True only for the boolean true: any other value paints as an image, as the renderer reads it.
bool IsImageMask(const PdfObject& dictionary, bool inline_image) {
  const PdfObject value = dictionary.GetKnownKey(kImageKeyImageMask, inline_image);
  return value.Type() == kValueBoolean && value.Value().payload.integer != 0;
}

}  // namespace

HeapVector<std::optional<FixedRect>> ReadLinkAnnotations(EngineContext& ctx,
                                                         const PdfObject& page) {
  HeapVector<std::optional<FixedRect>> links(ctx);
  const OptionalObject annots = page.GetOptionalArray("Annots");
  if (!annots) return links;
  const size_t count = annots->Count();
  links.Reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const PdfObject annotation = annots->At(static_cast<int64_t>(i)).AsDictionary();
    if (IsLinkAnnotation(annotation)) {
      links.PushBack(ReadRect(annotation.GetArray("Rect")));
    } else {
      links.PushBack(std::nullopt);
    }
  }
  return links;
}

HeapVector<FixedRect> ReadLinkRectangles(EngineContext& ctx, const PdfObject& page) {
  const HeapVector<std::optional<FixedRect>> links = ReadLinkAnnotations(ctx, page);
  HeapVector<FixedRect> rects(ctx, links.Size());
  for (const std::optional<FixedRect>& link : links) rects.PushBack(link.value_or(FixedRect{}));
  return rects;
}

bool IsPictureXObject(ContentConsumer& consumer, std::string_view name) {
  EngineContext& ctx = consumer.Context();
  const GraphicsState& s = consumer.State();
  if (s.resources == nullptr) ThrowRuntimeError(ctx, kMalformed);
  const PdfObject image = LookupResourceDictionary(ctx, *s.resources, "XObject", name);
  return !IsImageMask(image, false) && !IsOptionalContentHidden(image.GetUnresolved("OC"));
}

bool IsPictureInlineImage(EngineContext& ctx, const RecordedOperator& image) {
  if (image.Kind() != kRecordedInlineImage) return false;
  const auto& op = static_cast<const InlineImageOp&>(image);
  if (op.dictionary == nullptr) return false;
  return !IsImageMask(PdfObject(ctx, op.dictionary, {}, nullptr), true);
}

ImageBoxConsumer::ImageBoxConsumer(TextPageContext& context, int32_t page_index,
                                   const ContentScope* resources, const PdfObject& page)
    : ContentConsumer(context.Context(), context.InitialState(), page_index, resources),
      context_(context),
      boxes_(context.Context()),
      links_(ReadLinkRectangles(context.Context(), page)) {}

void ImageBoxConsumer::AddImageBox(const FixedMatrix& matrix) {
  boxes_.PushBack(TransformRectBounds(kUnitSquare, matrix));
}

void ImageBoxConsumer::ApplyExtGState(const ParsedExtGState& /*entries*/) {}
void ImageBoxConsumer::BeginMarkedContent(const MarkedContentOp& /*marked*/) {}
void ImageBoxConsumer::EndMarkedContent() {}
void ImageBoxConsumer::SetFlatness(Fixed /*flatness*/) {}

bool ImageBoxConsumer::IsBoxVisible(const FixedRect& box, bool stroke) {
  const GraphicsState& s = State();
  return StrokedBoundsIntersect(s.stroke.line_width, s.stroke.miter_limit, s.user_clip, box,
                                stroke);
}

void ImageBoxConsumer::PaintPath(ReplayCursor& /*cursor*/, bool /*visible*/,
                                 PathPointPosition /*first*/, PathPointPosition /*end*/,
                                 bool /*stroke*/, int32_t /*fill_rule*/, int32_t /*clip_rule*/) {}

void ImageBoxConsumer::RunForm(std::string_view name, const FixedMatrix& matrix,
                               const FixedRect& box) {
  RunFormKeepingPage(*this, name, matrix, box);
}

void ImageBoxConsumer::DrawXObject(std::string_view name) {
  if (IsPictureXObject(*this, name)) AddImageBox(CurrentUserMatrix());
}

void ImageBoxConsumer::DrawInlineImage(const RecordedOperator& image) {
  if (IsPictureInlineImage(Context(), image)) AddImageBox(CurrentUserMatrix());
}

void ImageBoxConsumer::PaintShading(std::string_view /*name*/) {}
void ImageBoxConsumer::ShowText(const uint8_t* /*bytes*/, size_t /*length*/,
                                TextBoundsRecord& /*bounds*/) {}
void ImageBoxConsumer::ShowTextArray(const PackedTextArray& /*array*/,
                                     TextBoundsRecord& /*bounds*/) {}
PathSink* ImageBoxConsumer::GetPathSink() { return nullptr; }
FontCache* ImageBoxConsumer::GetFontCache() { return &context_.Source().Fonts(); }
Type3FontMaker ImageBoxConsumer::GetType3FontMaker() { return nullptr; }
DocumentColorContext* ImageBoxConsumer::GetListParameter() {
  return &context_.Source().ListParameter();
}

}  // namespace scryva
