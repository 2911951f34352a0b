#include "raster/outline_emitter.h"

#include <utility>

#include "raster/packed_path.h"

namespace scryva {

void OutlineEmitter::Emit(PendingSegment& slot) {
  FixedPoint p0 = slot.p0;
  FixedPoint p1 = slot.p1;
  FixedPoint p2 = slot.p2;
  if (scale_ != kFixedOne) {
    p0 = ScaleVector(scale_, p0);
    p1 = ScaleVector(scale_, p1);
    p2 = ScaleVector(scale_, p2);
  }
  switch (slot.kind) {
    case 1:
      target_->MoveTo(p0.x, p0.y);
      break;
    case 2:
      target_->LineTo(p0.x, p0.y);
      break;
    case 3:
      target_->AppendCurve(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y);
      break;
    case 4:
      target_->ClosePath();
      break;
    default:
      break;
  }
  slot.kind = 0;
}

void OutlineEmitter::Flush() {
  Emit(*older_);
  std::swap(older_, newer_);
}

void OutlineEmitter::MoveTo(const FixedPoint& p) {
  Flush();
  *newer_ = {p, {}, {}, 1};
}

void OutlineEmitter::LineTo(const FixedPoint& p) {
  Flush();
  *newer_ = {p, {}, {}, 2};
}

void OutlineEmitter::CurveTo(const FixedPoint& c1, const FixedPoint& c2, const FixedPoint& end) {
  Flush();
  *newer_ = {c1, c2, end, 3};
}

void OutlineEmitter::Close() {
  Flush();
  newer_->kind = 4;
}

}  // namespace scryva
