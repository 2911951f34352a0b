#include "content/render/image_drawing.h"

#include <algorithm>

#include "content/consumer/graphics_state.h"
#include "content/display_list/inline_image_op.h"
#include "content/render/image_entries.h"
#include "content/render/image_row_source.h"
#include "content/render/paint_alpha.h"
#include "content/render/render_context.h"
#include "pdf/objects/stream_data.h"
#include "raster/clip_region.h"
#include "raster/color_space.h"
#include "raster/constant_sources.h"
#include "raster/coverage_source.h"
#include "raster/group_painter.h"
#include "raster/image_paint_source.h"
#include "raster/image_pipeline.h"
#include "raster/image_plan.h"
#include "raster/image_resampler.h"
#include "raster/image_samples.h"
#include "raster/stage_assembly.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"

namespace scryva {
namespace {

bool Empty(const IntRect& r) { return r.x0 >= r.x1 || r.y0 >= r.y1; }

// Bitmaps drawn at most this many device pixels per image pixel are sampled through a filter:
// one-bit scans shrunk onto the screen keep their strokes grey instead of broken.
constexpr Fixed kBitmapSmoothingScale = 0x18000;

// An image opened and planned, not yet decoded.
struct PlannedImage {
  const ImageRecord* record = nullptr;
  PackedRowReader* rows = nullptr;
  ImageDrawPlan plan;
};

bool PlanImage(const ImageRecord& record, ImageRowOpener& opener, const IntRect& work,
               const FixedMatrix& matrix, PlannedImage& out) {
  const int64_t row_bytes =
      ImagePackedRowBytes(record.width, record.bits_per_component, record.components);
  if (row_bytes < 0 || CheckImageRecord(record) != 0) {
    ThrowRuntimeError(opener.Context(), kMalformed);
  }
  ImageDecoderInfo* info = nullptr;
  PackedRowReader& rows = opener.Open(row_bytes, &info);
  out.record = &record;
  out.plan = PlanImageDraw(record, info, work, matrix);
  if (out.plan.empty) return false;
  if (out.plan.decoder_factor != 1) {
    // The decoder delivers rows of its reduced width.
    opener.Resize(ImagePackedRowBytes(out.plan.width, record.bits_per_component,
                                      record.components));
  }
  out.rows = &rows;
  return true;
}

ImageFilter FilterFor(const ImageRecord& record, const ImageMapping& mapping) {
  ImageFilter filter;
  if (record.bits_per_component == 1 && ImageNominalScale(mapping) < kBitmapSmoothingScale) {
    filter.nearest = false;
    filter.mode = 3;
  }
  return filter;
}

ImagePaintSource* DecodeImage(EngineContext& ctx, const PlannedImage& planned,
                              const PaintExtent& extent, ColorSpace* destination,
                              int32_t intent, ImagePaintKind kind) {
  const ImageSamples samples = RunImagePipeline(ctx, *planned.record, *planned.rows,
                                                planned.plan, destination, intent);
  return CreateImagePaintSource(ctx, extent, samples, planned.plan.mapping, ImageWrap{},
                                FilterFor(*planned.record, planned.plan.mapping), kind);
}

// A one-pixel-wide or one-pixel-tall image drawn without rotation keeps hard edges: a rule
// drawn as an image stays crisp.
bool HardEdged(const ImageRecord& record, const FixedMatrix& m) {
  const bool thin = record.width == 1 || record.height == 1;
  const bool upright = (m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0);
  return thin && upright;
}

PaintSource* Masked(EngineContext& ctx, const PaintExtent& extent, int32_t channels,
                    PaintSource& coverage, PaintSource& paint) {
  return CreateMaskedPaintStage(
      ctx, extent, CreateArenaPixelBuffer(ctx, PixelLayout::InitColorOnly(channels), extent),
      coverage, paint);
}

// The rows of a stream object, opened on demand.
class StreamRowOpener final : public ImageRowOpener {
 public:
  explicit StreamRowOpener(const PdfObject& stream) : stream_(stream) {}
  EngineContext& Context() override { return stream_.Context(); }
  PackedRowReader& Open(int64_t row_bytes, ImageDecoderInfo** info) override {
    EngineContext& ctx = stream_.Context();
    Arena& arena = ctx.CurrentTask().TransientArena();
    ImageDecoderInfo* decoder = nullptr;
    ProviderHandle provider = OpenStreamData(stream_, false, &decoder);
    if (info != nullptr) *info = decoder;
    // A decoder that reports its frame must deliver every row the plan reads.
    reader_ = arena.New<StreamRowReader>(ctx, arena, std::move(provider), row_bytes,
                                         decoder != nullptr);
    return *reader_;
  }
  void Resize(int64_t row_bytes) override { reader_->SetRowBytes(row_bytes); }

 private:
  PdfObject stream_;
  StreamRowReader* reader_ = nullptr;
};

// The rows of samples held in memory.
class MemoryRowOpener final : public ImageRowOpener {
 public:
  MemoryRowOpener(EngineContext& ctx, std::span<const uint8_t> data) : ctx_(ctx), data_(data) {}
  EngineContext& Context() override { return ctx_; }
  PackedRowReader& Open(int64_t row_bytes, ImageDecoderInfo** info) override {
    if (info != nullptr) *info = nullptr;
    reader_ = ctx_.CurrentTask().TransientArena().New<MemoryRowReader>(data_, row_bytes);
    return *reader_;
  }
  void Resize(int64_t) override { ThrowRuntimeError(ctx_, kMalformed); }

