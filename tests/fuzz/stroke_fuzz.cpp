// Fuzzes stroking: any path, matrix, width (negative, zero, huge), miter limit, join and cap
// value, dash array (negative, zero, odd, long) and phase strokes or draws nothing with bounded
// work, never a crash or an access out of bounds. Run with a timeout: a slow input is a
// finding.
//
// Input: the matrix (six little-endian 32-bit words), width, miter limit, phase (three words),
// join, cap and dash count (three bytes), the dash lengths (a word each), then six raw bytes
// per packed path point.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "raster/stroke_driver.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

constexpr size_t kHeader = 24 + 12 + 3;
constexpr int32_t kSize = 48;

int32_t Word(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scryva;
  if (size < kHeader || size > 4096) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  const FixedMatrix m{Word(data), Word(data + 4), Word(data + 8),
                      Word(data + 12), Word(data + 16), Word(data + 20)};
  StrokeParams params(ctx);
  params.line_width = Word(data + 24);
  params.miter_limit = Word(data + 28);
  params.dash_phase = Word(data + 32);
  params.line_join = static_cast<int8_t>(data[36]);
  params.line_cap = static_cast<int8_t>(data[37]);
  const size_t dashes = std::min<size_t>(data[38], (size - kHeader) / 4);
  params.dash_count = static_cast<int32_t>(dashes);
  params.dash_lengths.Resize(dashes);
  for (size_t i = 0; i < dashes; ++i) params.dash_lengths[i] = Word(data + kHeader + 4 * i);
  const uint8_t* points = data + kHeader + 4 * dashes;
  const size_t bytes = size - kHeader - 4 * dashes;
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  PackedPath path(arena, 16);
  for (size_t i = 0; i + 6 <= bytes; i += 6) {
    PackedPathPoint p;
    std::memcpy(&p, points + i, 6);
    path.AppendPoint(p);
  }
  TryRun(ctx, [&] {
    const IntRect rect{0, 0, kSize, kSize};
    CoverageSource* source = CreateStrokeCoverage(ctx, MakePaintExtent(rect), path.begin(),
                                                  path.end(), params, m, nullptr);
    unsigned sum = 0;
    for (int32_t y = 0; y < kSize; ++y) {
      source->SetRow(y);
      for (int32_t x = 0; x < kSize;) {
        const int32_t end = source->Run(x, kSize);
        if (end <= x || end > kSize) __builtin_trap();
        if (source->run_kind == kRunValues) {
          for (int32_t c = x; c < end; ++c) sum += source->RowByte(c);
        }
        x = end;
      }
    }
    volatile unsigned keep = sum;
    static_cast<void>(keep);
  });
  return 0;
}
