#pragma once
// Drawing a page's annotations over its content: form fields, stamps, notes and other
// annotations from their normal appearances placed on their rectangles, links without one
// bordered. Called by whatever drew the page (the viewer's page slot, the render tool) with
// the painter the content went into, once the page's group is composed.

#include <cstdint>
#include <optional>

#include "colour/icc/builtin_profiles.h"
#include "content/records/cached_content.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class CachedContentCache;
class EngineContext;
class FontCache;
class GroupPainter;
class PaintProgressSink;
class ReflowLinkBoxes;
class RenderNotifier;
class SmallImageCache;

// What one annotation pass draws with: the document's caches, the render options, where
// progress goes, and the operator count that the pass raises.
struct AnnotationPass {
  EngineContext& ctx;
  // The document's colour spaces and its recorded appearance streams.
  DocumentColorContext& colors;
  CachedContentCache& appearances;
  // The document's fonts (null: text in appearances draws nothing) and small images.
  FontCache* fonts = nullptr;
  SmallImageCache* images = nullptr;
  // Glyphs of fewer device pixels are drawn as placeholders (0 for none).
  int32_t small_text_threshold = 0;
  RenderNotifier& notifier;
  // Painted areas of appearances and each link border go here; null: not reported.
  PaintProgressSink* progress = nullptr;
  // The page's reflowed layout: links are bordered around their reflowed boxes. Null for
  // the page as laid out in the file.
  const ReflowLinkBoxes* reflow = nullptr;
  // Operators drawn of the page so far; the pass adds the operators of every appearance and
  // one per link border.
  uint32_t operators = 0;
  // Annotations left out because their data was malformed.
  uint32_t skipped = 0;
};

// Draws every annotation of `page` in the order of its Annots into `target`. `orientation`
// is the view's scale turned by the page's and the view's rotation, without translation;
// `page_to_device` maps default user space to the target's pixels. An annotation whose data
// is malformed, or whose drawing fails otherwise, is skipped (counted in `skipped`) and the
// rest still draw; running out of memory and cancellation end the pass, as does an error
// of another domain (data not yet loaded) and Annots that is not an array (runtime code 2).
void DrawPageAnnotations(AnnotationPass& pass, const PdfObject& page,
                         const FixedMatrix& orientation, const FixedMatrix& page_to_device,
                         GroupPainter& target);

// One annotation; `position` is its index in Annots. Hidden and NoView annotations draw
// nothing; an annotation with a normal appearance (and not Invisible) draws it; a link
// without one gets its border; anything else draws nothing. Failures are thrown.
void DrawAnnotation(AnnotationPass& pass, const PdfObject& annotation, int32_t position,
                    const FixedMatrix& orientation, const FixedMatrix& page_to_device,
                    GroupPainter& target);

// A link's border around its Rect (or its reflowed boxes), then one operator counted and the
// whole page reported as painted.
void DrawLinkBorder(AnnotationPass& pass, const PdfObject& annotation, GroupPainter& target,
                    const FixedMatrix& page_to_device, int32_t position);

// Places `appearance` (a form stream) on the annotation's Rect and replays it into the
// target, clipped to its BBox. `key` is the stream's reference, under which its recording
// is cached; without one the stream is recorded for this draw only.
void DrawAnnotationAppearance(AnnotationPass& pass, const PdfObject& annotation,
                              const PdfObject& appearance, std::optional<PdfReference> key,
                              const FixedMatrix& orientation, const FixedMatrix& page_to_device,
                              GroupPainter& target);

// The recorded content of an appearance stream, from the document's cache (recorded and
// admitted on a miss).
CachedContentRef GetAppearanceContent(AnnotationPass& pass, const PdfObject& appearance,
                                      std::optional<PdfReference> key);

}  // namespace scryva
