#include "raster/in_place_clip.h"

#include <algorithm>
#include <atomic>

#include "raster/byte_math.h"
#include "raster/clip_region.h"
#include "raster/coverage_mask.h"
#include "raster/group_painter.h"
#include "raster/paint_source.h"
#include "raster/pixel_layout.h"
#include "runtime/arena.h"

namespace scryva {

namespace {

// Mask bytes read at once: a band of the clip's rectangle, so that a page-sized clip never
// holds a page-sized mask.
constexpr int64_t kBandPixels = int64_t{1} << 20;

// 2 Mpixels: an 8 MB layer of 4-byte pixels.
std::atomic<int64_t> minimum_pixels{int64_t{1} << 21};

bool OneByte(const PlaneDescriptor* plane) {
  return plane != nullptr && plane->data != nullptr &&
         (plane->steps->channel_count == -1 || plane->steps->channel_count == 1);
}

bool PartialAlpha(int32_t alpha) { return alpha > 0 && alpha < 255; }

// The addresses of one row's alpha bytes and first colour components of a painter.
struct PainterRow {
  PainterRow(const PixelBuffer& buffer, int32_t x, int32_t y) {
    const PlaneDescriptor& alpha_plane = *buffer.StoredAlpha();
    const PlaneDescriptor& colour_plane = *buffer.StoredColor();
    alpha = PlanePixelAddress(alpha_plane, x, y) + alpha_plane.steps->first_offset;
    alpha_step = alpha_plane.steps->pixel_step;
    colour = PlanePixelAddress(colour_plane, x, y) + colour_plane.steps->first_offset;
    colour_step = colour_plane.steps->pixel_step;
    component_step = colour_plane.steps->component_step;
    components = std::max(colour_plane.steps->channel_count, 1);
  }

