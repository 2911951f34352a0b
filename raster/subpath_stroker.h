#pragma once
// The outline of one subpath: each segment offset by the half width on one side going forward
// and on the other coming back, the pieces joined by the line-join style at the path's corners
// (round between the chords or pieces of a curve), capped at the ends of an open subpath; a closed one
// gives two loops joined at its start. The outline is filled with the nonzero rule.

#include <cstdint>

#include "runtime/fixed_point.h"
#include "raster/offset_pen.h"
#include "raster/stroke_metrics.h"
#include "raster/subpath_handler.h"

namespace scryva {

class EngineContext;
class OutlineEmitter;
class SegmentList;
struct StrokeSegment;

class SubpathStroker final : public SubpathHandler {
 public:
  SubpathStroker(EngineContext& ctx, const StrokeMetrics& metrics);

  void HandleSubpath(SegmentList& list, OutlineEmitter& emitter) override;

  // A full circle of radius h (round caps only), closed.
  void RoundDot(const FixedPoint& centre, OutlineEmitter& emitter) const;

 private:
  enum class Start { kNone, kMove, kLine };

  void Reset();
  // False when no piece could be offset (every segment degenerate or too short).
  bool Pass(const SegmentList& list, OutlineEmitter& emitter, bool forward, Start start,
            bool closing);
  void Join(OutlineEmitter& emitter, const OffsetPiece& piece, bool with_following);
  // True when it moved the pending line's end instead of joining.
  bool InnerJoin(OutlineEmitter& emitter, const OffsetPiece& piece, bool with_following,
                 const FixedPoint& vertex);
  void MiterJoin(OutlineEmitter& emitter, const FixedPoint& vertex, const FixedPoint& offset,
                 bool with_following);
  // The piece itself after its join; a curve whose offset folds back (it bends tighter than
  // the half width) goes round the fold so that the nonzero fill covers it.
  void EmitPiece(OutlineEmitter& emitter, const OffsetPiece& piece);
  void SmoothJoin(OutlineEmitter& emitter, const FixedPoint& vertex, const FixedPoint& offset);
  void EndCap(OutlineEmitter& emitter);
  void SingleLineOutline(const StrokeSegment& segment, OutlineEmitter& emitter) const;

  EngineContext& ctx_;
  const StrokeMetrics& metrics_;
  int64_t smooth_join_threshold_;
  int64_t inner_turn_threshold_;
  bool open_ = true;
  int32_t pieces_ = 0;
  FixedPoint last_offset_;
  FixedPoint last_centre_;
  bool end_vertex_ = false;
  bool pending_ = false;
};

}  // namespace scryva
