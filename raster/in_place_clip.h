#pragma once
// A soft-edged clip drawn straight into the painter under it instead of into a layer of its
// own. A clip layer starts as the painter's colour with nothing painted, takes the clip's
// content, and is composed back through the clip's mask: where the mask is full that gives
// the content's colour and the union of the two alphas, where it is partial the painter's
// pixel moved towards that by the mask, and where it is empty the painter's pixel. Content
// that reads no backdrop (no blend mode, no knockout) paints the same colour bytes into the
// painter, and the same alpha bytes wherever the painter's alpha is 0 or 255 (a union with
// either is exact). So the clip keeps only the pixels where the mask is partial or the
// painter's alpha is, clears that alpha while the content draws, and makes each kept pixel
// what the composition would have made of it when the content ends: memory in proportion to
// the clip's edge instead of a layer and a mask over its whole box.

#include <cstdint>
#include <functional>

#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"
#include "raster/paint_extent.h"

namespace scryva {

class Arena;
class ClipRegion;
class EngineContext;
class GroupPainter;
class PaintSource;

// Clips over fewer pixels than this take a layer all the same: a small layer costs little
// memory, and copying the painter into it is quicker than reading the mask over the whole box
// and looking at every pixel's alpha, which a page of many small clips would pay per clip.
int64_t InPlaceClipMinimumPixels();
// Sets that size (tests draw small pages the in-place way with 0); returns the one it replaces.
int64_t SetInPlaceClipMinimumPixels(int64_t pixels);

// Makes the clip's coverage over an extent (a band of the clip's rectangle).
using ClipCoverageMaker = std::function<PaintSource*(const PaintExtent& extent)>;

class InPlaceClip {
 public:
  explicit InPlaceClip(EngineContext& ctx);
  InPlaceClip(const InPlaceClip&) = delete;
  InPlaceClip& operator=(const InPlaceClip&) = delete;

  // Whether the painter's pixels are ones this handles: no shape plane, one alpha byte, and
  // colour.
  static bool Suits(const GroupPainter& painter);

  // Reads the clip's mask over `rect` (inside the painter's extent) a band at a time, keeps
  // the painter's pixels as said above, and returns the region where the mask is above zero,
  // bounded by `rect`, on `arena` (the caller intersects it with the clip it draws under).
  // Content must then be drawn inside that region only.
  ClipRegion* Begin(Arena& arena, GroupPainter& painter, const IntRect& rect,
                    const ClipCoverageMaker& coverage_over);
  // Makes every kept pixel what the clip's layer composed through the mask would have made
  // of it. Once only; nothing when Begin was not called.
  void Finish();

 private:
  // A run of kept pixels of one row; their bytes start at `offset`: per pixel the mask, the
  // alpha before, then the colour components before.
  struct KeptRun {
    int32_t y;
    int32_t x0;
    int32_t x1;
    size_t offset;
  };

  EngineContext& ctx_;
  GroupPainter* painter_ = nullptr;
  HeapVector<KeptRun> runs_;
  HeapVector<uint8_t> bytes_;
};

}  // namespace scryva