  uint8_t* alpha;
  int32_t alpha_step;
  uint8_t* colour;
  int32_t colour_step;
  int32_t component_step;
  int32_t components;
};

}  // namespace

int64_t InPlaceClipMinimumPixels() { return minimum_pixels.load(std::memory_order_relaxed); }

int64_t SetInPlaceClipMinimumPixels(int64_t pixels) {
  return minimum_pixels.exchange(pixels, std::memory_order_relaxed);
}

InPlaceClip::InPlaceClip(EngineContext& ctx) : ctx_(ctx), runs_(ctx), bytes_(ctx) {}

bool InPlaceClip::Suits(const GroupPainter& painter) {
  const PixelBuffer& buffer = painter.Buffer();
  return buffer.StoredShape() == nullptr && painter.ResultShape() == nullptr &&
         OneByte(buffer.StoredAlpha()) && buffer.StoredColor() != nullptr &&
         buffer.StoredColor()->data != nullptr && painter.ResultAlpha() != nullptr &&
         painter.ResultAlpha()->data == buffer.StoredAlpha()->data;
}

ClipRegion* InPlaceClip::Begin(Arena& arena, GroupPainter& painter, const IntRect& rect,
                               const ClipCoverageMaker& coverage_over) {
  painter_ = &painter;
  if (RectIsEmpty(rect)) return arena.New<ClipRegion>(ctx_, arena, IntRect{});
  const int32_t width = rect.x1 - rect.x0;
  const int32_t band_rows = static_cast<int32_t>(std::max<int64_t>(1, kBandPixels / width));
  HeapVector<int32_t> row_table(ctx_);
  HeapVector<int32_t> boundaries(ctx_);
  row_table.Reserve(static_cast<size_t>(int64_t{rect.y1} - rect.y0 + 1));
  const PixelBuffer& buffer = painter.Buffer();
  for (int32_t band_y0 = rect.y0; band_y0 < rect.y1;) {
    const int32_t band_y1 = static_cast<int32_t>(
        std::min<int64_t>(rect.y1, int64_t{band_y0} + band_rows));
    const PaintExtent band = MakePaintExtent(IntRect{rect.x0, band_y0, rect.x1, band_y1});
    ArenaCheckpoint checkpoint(arena);
    PaintSource* coverage = coverage_over(band);
    PaintSource* mask = CreateCoverageMask(ctx_, band, *coverage, nullptr);
    const PlaneCursor& mask_plane = *mask->entries[0].shape;
    const PlaneDescriptor mask_bytes{mask_plane.data, mask_plane.origin, mask_plane.steps};
    for (int32_t y = band_y0; y < band_y1; ++y) {
      row_table.PushBack(static_cast<int32_t>(boundaries.Size()));
      const uint8_t* m = PlanePixelAddress(mask_bytes, rect.x0, y) + mask_plane.steps->first_offset;
      const int32_t mask_step = mask_plane.steps->pixel_step;
      PainterRow row(buffer, rect.x0, y);
      bool inside = false;
      bool keeping = false;
      for (int32_t x = rect.x0; x < rect.x1; ++x, m += mask_step) {
        const int32_t coverage_byte = *m;
        if ((coverage_byte > 0) != inside) {
          boundaries.PushBack(x);
          inside = !inside;
        }
        uint8_t* alpha = row.alpha + int64_t{x - rect.x0} * row.alpha_step;
        const bool keep = coverage_byte > 0 && (coverage_byte < 255 || PartialAlpha(*alpha));
        if (!keep) {
          keeping = false;
          continue;
        }
        if (!keeping) runs_.PushBack(KeptRun{y, x, x, bytes_.Size()});
        keeping = true;
        ++runs_.Back().x1;
        bytes_.PushBack(static_cast<uint8_t>(coverage_byte));
        bytes_.PushBack(*alpha);
        const uint8_t* colour = row.colour + int64_t{x - rect.x0} * row.colour_step;
        for (int32_t k = 0; k < row.components; ++k) {
          bytes_.PushBack(colour[k * row.component_step]);
        }
        // The content's alpha then builds up from zero, as in a layer of its own.
        if (PartialAlpha(*alpha)) *alpha = 0;
      }
      if (inside) boundaries.PushBack(rect.x1);
    }
    band_y0 = band_y1;
  }
  row_table.PushBack(static_cast<int32_t>(boundaries.Size()));
  ClipRegion* region = arena.New<ClipRegion>(arena, rect);
  region->RowTable().Reserve(row_table.Size());
  for (const int32_t index : row_table) region->RowTable().PushBack(index);
  region->Runs().Reserve(boundaries.Size());
  for (const int32_t boundary : boundaries) region->Runs().PushBack(boundary);
  return region;
}

void InPlaceClip::Finish() {
  if (painter_ == nullptr) return;
  const PixelBuffer& buffer = painter_->Buffer();
  painter_ = nullptr;
  for (const KeptRun& run : runs_) {
    PainterRow row(buffer, run.x0, run.y);
    const uint8_t* kept = bytes_.Data() + run.offset;
    for (int32_t x = run.x0; x < run.x1; ++x, kept += 2 + row.components) {
      uint8_t* alpha = row.alpha + int64_t{x - run.x0} * row.alpha_step;
      uint8_t* colour = row.colour + int64_t{x - run.x0} * row.colour_step;
      const int32_t m = kept[0];
      const int32_t before = kept[1];
      // Where the alpha before was 0 or 255 the content built on it exactly; elsewhere it
      // built from zero, and the layer's union with what lay under is taken now.
      const int32_t composed = PartialAlpha(before) ? Union255(before, *alpha) : *alpha;
      if (m == 255) {
        *alpha = static_cast<uint8_t>(composed);
        continue;
      }
      *alpha = static_cast<uint8_t>(Lerp255(before, composed, m));
      for (int32_t k = 0; k < row.components; ++k) {
        uint8_t& c = colour[k * row.component_step];
        c = static_cast<uint8_t>(Lerp255(kept[2 + k], c, m));
      }
    }
  }
  runs_ = HeapVector<KeptRun>(ctx_);
  bytes_ = HeapVector<uint8_t>(ctx_);
}

}  // namespace scryva