 private:
  EngineContext& ctx_;
  std::span<const uint8_t> data_;
  MemoryRowReader* reader_ = nullptr;
};

}  // namespace

IntRect DrawImage(EngineContext& ctx, RenderContext& render, GraphicsState& state,
                  const ImageEntries& image, ImageRowOpener& rows, const ImageEntries* mask,
                  ImageRowOpener* mask_rows, const StencilPainter& stencil) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  GroupPainter& painter = *render.painter;
  const IntRect work = IntersectRect(painter.Extent().rect, render.clip->Bounds());
  if (Empty(work)) return {};
  const FixedMatrix& matrix = state.device_matrix;
  // An image whose space paints nothing (a colorant None) is skipped without error.
  if (!image.image_mask && image.record.mask_kind != kImageMaskColorKey &&
      (image.space.paints_nothing || image.record.color_space == nullptr)) {
    return {};
  }
  PlannedImage planned;
  if (!PlanImage(image.record, rows, work, matrix, planned)) return {};
  IntRect area = IntersectRect(work, planned.plan.mapping.device_bounds);
  PlannedImage planned_mask;
  if (mask != nullptr) {
    if (!PlanImage(mask->record, *mask_rows, work, matrix, planned_mask)) return {};
    area = IntersectRect(area, planned_mask.plan.mapping.device_bounds);
  }
  if (Empty(area)) return {};
  const PaintExtent extent = MakePaintExtent(area);
  const int32_t channels = painter.Space().ComponentCount();
  const bool hard = HardEdged(image.record, matrix);
  if (image.image_mask) {
    PaintSource* coverage =
        DecodeImage(ctx, planned, extent, nullptr, state.rendering_intent, ImagePaintKind::kMask);
    if (coverage == nullptr) return {};
    if (!hard) {
      PaintSource* edges = CreateRectCoverage(ctx, extent, 0, 0, 1, 1, matrix);
      coverage = Masked(ctx, extent, 1, *edges, *coverage);
    }
    stencil(area, *coverage);
    return area;
  }
  PaintSource* paint = DecodeImage(ctx, planned, extent, &painter.Space(),
                                   state.rendering_intent, ImagePaintKind::kColour);
  if (paint == nullptr) return {};
  if (mask != nullptr) {
    PaintSource* alpha = DecodeImage(ctx, planned_mask, extent, nullptr, state.rendering_intent,
                                     ImagePaintKind::kMask);
    if (alpha == nullptr) return {};
    paint = Masked(ctx, extent, channels, *alpha, *paint);
  }
  if (!hard) {
    PaintSource* edges = CreateRectCoverage(ctx, extent, 0, 0, 1, 1, matrix);
    paint = Masked(ctx, extent, channels, *edges, *paint);
  }
  if (AlphaByte(state.fill_alpha) != 255) {
    PaintSource* alpha = CreateConstantByteSource(ctx, extent, ClampAlpha(state.fill_alpha));
    paint = Masked(ctx, extent, channels, *alpha, *paint);
  }
  CompositePaintInto(ctx, painter, extent, *paint, state.blend_mode, render.clip);
  return area;
}

IntRect DrawImageXObject(EngineContext& ctx, RenderContext& render, GraphicsState& state,
                         const PdfObject& stream, const OptionalObject& resources,
                         const StencilPainter& stencil) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  StreamRowOpener rows(stream);
  auto* image = arena.New<ImageEntries>();
  {
    // The decoder's information (bits it fixes, a soft mask in its data) is read with the
    // dictionary; the stream is opened again for the rows.
    ImageDecoderInfo* info = nullptr;
    const ProviderHandle probe = OpenStreamData(stream, false, &info);
    ReadImageDict(ctx, stream, resources, *render.colors, false, info, 0, *image);
  }
  const int32_t kind = image->record.mask_kind;
  if (image->image_mask || kind == kImageMaskNone) {
    return DrawImage(ctx, render, state, *image, rows, nullptr, nullptr, stencil);
  }
  image->record.mask_kind = kImageMaskNone;
  if (kind == kImageMaskColorKey) {
    // The same rows read a second time, compared against the ranges.
    auto* key = arena.New<ImageEntries>();
    ReadImageDict(ctx, stream, resources, *render.colors, false, nullptr,
                  image->record.components, *key);
    auto* key_rows = arena.New<StreamRowOpener>(stream);
    return DrawImage(ctx, render, state, *image, rows, key, key_rows, stencil);
  }
  const PdfObject mask_stream = stream.Get(kind == kImageMaskSoft ? "SMask" : "Mask");
  if (mask_stream.Type() != kValueDictionary) {
    // A soft mask carried in the decoder's data is not read: the image draws unmasked.
    return DrawImage(ctx, render, state, *image, rows, nullptr, nullptr, stencil);
  }
  auto* mask = arena.New<ImageEntries>();
  ReadMaskDict(ctx, mask_stream, resources, *render.colors, kind == kImageMaskSoft, *mask);
  mask->record.mask_kind = kImageMaskNone;
  auto* mask_rows = arena.New<StreamRowOpener>(mask_stream);
  return DrawImage(ctx, render, state, *image, rows, mask, mask_rows, stencil);
}

IntRect DrawRecordedInlineImage(EngineContext& ctx, RenderContext& render, GraphicsState& state,
                                const InlineImageOp& image, const OptionalObject& resources,
                                const StencilPainter& stencil) {
  if (image.skip) return {};
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  auto* entries = arena.New<ImageEntries>();
  const PdfObject dictionary(ctx, image.dictionary, {}, nullptr);
  ReadImageDict(ctx, dictionary, resources, *render.colors, true, nullptr, 0, *entries);
  if (CheckedImageDataBytes(ctx, entries->record) > image.size) ThrowRuntimeError(ctx, kMalformed);
  MemoryRowOpener rows(ctx, {image.samples, static_cast<size_t>(image.size)});
  return DrawImage(ctx, render, state, *entries, rows, nullptr, nullptr, stencil);
}

}  // namespace scryva
