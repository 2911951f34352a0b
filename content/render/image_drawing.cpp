#include "content/render/image_drawing.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "content/consumer/graphics_state.h"
#include "content/display_list/inline_image_op.h"
#include "content/resources/image_entries.h"
#include "content/render/image_row_source.h"
#include "content/render/image_sample_cache.h"
#include "content/render/paint_alpha.h"
#include "content/render/render_context.h"
#include "pdf/filters/jbig2_filter.h"
#include "pdf/objects/resource_lookup.h"
#include "pdf/objects/stream_data.h"
#include "raster/clip_region.h"
#include "raster/color_space.h"
#include "raster/constant_sources.h"
#include "raster/coverage_source.h"
#include "raster/group_painter.h"
#include "raster/image_mapping.h"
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

// Bitmaps drawn at most this many device pixels per image pixel are sampled through a filter:
// one-bit scans shrunk onto the screen keep their strokes grey instead of broken.
constexpr Fixed kBitmapSmoothingScale = 0x18000;

// An image opened and planned, not yet decoded.
struct PlannedImage {
  const ImageRecord* record = nullptr;
  PackedRowReader* rows = nullptr;
  ImageDrawPlan plan;
  std::optional<DrawnImageId> identity;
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
  out.identity = opener.Identity();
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

// The image's samples at the planned resolution: from the render's drawn images when the
// same was drawn before (`hold` keeps them alive), else decoded.
ImagePaintSource* DecodeImage(EngineContext& ctx, RenderContext& render,
                              const PlannedImage& planned, const PaintExtent& extent,
                              ColorSpace* destination, int32_t intent, ImagePaintKind kind,
                              CountedHandle<DrawnImageSamples>& hold) {
  auto decode = [&] {
    return RunImagePipeline(ctx, *planned.record, *planned.rows, planned.plan, destination,
                            intent);
  };
  const ImageSamples samples =
      render.drawn_images != nullptr && planned.identity
          ? render.drawn_images->Samples(*planned.identity, planned.plan,
                                         planned.record->color_space, destination, intent,
                                         decode, hold)
          : decode();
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

// The rows of a stream object. The first opening may use the stream opened already to read
// its dictionary with its decoder's information; later ones open it again.
class StreamRowOpener final : public ImageRowOpener {
 public:
  explicit StreamRowOpener(const PdfObject& stream, ProviderHandle opened = {},
                           ImageDecoderInfo* info = nullptr)
      : stream_(stream), opened_(std::move(opened)), opened_info_(info) {}
  EngineContext& Context() override { return stream_.Context(); }
  PackedRowReader& Open(int64_t row_bytes, ImageDecoderInfo** info) override {
    EngineContext& ctx = stream_.Context();
    Arena& arena = ctx.CurrentTask().TransientArena();
    ImageDecoderInfo* decoder = opened_info_;
    ProviderHandle provider = std::move(opened_);
    opened_info_ = nullptr;
    if (!provider) provider = OpenStreamData(stream_, false, &decoder);
    if (info != nullptr) *info = decoder;
    // A decoder that reports its frame must deliver every row the plan reads.
    reader_ = arena.New<StreamRowReader>(ctx, arena, std::move(provider), row_bytes,
                                         decoder != nullptr);
    return *reader_;
  }
  void Resize(int64_t row_bytes) override { reader_->SetRowBytes(row_bytes); }

 private:
  PdfObject stream_;
  ProviderHandle opened_;
  ImageDecoderInfo* opened_info_ = nullptr;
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

// The rows of an image stream: the document's cached samples when the stream is an indirect
// object whose decoded data is small, else the decoding stream. `opened` (with its decoder's
// `info`), when given, is the stream opened already, used instead of opening it again.
// `hold` keeps cached samples alive while they are drawn.
ImageRowOpener& OpenImageRows(EngineContext& ctx, RenderContext& render, const PdfObject& stream,
                              const std::optional<PdfReference>& reference,
                              const ImageRecord& record, DrawnImageRole role,
                              ProviderHandle opened, ImageDecoderInfo* info,
                              CountedHandle<CachedImageSamples>& hold) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  SmallImageCache* cache = render.images;
  const int64_t size = CheckedImageDataBytes(ctx, record);
  std::optional<DrawnImageId> identity;
  if (reference) identity = DrawnImageId{*reference, role};
  if (cache == nullptr || !reference || size > kSmallImageBytes) {
    if (cache != nullptr) cache->CountStreamed();
    ImageRowOpener* opener = arena.New<StreamRowOpener>(stream, std::move(opened), info);
    opener->SetIdentity(identity);
    return *opener;
  }
  hold = cache->LookupSmallImage(*reference, static_cast<size_t>(size),
                                 [&](CachedImageSamples& samples) {
    ImageDecoderInfo* decoder = info;
    ProviderHandle provider = std::move(opened);
    if (!provider) provider = OpenStreamData(stream, false, &decoder);
    // The whole data as one row: short data reads as zeros, as it does row by row.
    StreamRowReader whole(ctx, arena, std::move(provider), size, decoder != nullptr);
    const std::span<const uint8_t> bytes = whole.NextRow();
    std::memcpy(samples.Bytes().Data(), bytes.data(), bytes.size());
  });
  ImageRowOpener* opener = arena.New<MemoryRowOpener>(
      ctx, std::span<const uint8_t>(hold->Bytes().Data(), static_cast<size_t>(size)));
  opener->SetIdentity(identity);
  return *opener;
}

// The object number and generation of a stream found as `entry`'s value; none for a direct
// object.
std::optional<PdfReference> ReferenceOf(const PdfObject& entry) {
  if (entry.Type() != kValueReference) return std::nullopt;
  return *entry.Value().payload.reference;
}

// The colour rows of an image whose soft mask carries a Matte colour: the image was
// pre-multiplied against that colour with the mask's alpha, and is turned back here,
// c = m + (c' - m) / alpha, before it is converted and masked. Only 8-bit images without
// Decode over an 8-bit mask of their own size read this way; when the decoder reduces the
// image, the mask rows no longer line up and the rows pass unchanged.
class UnpremultipliedRows final : public PackedRowReader {
 public:
  UnpremultipliedRows(Arena& arena, PackedRowReader& image, PackedRowReader& alpha,
                      int32_t width, int32_t components, const uint8_t* matte)
      : image_(image), alpha_(alpha), width_(width), components_(components), matte_(matte) {
    row_ = static_cast<uint8_t*>(arena.Allocate(static_cast<size_t>(width) *
                                                static_cast<size_t>(components)));
  }
  std::span<const uint8_t> NextRow() override {
    const std::span<const uint8_t> colour = image_.NextRow();
    if (!aligned_) return colour;
    const std::span<const uint8_t> alpha = alpha_.NextRow();
    const size_t pixels = std::min<size_t>(static_cast<size_t>(width_),
                                           std::min(alpha.size(), colour.size() /
                                                    static_cast<size_t>(components_)));
    for (size_t x = 0; x < pixels; ++x) {
      const int32_t a = alpha[x];
      for (int32_t c = 0; c < components_; ++c) {
        const size_t at = x * static_cast<size_t>(components_) + static_cast<size_t>(c);
        const int32_t m = matte_[c];
        if (a == 0) {
          row_[at] = static_cast<uint8_t>(m);
          continue;
        }
        const int32_t scaled = (colour[at] - m) * 255;
        const int32_t delta = (scaled >= 0 ? scaled + a / 2 : scaled - a / 2) / a;
        row_[at] = static_cast<uint8_t>(std::clamp(m + delta, 0, 255));
      }
    }
    // Pixels beyond a short mask row keep their stored colour.
    const size_t done = pixels * static_cast<size_t>(components_);
    if (colour.size() > done) std::memcpy(row_ + done, colour.data() + done, colour.size() - done);
    return {row_, colour.size()};
  }
  void StopUnpremultiplying() { aligned_ = false; }

 private:
  PackedRowReader& image_;
  PackedRowReader& alpha_;
  int32_t width_;
  int32_t components_;
  const uint8_t* matte_;
  uint8_t* row_ = nullptr;
  bool aligned_ = true;
};

class UnpremultipliedRowOpener final : public ImageRowOpener {
 public:
  UnpremultipliedRowOpener(ImageRowOpener& image, ImageRowOpener& alpha, int32_t width,
                           int32_t components, const uint8_t* matte)
      : image_(image), alpha_(alpha), width_(width), components_(components), matte_(matte) {}
  EngineContext& Context() override { return image_.Context(); }
  PackedRowReader& Open(int64_t row_bytes, ImageDecoderInfo** info) override {
    PackedRowReader& colour = image_.Open(row_bytes, info);
    PackedRowReader& alpha = alpha_.Open(width_, nullptr);
    reader_ = Context().CurrentTask().TransientArena().New<UnpremultipliedRows>(
        Context().CurrentTask().TransientArena(), colour, alpha, width_, components_, matte_);
    return *reader_;
  }
  void Resize(int64_t row_bytes) override {
    image_.Resize(row_bytes);
    reader_->StopUnpremultiplying();
  }

 private:
  ImageRowOpener& image_;
  ImageRowOpener& alpha_;
  int32_t width_;
  int32_t components_;
  const uint8_t* matte_;
  UnpremultipliedRows* reader_ = nullptr;
};

// The soft mask's Matte colour as sample bytes when the image and mask can be turned back
// (see UnpremultipliedRows); null otherwise. A Matte array of the wrong length is ignored:
// the image then draws as stored.
const uint8_t* MatteBytes(Arena& arena, const PdfObject& soft_mask, const ImageEntries& image,
                          const ImageEntries& mask) {
  const PdfObject matte = soft_mask.Get("Matte");
  if (matte.Type() != kValueArray) return nullptr;
  const ImageRecord& colour = image.record;
  const ImageRecord& alpha = mask.record;
  const bool plain = colour.bits_per_component == 8 && !colour.raw_samples &&
                     colour.decode.empty() && !colour.inverted_samples && !image.indexed;
  const bool plain_mask = alpha.bits_per_component == 8 && alpha.decode.empty() &&
                          !alpha.inverted_samples;
  const bool same_size = colour.width == alpha.width && colour.height == alpha.height;
  if (!plain || !plain_mask || !same_size ||
      matte.Count() != static_cast<size_t>(colour.components)) {
    return nullptr;
  }
  auto* bytes = static_cast<uint8_t*>(arena.Allocate(static_cast<size_t>(colour.components)));
  for (int32_t c = 0; c < colour.components; ++c) {
    const PdfObject value = matte.At(c);
    if (!value.Value().IsNumber()) return nullptr;
    const int64_t scaled = (int64_t{matte.FixedAt(c)} * 255 + kFixedOne / 2) / kFixedOne;
    bytes[c] = static_cast<uint8_t>(std::clamp<int64_t>(scaled, 0, 255));
  }
  return bytes;
}

// A Mask stream that does not say ImageMask true is a grey image rather than an image mask,
// with or without a colour space: the references let the picture through where its samples
// are light, as a soft mask does, which is the opposite of an image mask's 1s. Read as an
// image mask instead, a portrait's round mask shows only the white around the face.
bool IsGreyImageMask(const PdfObject& mask_stream) {
  const PdfObject marked = mask_stream.Get("ImageMask");
  return !(marked.Type() == kValueBoolean && marked.Value().payload.integer != 0);
}

}  // namespace

IntRect DrawImage(EngineContext& ctx, RenderContext& render, GraphicsState& state,
                  const ImageEntries& image, ImageRowOpener& rows, const ImageEntries* mask,
                  ImageRowOpener* mask_rows, const StencilPainter& stencil) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  GroupPainter& painter = *render.painter;
  const IntRect work = IntersectRect(painter.Extent().rect, render.clip->Bounds());
  if (RectIsEmpty(work)) return {};
  // Upright images cover whole pixels, as other renderers draw them: their edge pixels paint
  // fully and images laid side by side meet without seams.
  const FixedMatrix matrix = GridFitImageMatrix(state.device_matrix);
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
  if (RectIsEmpty(area)) return {};
  const PaintExtent extent = MakePaintExtent(area);
  const int32_t channels = painter.Space().ComponentCount();
  // Samples shared with other draws stay alive until this one has composited.
  CountedHandle<DrawnImageSamples> held, mask_held;
  const bool hard = HardEdged(image.record, matrix);
  if (image.image_mask) {
    PaintSource* coverage = DecodeImage(ctx, render, planned, extent, nullptr,
                                        state.rendering_intent, ImagePaintKind::kMask, held);
    if (coverage == nullptr) return {};
    if (!hard) {
      PaintSource* edges = CreateRectCoverage(ctx, extent, 0, 0, 1, 1, matrix);
      coverage = Masked(ctx, extent, 1, *edges, *coverage);
    }
    stencil(area, *coverage);
    return area;
  }
  PaintSource* paint = DecodeImage(ctx, render, planned, extent, &painter.Space(),
                                   state.rendering_intent, ImagePaintKind::kColour, held);
  if (paint == nullptr) return {};
  if (mask != nullptr) {
    PaintSource* alpha = DecodeImage(ctx, render, planned_mask, extent, nullptr,
                                     state.rendering_intent, ImagePaintKind::kMask, mask_held);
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
                         const StencilPainter& stencil,
                         const std::optional<PdfReference>& reference, bool* drawn_in_part) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  auto* image = arena.New<ImageEntries>();
  // The stream is opened once: its decoder's information (bits it fixes, a soft mask in its
  // data) is read with the dictionary, and the same opening then delivers the rows.
  ImageDecoderInfo* info = nullptr;
  ProviderHandle opened = OpenStreamData(stream, false, &info);
  if (drawn_in_part != nullptr) *drawn_in_part = IsJbig2PageKeptPartWay(*opened);
  ReadImageDict(ctx, stream, resources, *render.colors, false, info, 0, *image);
  CountedHandle<CachedImageSamples> samples;
  ImageRowOpener& rows = OpenImageRows(ctx, render, stream, reference, image->record,
                                       DrawnImageRole::kImage, std::move(opened), info, samples);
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
    CountedHandle<CachedImageSamples> key_samples;
    ImageRowOpener& key_rows =
        OpenImageRows(ctx, render, stream, reference, key->record, DrawnImageRole::kColorKey,
                      {}, nullptr, key_samples);
    return DrawImage(ctx, render, state, *image, rows, key, &key_rows, stencil);
  }
  const char* mask_key = kind == kImageMaskSoft ? "SMask" : "Mask";
  const PdfObject mask_stream = stream.Get(mask_key);
  if (mask_stream.Type() != kValueDictionary) {
    // A soft mask carried in the decoder's data is not read: the image draws unmasked.
    return DrawImage(ctx, render, state, *image, rows, nullptr, nullptr, stencil);
  }
  auto* mask = arena.New<ImageEntries>();
  const bool soft = kind == kImageMaskSoft || IsGreyImageMask(mask_stream);
  ReadMaskDict(ctx, mask_stream, resources, *render.colors, soft, *mask);
  mask->record.mask_kind = kImageMaskNone;
  const std::optional<PdfReference> mask_reference = ReferenceOf(stream.GetUnresolved(mask_key));
  CountedHandle<CachedImageSamples> mask_samples;
  const DrawnImageRole mask_role = soft ? DrawnImageRole::kSoftMask : DrawnImageRole::kStencilMask;
  ImageRowOpener& mask_rows = OpenImageRows(ctx, render, mask_stream, mask_reference,
                                            mask->record, mask_role, {}, nullptr, mask_samples);
  const uint8_t* matte =
      kind == kImageMaskSoft ? MatteBytes(arena, mask_stream, *image, *mask) : nullptr;
  if (matte == nullptr) {
    return DrawImage(ctx, render, state, *image, rows, mask, &mask_rows, stencil);
  }
  // The colour is turned back against the Matte with the mask read a second time.
  CountedHandle<CachedImageSamples> alpha_samples;
  ImageRowOpener& alpha_rows =
      OpenImageRows(ctx, render, mask_stream, mask_reference, mask->record, mask_role, {},
                    nullptr, alpha_samples);
  auto* colour_rows = arena.New<UnpremultipliedRowOpener>(
      rows, alpha_rows, image->record.width, image->record.components, matte);
  if (reference) {
    colour_rows->SetIdentity(DrawnImageId{*reference, DrawnImageRole::kUnpremultiplied});
  }
  return DrawImage(ctx, render, state, *image, *colour_rows, mask, &mask_rows, stencil);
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

std::optional<PdfReference> XObjectReference(const ContentScope& scope, std::string_view name) {
  return ReferenceOf(LookupUnresolvedEntryIn(scope, "XObject", name));
}

}  // namespace scryva
