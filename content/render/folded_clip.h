#pragma once
// The clip of one clip level: the clip path that opened it and the clip-only paths the
// look-ahead folded into it. Rectangles on the device axes meet in one rectangle; any other
// path is kept for a coverage mask, the masks of several paths multiplied into one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "content/replay/clip_path_lookahead.h"
#include "raster/packed_path.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"

namespace scryva {

class EngineContext;
class PaintSource;

class FoldedClip final : public ClipPathFolder {
 public:
  // Paths are taken to the device by `matrix`; `inverse` (may be null) serves coverage.
  FoldedClip(EngineContext& ctx, const FixedMatrix& matrix, const FixedMatrix* inverse);

  void FoldClipPath(bool visible, PathPointPosition first, PathPointPosition end,
                    int32_t clip_rule, bool reread) override;

  // Nothing can show under the clip: a path outside the current clip, or paths that do not
  // meet.
  bool ClipsEverything() const { return everything_; }
  // The device rectangle every rectangular path lies in; none without such a path.
  const std::optional<IntRect>& Rect() const { return rect_; }
  size_t PathCount() const { return paths_.Size(); }
  PackedPath::Iterator PathBegin(size_t index) const;
  PackedPath::Iterator PathEnd(size_t index) const;
  bool PathEvenOdd(size_t index) const { return paths_[index].even_odd; }
  const FixedMatrix& Matrix() const { return matrix_; }
  const FixedMatrix* Inverse() const { return inverse_ ? &*inverse_ : nullptr; }

  // The coverage of the kept paths over `rect`, multiplied into one mask on the current
  // task's transient arena; `bounds` becomes the part of `rect` where it can be above zero.
  // Two buffers over `rect` at most, however many paths.
  PaintSource* CreateMask(const IntRect& rect, IntRect& bounds) const;

 private:
  struct KeptPath {
    // Points in the list (or the caller's storage), or at `copy_offset` in `copies_`.
    PathPointPosition first;
    PathPointPosition end;
    bool copied = false;
    size_t copy_offset = 0;
    size_t copy_count = 0;
    bool even_odd = false;
  };
  bool SameAsLast(PathPointPosition first, PathPointPosition end, bool even_odd) const;
  // Whether the run holds the points of the last rectangle folded, which it would meet again.
  bool SameAsLastRect(PathPointPosition first, PathPointPosition end) const;
  void KeepLastRect(PathPointPosition first, PathPointPosition end);

  EngineContext& ctx_;
  FixedMatrix matrix_;
  std::optional<FixedMatrix> inverse_;
  bool everything_ = false;
  std::optional<IntRect> rect_;
  HeapVector<KeptPath> paths_;
  // Re-read paths are copied: the sink they came in is refilled by the next one.
  PackedPath copies_;
  // The points of the last rectangle folded (a move, three lines, perhaps a closing line
  // and a close); none past kKeptRectPoints.
  static constexpr size_t kKeptRectPoints = 8;
  std::array<PackedPathPoint, kKeptRectPoints> last_rect_{};
  size_t last_rect_count_ = 0;
};

}  // namespace scryva
