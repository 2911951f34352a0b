#pragma once
// Drawing images: an image's rows go through the rasteriser's image pipeline into an image
// paint, which is masked (stencil, colour key, explicit or soft mask, the fill alpha) and
// composited into the render context's painter inside its clip.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "content/render/drawn_image_cache.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/optional_object.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class EngineContext;
class GraphicsState;
class ImageDecoderInfo;
class InlineImageOp;
class PackedRowReader;
class PaintSource;
struct ImageEntries;
struct RenderContext;

// Paints a coverage source in the fill colour within a device rectangle (the renderer's own
// fill painting), for image masks.
using StencilPainter = std::function<void(const IntRect& rect, PaintSource& coverage)>;

// Opens a stream's rows, with the decoder's information when it has some.
class ImageRowOpener {
 public:
  ImageRowOpener() = default;
  ImageRowOpener(const ImageRowOpener&) = delete;
  ImageRowOpener& operator=(const ImageRowOpener&) = delete;
  virtual ~ImageRowOpener() = default;

  virtual EngineContext& Context() = 0;
  // A reader of the rows of the image at its decoded size (rows of `row_bytes`); `info`, when
  // given, receives the decoder's information before any row is read.
  virtual PackedRowReader& Open(int64_t row_bytes, ImageDecoderInfo** info) = 0;
  // The decoder granted a reduction: its rows are `row_bytes` long. Before the first row.
  virtual void Resize(int64_t row_bytes) = 0;

  // The stream and role the rows come from, when it was reached through a reference: draws
  // of the same at the same resolution may then share their samples.
  const std::optional<DrawnImageId>& Identity() const { return identity_; }
  void SetIdentity(const std::optional<DrawnImageId>& identity) { identity_ = identity; }

 private:
  std::optional<DrawnImageId> identity_;
};

// Draws an image (or an image mask through `stencil`) whose rows `rows` opens, masked by
// `mask` when given (its own rows in `mask_rows`). Returns the device rectangle painted;
// empty when nothing was drawn.
IntRect DrawImage(EngineContext& ctx, RenderContext& render, GraphicsState& state,
                  const ImageEntries& image, ImageRowOpener& rows, const ImageEntries* mask,
                  ImageRowOpener* mask_rows, const StencilPainter& stencil);

// Draws the image XObject `stream` with its Mask or SMask. Returns the device rectangle
// painted. Errors of the dictionary and data propagate (the caller decides which to skip).
// `reference`, the stream's object number and generation when it was reached through one,
// lets its small samples (and its masks') be kept in the render's small-image cache.
// `drawn_in_part`, when given, learns whether the image's decoder kept only part of it (a
// JBIG2 page that failed part-way), so that the reader can be told.
IntRect DrawImageXObject(EngineContext& ctx, RenderContext& render, GraphicsState& state,
                         const PdfObject& stream, const OptionalObject& resources,
                         const StencilPainter& stencil,
                         const std::optional<PdfReference>& reference = std::nullopt,
                         bool* drawn_in_part = nullptr);

// The object number and generation of the XObject resource `name` when the resource
// dictionary refers to it indirectly; none otherwise (or when there is no such entry).
std::optional<PdfReference> XObjectReference(const ContentScope& scope, std::string_view name);

// Draws an inline image from the samples its recording decoded; its colour space resolves
// against `resources` and the render's colour context. Errors propagate.
IntRect DrawRecordedInlineImage(EngineContext& ctx, RenderContext& render, GraphicsState& state,
                                const InlineImageOp& image, const OptionalObject& resources,
                                const StencilPainter& stencil);

}  // namespace scryva
