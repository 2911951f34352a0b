#include "content/render/folded_clip.h"

#include <cstring>

#include "raster/coverage_mask.h"
#include "raster/coverage_source.h"
#include "raster/paint_source.h"
#include "raster/plane_records.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

namespace {

PathPointPosition Advanced(PathPointPosition at, size_t count) {
  at.Advance(static_cast<std::ptrdiff_t>(count));
  return at;
}

PlaneDescriptor MaskPlane(PaintSource& mask) {
  const PlaneCursor& c = *mask.entries[0].alpha;
  return {c.data, c.origin, c.steps};
}

}  // namespace

FoldedClip::FoldedClip(EngineContext& ctx, const FixedMatrix& matrix, const FixedMatrix* inverse)
    : ctx_(ctx), matrix_(matrix), paths_(ctx), copies_(ctx, 100) {
  if (inverse != nullptr) inverse_ = *inverse;
}

void FoldedClip::FoldClipPath(bool visible, PathPointPosition first, PathPointPosition end,
                              int32_t clip_rule, bool reread) {
  // Once nothing shows, no further clip changes that.
  if (everything_) return;
  // An invisible path (an empty one too: a text clip of spaces) lets nothing show.
  if (!visible || first == end) {
    everything_ = true;
    return;
  }
  // A run of the same rectangle meets the folded rectangle once.
  if (SameAsLastRect(first, end)) return;
  IntRect device;
  if (PathAsDeviceRect(matrix_, first, end, device)) {
    rect_ = rect_ ? IntersectRect(*rect_, device) : device;
    if (RectIsEmpty(*rect_)) everything_ = true;
    KeepLastRect(first, end);
    return;
  }
  const bool even_odd = clip_rule == 1;
  // The same path again (a page that repeats its clip) adds nothing.
  if (SameAsLast(first, end, even_odd)) return;
  KeptPath kept{first, end, reread, 0, 0, even_odd};
  if (reread) {
    kept.copy_offset = copies_.Count();
    for (PathPointPosition at = first; at != end; ++at) copies_.AppendPoint(*at);
    kept.copy_count = copies_.Count() - kept.copy_offset;
  }
  paths_.PushBack(kept);
}

PackedPath::Iterator FoldedClip::PathBegin(size_t index) const {
  const KeptPath& p = paths_[index];
  return p.copied ? Advanced(copies_.begin(), p.copy_offset) : p.first;
}

PackedPath::Iterator FoldedClip::PathEnd(size_t index) const {
  const KeptPath& p = paths_[index];
  return p.copied ? Advanced(copies_.begin(), p.copy_offset + p.copy_count) : p.end;
}

bool FoldedClip::SameAsLast(PathPointPosition first, PathPointPosition end,
                            bool even_odd) const {
  if (paths_.IsEmpty() || paths_.Back().even_odd != even_odd) return false;
  PathPointPosition a = PathBegin(paths_.Size() - 1);
  const PathPointPosition a_end = PathEnd(paths_.Size() - 1);
  for (; a != a_end && first != end; ++a, ++first) {
    if (std::memcmp(&*a, &*first, sizeof(PackedPathPoint)) != 0) return false;
  }
  return a == a_end && first == end;
}

bool FoldedClip::SameAsLastRect(PathPointPosition first, PathPointPosition end) const {
  size_t i = 0;
  for (; first != end; ++first, ++i) {
    if (i == last_rect_count_ ||
        std::memcmp(&*first, &last_rect_[i], sizeof(PackedPathPoint)) != 0) {
      return false;
    }
  }
  return i == last_rect_count_ && i > 0;
}

void FoldedClip::KeepLastRect(PathPointPosition first, PathPointPosition end) {
  last_rect_count_ = 0;
  for (; first != end; ++first) {
    if (last_rect_count_ == kKeptRectPoints) {
      last_rect_count_ = 0;
      return;
    }
    last_rect_[last_rect_count_++] = *first;
  }
}

PaintSource* FoldedClip::CreateMask(const IntRect& rect, IntRect& bounds) const {
  Arena& arena = ctx_.CurrentTask().TransientArena();
  const PaintExtent extent = MakePaintExtent(rect);
  const FixedMatrix* inverse = Inverse();
  bounds = rect;
  PaintSource* first = CreatePathCoverage(ctx_, extent, PathBegin(0), PathEnd(0), matrix_,
                                          inverse, PathEvenOdd(0));
  bounds = IntersectRect(bounds, first->bounds);
  PaintSource* mask = CreateCoverageMask(ctx_, extent, *first, nullptr);
  const PlaneDescriptor into = MaskPlane(*mask);
  for (size_t i = 1; i < paths_.Size() && !RectIsEmpty(bounds); ++i) {
    // Each product is made beside the mask and copied into it, so that the arena holds two
    // buffers whatever the number of paths.
    ArenaCheckpoint checkpoint(arena);
    PaintSource* coverage = CreatePathCoverage(ctx_, extent, PathBegin(i), PathEnd(i), matrix_,
                                               inverse, PathEvenOdd(i));
    bounds = IntersectRect(bounds, coverage->bounds);
    PaintSource* product = CreateCoverageMask(ctx_, extent, *coverage, mask);
    const PlaneDescriptor from = MaskPlane(*product);
    for (int32_t y = rect.y0; y < rect.y1; ++y) {
      std::memcpy(PlanePixelAddress(into, rect.x0, y), PlanePixelAddress(from, rect.x0, y),
                  static_cast<size_t>(rect.x1 - rect.x0));
    }
  }
  return mask;
}

}  // namespace scryva
