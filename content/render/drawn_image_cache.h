#pragma once
// The samples of images drawn more than once in one render: a form placed many times, a
// pattern cell repeated, the same logo in several places. The image pipeline's output for one
// image at one drawn resolution is kept after its second decode, so every later draw at that
// resolution reads it instead of decoding the stream again.

#include <cstdint>
#include <functional>

#include "pdf/objects/pdf_value.h"
#include "raster/image_plan.h"
#include "raster/image_sampling.h"
#include "runtime/cache_map.h"
#include "runtime/counted_handle.h"
#include "runtime/key_order.h"
#include "runtime/typed_buffer.h"

namespace scryva {

class ColorSpace;
class EngineContext;

// What the same stream's rows are read as: an image, a soft mask, a stencil mask, an image's
// colour-key mask, or an image's colour turned back against its Matte. Each reads the stream
// into other samples.
enum class DrawnImageRole : int32_t {
  kImage = 0,
  kSoftMask = 1,
  kStencilMask = 2,
  kColorKey = 3,
  kUnpremultiplied = 4,
};

// An image stream reached through a reference, read in one role.
struct DrawnImageId {
  PdfReference reference;
  DrawnImageRole role = DrawnImageRole::kImage;
};

// The cache holds at most this many bytes of samples: when an admission would pass it, the
// cache starts afresh. The engine's memory accountant may purge it sooner.
inline constexpr uint64_t kDrawnImageCacheBytes = uint64_t{32} << 20;
// Samples larger than this are never kept.
inline constexpr uint64_t kDrawnImageEntryBytes = uint64_t{8} << 20;

// One draw's samples (or, after a first draw, only what identifies that draw).
class DrawnImageSamples final : public CountedObject {
 public:
  DrawnImageSamples(EngineContext& ctx, const ImageDrawPlan& plan, ColorSpace* source,
                    ColorSpace* destination, int32_t intent, const ImageSamples* kept);
  // The same pipeline run: the plan's reductions, the spaces and the intent.
  bool Matches(const ImageDrawPlan& plan, const ColorSpace* source,
               const ColorSpace* destination, int32_t intent) const;
  bool Kept() const { return kept_; }
  // The kept samples; valid while this object lives.
  ImageSamples View() const;

 private:
  int32_t width_;
  int32_t height_;
  int32_t decoder_factor_;
  int32_t level_;
  int32_t intent_;
  // Held so that the pointers compared stay those of live spaces.
  CountedHandle<ColorSpace> source_;
  CountedHandle<ColorSpace> destination_;
  bool kept_ = false;
  ImageSamples shape_;
  ByteBuffer bytes_;
};

// Lives for one render (a page or an appearance, with the pattern cells drawn inside it).
class DrawnImageCache {
 public:
  explicit DrawnImageCache(EngineContext& ctx) : map_(ctx) {}
  DrawnImageCache(const DrawnImageCache&) = delete;
  DrawnImageCache& operator=(const DrawnImageCache&) = delete;

  struct Counts {
    int64_t decoded = 0;  // pipeline runs
    int64_t reused = 0;   // draws served from kept samples
  };
  const Counts& Tally() const { return counts_; }

  // The samples of image `id` drawn by `plan` from `source` into `destination`: kept ones of
  // an earlier draw of the same, else those `decode` makes (on the transient arena), which
  // are kept when the same draw was seen before. `hold` keeps kept samples alive while they
  // are read. Errors of `decode` keep nothing.
  ImageSamples Samples(const DrawnImageId& id, const ImageDrawPlan& plan, ColorSpace* source,
                       ColorSpace* destination, int32_t intent,
                       const std::function<ImageSamples()>& decode,
                       CountedHandle<DrawnImageSamples>& hold);

 private:
  CacheMap<SixIntKey, DrawnImageSamples> map_;
  // Bytes admitted since the cache last started afresh (purged entries included).
  uint64_t admitted_ = 0;
  Counts counts_;
};

}  // namespace scryva
