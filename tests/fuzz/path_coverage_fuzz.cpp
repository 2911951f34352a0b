// Fuzzes coverage of paths and glyph outlines: any points, kinds, matrix and extent give
// coverage or an empty source, never a crash, a hang or an access out of bounds; and the
// fast row walk gives every byte the plain walk gives, read by runs and by whole rows. Glyph
// outlines also go through the area rasteriser, whose bounds stay inside the extent and whose
// fast row kernel gives every byte its plain twin gives.
//
// Input: a flag byte (bit 0 even-odd, bit 1 glyph outline, bit 2 hairline), the matrix
// (six little-endian 32-bit words), the extent (four words), the window offset (two 16-bit
// words), then points: six raw bytes each for packed paths, eight for glyph outlines.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/area_coverage.h"
#include "raster/coverage_source.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

constexpr size_t kHeader = 1 + 24 + 16 + 4;
constexpr int32_t kWindow = 48;
// The largest area rasteriser bounds whose bytes are drawn (twice).
constexpr int64_t kMaxAreaPixels = int64_t{1} << 18;

int32_t Word(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

int16_t Half(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return static_cast<int16_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scryva;
  if (size < kHeader || size > 8192) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  const uint8_t flags = data[0];
  const FixedMatrix m{Word(data + 1),  Word(data + 5),  Word(data + 9),
                      Word(data + 13), Word(data + 17), Word(data + 21)};
  const IntRect rect{Word(data + 25), Word(data + 29), Word(data + 33), Word(data + 37)};
  const int32_t dx = Half(data + 41);
  const int32_t dy = Half(data + 43);
  const uint8_t* points = data + kHeader;
  const size_t bytes = size - kHeader;
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  std::vector<WidePathPoint> wide;
  PackedPath packed(arena, 16);
  TryRun(ctx, [&] {
    if ((flags & 2) != 0) {
      wide.resize(bytes / 8);
      if (!wide.empty()) std::memcpy(wide.data(), points, wide.size() * 8);
    } else {
      for (size_t i = 0; i + 6 <= bytes; i += 6) {
        PackedPathPoint p;
        std::memcpy(&p, points + i, 6);
        packed.AppendPoint(p);
      }
    }
    const PaintExtent extent = MakePaintExtent(rect);
    const auto make = [&]() -> CoverageSource* {
      if ((flags & 2) != 0) {
        return CreateGlyphCoverage(ctx, extent, wide, m, nullptr, (flags & 1) != 0);
      }
      if ((flags & 4) != 0) {
        return CreateHairlineCoverage(ctx, extent, packed.begin(), packed.end(), m, nullptr);
      }
      return CreatePathCoverage(ctx, extent, packed.begin(), packed.end(), m, nullptr,
                                (flags & 1) != 0);
    };
    if ((flags & 2) != 0) {
      const AreaCoverage area(ctx, rect, wide, m, (flags & 1) != 0);
      const IntRect b = area.Bounds();
      if (!RectIsEmpty(b)) {
        if (b.x0 < rect.x0 || b.y0 < rect.y0 || b.x1 > rect.x1 || b.y1 > rect.y1) {
          __builtin_trap();
        }
        const int64_t w = int64_t{b.x1} - b.x0;
        const int64_t h = int64_t{b.y1} - b.y0;
        if (w * h <= kMaxAreaPixels) {
          std::vector<uint8_t> fast(static_cast<size_t>(w * h));
          std::vector<uint8_t> plain(fast.size());
          area.WriteBytes(fast.data(), static_cast<size_t>(w), false);
          area.WriteBytes(plain.data(), static_cast<size_t>(w), true);
          if (fast != plain) __builtin_trap();
        }
      }
    }
    CoverageSource* source = make();
    if (RectIsEmpty(rect)) return;
    CoverageSource* plain = make();
    plain->UsePlainRows();
    CoverageSource* rows = make();
    // A window of the extent, rows in order, columns by runs and by single pixels.
    const int64_t x0 = std::max<int64_t>(rect.x0, std::min<int64_t>(rect.x1, int64_t{rect.x0} + dx));
    const int64_t y0 = std::max<int64_t>(rect.y0, std::min<int64_t>(rect.y1, int64_t{rect.y0} + dy));
    const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(rect.x1, x0 + kWindow));
    const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(rect.y1, y0 + kWindow));
    uint8_t by_runs[2][kWindow];
    uint8_t by_row[kWindow];
    for (int32_t y = static_cast<int32_t>(y0); y < y1; ++y) {
      int n = 0;
      for (CoverageSource* s : {source, plain}) {
        s->SetRow(y);
        for (int32_t x = static_cast<int32_t>(x0); x < x1;) {
          const int32_t end = s->Run(x, (y & 1) != 0 ? x + 1 : x1);
          if (end <= x || end > x1) __builtin_trap();
          for (int32_t c = x; c < end; ++c) {
            by_runs[n][c - x0] = s->run_kind == kRunEmpty  ? 0
                                 : s->run_kind == kRunFull ? 255
                                                           : s->RowByte(c);
          }
          x = end;
        }
        ++n;
      }
      const size_t width = static_cast<size_t>(x1 - x0);
      rows->ReadRow(y, static_cast<int32_t>(x0), x1, by_row);
      if (std::memcmp(by_runs[0], by_runs[1], width) != 0) __builtin_trap();
      if (std::memcmp(by_row, by_runs[1], width) != 0) __builtin_trap();
    }
  });
  return 0;
}
