#include "content/render/drawn_image_cache.h"

#include <bit>
#include <cstring>

#include "raster/color_space.h"
#include "runtime/engine_context.h"

namespace scryva {

DrawnImageSamples::DrawnImageSamples(EngineContext& ctx, const ImageDrawPlan& plan,
                                     ColorSpace* source, ColorSpace* destination,
                                     int32_t intent, const ImageSamples* kept)
    : width_(plan.width),
      height_(plan.height),
      decoder_factor_(plan.decoder_factor),
      level_(plan.level),
      intent_(intent),
      source_(ctx, source),
      destination_(ctx, destination),
      kept_(kept != nullptr),
      bytes_(ctx, kept != nullptr ? kept->data.size() : 0) {
  if (kept == nullptr) return;
  shape_ = *kept;
  if (!kept->data.empty()) std::memcpy(bytes_.Data(), kept->data.data(), kept->data.size());
  shape_.data = std::span<const uint8_t>(bytes_.Data(), bytes_.Size());
}

bool DrawnImageSamples::Matches(const ImageDrawPlan& plan, const ColorSpace* source,
                                const ColorSpace* destination, int32_t intent) const {
  return plan.width == width_ && plan.height == height_ &&
         plan.decoder_factor == decoder_factor_ && plan.level == level_ && intent == intent_ &&
         source == source_.Get() && destination == destination_.Get();
}

ImageSamples DrawnImageSamples::View() const { return shape_; }

ImageSamples DrawnImageCache::Samples(const DrawnImageId& id, const ImageDrawPlan& plan,
                                      ColorSpace* source, ColorSpace* destination,
                                      int32_t intent,
                                      const std::function<ImageSamples()>& decode,
                                      CountedHandle<DrawnImageSamples>& hold) {
  // The object, its role and the reductions (level 0 to 5, decoder factor 1 to 8 as its
  // shift) in the second word: the same image drawn at two resolutions keeps both.
  const IntRect& s = plan.source;
  const int32_t shift = std::countr_zero(static_cast<uint32_t>(plan.decoder_factor)) & 3;
  const int32_t variant =
      ((id.reference.generation & 0xFFFF) * 8 + static_cast<int32_t>(id.role)) * 32 +
      (plan.level & 7) * 4 + shift;
  const SixIntKey key{{id.reference.number, variant, s.x0, s.y0, s.x1, s.y1}};
  CountedHandle<DrawnImageSamples> found = map_.FindAndTouch(key);
  const bool seen = found && found->Matches(plan, source, destination, intent);
  if (seen && found->Kept()) {
    ++counts_.reused;
    hold = std::move(found);
    return hold->View();
  }
  const ImageSamples made = decode();
  ++counts_.decoded;
  // A first draw is only remembered; the second keeps its samples for the ones after it.
  const bool keep = seen && made.data.size() <= kDrawnImageEntryBytes;
  EngineContext& ctx = map_.Context();
  CountedHandle<DrawnImageSamples> entry = MakeCounted<DrawnImageSamples>(
      ctx, ctx, plan, source, destination, intent, keep ? &made : nullptr);
  const uint64_t cost = sizeof(DrawnImageSamples) + (keep ? made.data.size() : 0);
  if (admitted_ + cost > kDrawnImageCacheBytes) {
    map_.Clear();
    admitted_ = 0;
  }
  map_.Insert(key, entry, cost);
  admitted_ += cost;
  return made;
}

}  // namespace scryva
