#include "content/paths/path_collector.h"

#include "pdf/io/input_stream.h"
#include "pdf/objects/operand_stack.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"

namespace scryva {
namespace {

constexpr size_t kOperandsPerBlock = 10;

}  // namespace

PathCollector::PathCollector(EngineContext& ctx, ProviderHandle provider)
    : ContentOperatorSink(ctx) {
  ResetStream(std::move(provider), 0);
}

uint64_t PathCollector::Position() const { return OwnedStream()->Position(); }

void PathCollector::ScanFrom(uint64_t position, PackedPath& target) {
  InputStream& stream = *OwnedStream();
  if (position > stream.Position()) stream.Advance(position - stream.Position());
  target_ = &target;
  Arena& arena = Context().CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  ChunkedSequence<PdfValue> values(arena, kOperandsPerBlock);
  OperandStack stack(values, arena);
  Scan(stack);
  target_ = nullptr;
}

void PathCollector::Append(Fixed x, Fixed y, PathPointKind kind) {
  const PackedPathPoint point = PackPathPoint(x, y, kind);
  target_->AppendPoint(point);
}

bool PathCollector::MoveTo(Fixed x, Fixed y) {
  Append(x, y, kPointMove);
  return true;
}

bool PathCollector::LineTo(Fixed x, Fixed y) {
  Append(x, y, kPointLine);
  return true;
}

bool PathCollector::CurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
  Append(x1, y1, kPointCurve);
  Append(x2, y2, kPointCurve);
  Append(x3, y3, kPointCurve);
  return true;
}

bool PathCollector::CurveToV(Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
  if (target_->Points().IsEmpty()) ThrowRuntimeError(Context(), kMalformed);
  const PackedPathPoint current = target_->Points().Back();
  Append(PackedPointX(current), PackedPointY(current), kPointCurve);
  Append(x2, y2, kPointCurve);
  Append(x3, y3, kPointCurve);
  return true;
}

bool PathCollector::CurveToY(Fixed x1, Fixed y1, Fixed x3, Fixed y3) {
  Append(x1, y1, kPointCurve);
  Append(x3, y3, kPointCurve);
  Append(x3, y3, kPointCurve);
  return true;
}

bool PathCollector::ClosePath() {
  Append(0, 0, kPointClose);
  return true;
}

bool PathCollector::AppendRectangle(Fixed x, Fixed y, Fixed width, Fixed height) {
  // As the recorder computes rectangle corners.
  const Fixed right = FixedAddSaturated(x, width);
  const Fixed top = FixedAddSaturated(y, height);
  MoveTo(x, y);
  LineTo(right, y);
  LineTo(right, top);
  LineTo(x, top);
  return ClosePath();
}

bool PathCollector::InlineImage(const PdfValue& /*dictionary*/, InputStream& /*stream*/) {
  ThrowRuntimeError(Context(), kUnsupported);
}

bool PathCollector::PaintPath(bool /*stroke*/, int32_t /*fill_rule*/) { return false; }

void PathRereader::RereadPath(EngineContext& ctx, uint64_t position, PackedPath& target) {
  if (collector_ == nullptr || position < collector_->Position()) {
    collector_ = MakeAccounted<PathCollector>(ctx, ctx, scope_->OpenContents());
    ++openings_;
  }
  collector_->ScanFrom(position, target);
}

}  // namespace scryva
