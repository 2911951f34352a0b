// Fuzzes cutting dashes out of subpaths of curves and lines: any points, matrix, width, cap,
// dash array and phase finish with bounded work, and every dash is a connected run of pieces
// of the subpath, lying within the box of the subpath's points. Run with a timeout: a slow
// input is a finding.
//
// Input: the matrix (six little-endian 32-bit words), width and phase (two words), cap, dash
// count and closed flag (three bytes), the dash lengths (a word each), the start point (two
// words), then per segment a kind byte (odd: curve) and three points (c1, c2, end; a line
// uses the end only).

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "raster/dash_splitter.h"
#include "raster/outline_emitter.h"
#include "raster/packed_path.h"
#include "raster/stroke_metrics.h"
#include "raster/stroke_segments.h"
#include "raster/subpath_handler.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

using namespace scryva;

constexpr size_t kHeader = 24 + 8 + 3;
constexpr size_t kSegmentBytes = 1 + 24;
constexpr int32_t kSize = 48;

int32_t Word(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

FixedPoint PointAt(const uint8_t* p) { return {Word(p), Word(p + 4)}; }

// Traps on a dash that is not a connected run of pieces inside the subpath's box (a piece of a
// line or curve lies in the hull of its points; rounding may move a point by one raw unit).
class DashChecker final : public SubpathHandler {
 public:
  explicit DashChecker(const FixedRect& box) : box_(box) {}

  void HandleSubpath(SegmentList& list, OutlineEmitter&) override {
    if (list.IsEmpty()) __builtin_trap();
    const StrokeSegment* previous = nullptr;
    for (const StrokeSegment& s : list.Segments()) {
      if (previous != nullptr && !(previous->p1 == s.p0)) __builtin_trap();
      Inside(s.p0);
      Inside(s.p1);
      if (s.curve) {
        Inside(s.c1);
        Inside(s.c2);
      }
      previous = &s;
    }
  }

 private:
  void Inside(const FixedPoint& p) const {
    if (int64_t{p.x} < int64_t{box_.x0} - 1 || int64_t{p.x} > int64_t{box_.x1} + 1 ||
        int64_t{p.y} < int64_t{box_.y0} - 1 || int64_t{p.y} > int64_t{box_.y1} + 1) {
      __builtin_trap();
    }
  }

  FixedRect box_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader || size > 4096) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  const FixedMatrix m{Word(data), Word(data + 4), Word(data + 8),
                      Word(data + 12), Word(data + 16), Word(data + 20)};
  StrokeParams params(ctx);
  params.line_width = Word(data + 24);
  params.dash_phase = Word(data + 28);
  params.line_cap = static_cast<int8_t>(data[32]);
  const bool closed = data[34] & 1;
  const size_t dashes = std::min<size_t>(data[33], (size - kHeader) / 4);
  params.dash_count = static_cast<int32_t>(dashes);
  params.dash_lengths.Resize(dashes);
  for (size_t i = 0; i < dashes; ++i) params.dash_lengths[i] = Word(data + kHeader + 4 * i);
  const uint8_t* rest = data + kHeader + 4 * dashes;
  size_t bytes = size - kHeader - 4 * dashes;
  if (bytes < 8) return 0;
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  TryRun(ctx, [&] {
    // As the stroke driver does: a matrix that flattens the plane draws nothing.
    if (!InvertMatrix(m)) return;
    const StrokeMetrics metrics(ctx, params, IntRect{0, 0, kSize, kSize}, m);
    if (!metrics.Dashed()) return;
    SegmentList list(arena, metrics);
    // Points as the stroke driver reads a path: in units of the stroke's scale.
    const auto read = [&](const uint8_t* p) {
      const FixedPoint q = PointAt(p);
      return FixedPoint{FixedDiv(q.x, metrics.scale), FixedDiv(q.y, metrics.scale)};
    };
    const FixedPoint start = read(rest);
    FixedPoint current = start;
    FixedRect box{current.x, current.y, current.x, current.y};
    const auto grow = [&](const FixedPoint& p) {
      box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x),
             std::max(box.y1, p.y)};
    };
    rest += 8;
    bytes -= 8;
    for (; bytes >= kSegmentBytes; rest += kSegmentBytes, bytes -= kSegmentBytes) {
      StrokeSegment s;
      s.p0 = current;
      s.curve = rest[0] & 1;
      s.from_curve = s.curve;
      s.vertex_flags = kVertexAtStart | kVertexAtEnd;
      s.c1 = read(rest + 1);
      s.c2 = read(rest + 9);
      s.p1 = read(rest + 17);
      if (!s.curve) s.c1 = s.c2 = FixedPoint{};
      grow(s.p1);
      if (s.curve) {
        grow(s.c1);
        grow(s.c2);
      }
      list.Append(s);
      current = s.p1;
    }
    if (list.IsEmpty()) return;
    if (closed) {
      // A closed subpath ends where it starts, as the segment list's own Close makes it.
      if (!(current == start)) list.Append({current, start, kVertexAtStart | kVertexAtEnd});
      list.MarkClosed();
    }
    DashChecker checker(box);
    DashSplitter splitter(ctx, arena, metrics, checker);
    PackedPath out(arena, 10);
    OutlineEmitter emitter(out, metrics.scale);
    splitter.HandleSubpath(list, emitter);
  });
  return 0;
}
