#include "document/annotations/annotation_drawing.h"

#include <climits>

#include "content/records/cached_appearance_content.h"
#include "content/records/page_content.h"
#include "content/render/render_page_content.h"
#include "content/render/view_page_renderer.h"
#include "document/annotations/annotation_border.h"
#include "document/annotations/annotation_flags.h"
#include "document/annotations/annotation_matrix.h"
#include "document/annotations/reflow_link_boxes.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/link_annotation.h"
#include "pdf/objects/optional_object.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/structured_values.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

// A link border repaints no particular area: the whole page is offered to the redraw.
constexpr IntRect kWholePage{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

// Failures that belong to one annotation: its data, its appearance's content, its limits.
// Memory and cancellation concern the whole render, and errors of other domains (data not
// yet loaded, a superseded view) are the caller's to act on.
bool EndsOnlyTheAnnotation(const ErrorRecord& error) {
  return std::string_view(error.domain) == kRuntimeDomain && error.code != kOutOfMemory &&
         error.code != kCancelled;
}

// A stream, as opposed to a plain dictionary (such as a dictionary of appearance states).
bool IsStream(const PdfObject& object) {
  return object.Type() == kValueDictionary && object.Value().payload.container->stream_position > 0;
}

std::optional<PdfReference> StoredReference(const PdfObject& entry) {
  if (entry.Type() != kValueReference) return std::nullopt;
  return *entry.Value().payload.reference;
}

class AppearanceMaker final : public CachedContentMaker {
 public:
  AppearanceMaker(const PdfObject& stream, DocumentColorContext& colors)
      : stream_(stream), colors_(colors) {}
  CachedContentHandle Make() override {
    return CreateCachedContent(MakeObjectScope(stream_), &colors_);
  }

 private:
  const PdfObject& stream_;
  DocumentColorContext& colors_;
};

}  // namespace

void DrawPageAnnotations(AnnotationPass& pass, const PdfObject& page,
                         const FixedMatrix& orientation, const FixedMatrix& page_to_device,
                         GroupPainter& target) {
  EngineContext& ctx = pass.ctx;
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint pass_checkpoint(arena);
  const OptionalObject annots = page.GetOptionalArray("Annots");
  if (!annots) return;
  const size_t count = annots->Count();
  for (size_t i = 0; i < count; ++i) {
    ArenaCheckpoint checkpoint(arena);
    const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
      const PdfObject annotation = annots->At(static_cast<int64_t>(i)).AsDictionary();
      DrawAnnotation(pass, annotation, static_cast<int32_t>(i), orientation, page_to_device,
                     target);
    });
    if (!error) continue;
    if (!EndsOnlyTheAnnotation(*error)) ThrowError(ctx, *error);
    ++pass.skipped;
  }
}

void DrawAnnotation(AnnotationPass& pass, const PdfObject& annotation, int32_t position,
                    const FixedMatrix& orientation, const FixedMatrix& page_to_device,
                    GroupPainter& target) {
  const int32_t flags = annotation.GetIntOr("F", 0);
  if ((flags & (kAnnotationHidden | kAnnotationNoView)) != 0) return;
  const bool link = IsLinkAnnotation(annotation);
  const OptionalObject ap = annotation.GetOptionalDictionary("AP");
  if (!ap || (flags & kAnnotationInvisible) != 0) {
    if (link) DrawLinkBorder(pass, annotation, target, page_to_device, position);
    return;
  }
  const OptionalObject normal = ap->GetOptionalDictionary("N");
  if (!normal) return;
  const OptionalObject state = annotation.GetOptionalName("AS");
  std::optional<PdfReference> key = StoredReference(ap->GetUnresolved("N"));
  PdfObject appearance = normal.Get();
  // N is the appearance itself, or a dictionary of appearances by state that AS chooses
  // from. A stream is drawn whatever AS says: producers leave AS on fields with one look.
  if (!IsStream(appearance) && state) {
    key = StoredReference(normal->GetUnresolved(state->NameText()));
    appearance = normal->Get(state->NameText());
  }
  // A state N lacks, or a state dictionary without a state to choose, draws nothing.
  if (!IsStream(appearance)) return;
  DrawAnnotationAppearance(pass, annotation, appearance, key, orientation, page_to_device,
                           target);
}

void DrawLinkBorder(AnnotationPass& pass, const PdfObject& annotation, GroupPainter& target,
                    const FixedMatrix& page_to_device, int32_t position) {
  if (pass.reflow == nullptr) {
    DrawAnnotationBorder(annotation, target, ReadRect(annotation.GetArray("Rect")),
                         page_to_device);
  } else {
    for (const FixedRect& box : pass.reflow->LinkBoxes(pass.ctx, position)) {
      DrawAnnotationBorder(annotation, target, box, page_to_device);
    }
  }
  ++pass.operators;
  if (pass.progress != nullptr) pass.progress->OnPaintProgress(pass.operators, kWholePage, target);
}

void DrawAnnotationAppearance(AnnotationPass& pass, const PdfObject& annotation,
                              const PdfObject& appearance, std::optional<PdfReference> key,
                              const FixedMatrix& orientation, const FixedMatrix& page_to_device,
                              GroupPainter& target) {
  const FixedRect bbox = ReadRect(appearance.GetArray("BBox"));
  if (RectIsEmpty(bbox)) return;
  const FixedMatrix matrix = ReadMatrixOrIdentity(appearance.GetOptionalArray("Matrix"));
  const FixedRect rect = ReadRect(annotation.GetArray("Rect"));
  const int32_t flags = annotation.GetIntOr("F", 0);
  const std::optional<FixedMatrix> form = AdjustAnnotationMatrix(
      pass.ctx, flags, rect, matrix, bbox, orientation, page_to_device);
  if (!form) return;
  const FixedMatrix drawing = ConcatMatrix(*form, page_to_device);
  const CachedContentRef content = GetAppearanceContent(pass, appearance, key);
  // What the appearance draws outside its box stays off the page.
  pass.operators += RenderPageContent(
      pass.ctx, target, drawing, content->List(), pass.fonts, pass.colors,
      pass.small_text_threshold, pass.notifier, pass.images, nullptr, pass.progress,
      pass.operators, &bbox);
}

CachedContentRef GetAppearanceContent(AnnotationPass& pass, const PdfObject& appearance,
                                      std::optional<PdfReference> key) {
  AppearanceMaker maker(appearance, pass.colors);
  if (!key) return CachedContentRef(pass.ctx, maker.Make().Get());
  const CachedContentRequest request{
      AppearanceKey(static_cast<uint32_t>(key->number), static_cast<uint32_t>(key->generation)),
      &maker};
  return LookupCachedContent(pass.appearances, request);
}

}  // namespace scryva
