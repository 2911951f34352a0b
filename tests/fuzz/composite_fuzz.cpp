// Fuzzes compositing: random scenes of fills (any rectangle, colour, constant alpha and blend
// number, Normal outside 1 to 11) nested in groups (isolated or not, composed with any alpha
// and mode), drawn over the white page and written to a bitmap of any kind, stored or XORed.
// Nothing crashes, hangs or trips a sanitizer, and the bitmap is never left locked. Kind 5
// fills an axis-aligned rectangle, whose fast road must leave the painter's bytes exactly as
// the rasteriser's coverage through the plain stage chain does.
//
// Input: width and height bytes (1 to 64), the output kind byte, then 8-byte operations:
// kind (0 to 5 fill, 6 begin group, 7 end group), x0, y0, x1, y1 (signed, in pixels),
// red / green / blue of a fill or the isolated flag of a group, alpha, blend number.

#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/coverage_source.h"
#include "raster/device_output.h"
#include "raster/fill_stage.h"
#include "raster/group_painter.h"
#include "raster/memory_bitmap.h"
#include "raster/packed_path.h"
#include "runtime/arena.h"
#include "runtime/counted_handle.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

using namespace scryva;

// Three components and no conversions: every source here stays in this one space.
class FuzzRgbSpace final : public ColorSpace {
 public:
  explicit FuzzRgbSpace(EngineContext& ctx) : ColorSpace(ctx) { SetComponentCount(3); }
  bool Equals(const ColorSpace& other) const override { return &other == this; }
  ColorConverter* CreateSampleConverter(ColorSpace&, int32_t, int32_t, bool) override {
    return nullptr;
  }
  ColorConverter* CreateValueConverter(ColorSpace&, int32_t, int32_t, bool) override {
    return nullptr;
  }
};

Fixed ToFixed(double v) { return static_cast<Fixed>(v * 65536.0); }

struct OpenGroup {
  GroupPainter* painter;
  int32_t mode;
  Fixed alpha;
};

// The bytes of a painter's pixels over its extent, and back.
std::vector<uint8_t> PainterBytes(GroupPainter& painter) {
  std::vector<uint8_t> out;
  const IntRect& r = painter.Extent().rect;
  const PlaneDescriptor* plane = painter.Buffer().StoredColor();
  if (plane == nullptr) plane = painter.Buffer().StoredAlpha();
  if (plane == nullptr) return out;
  const int32_t bytes = painter.Layout().bytes_per_pixel * (r.x1 - r.x0);
  for (int32_t y = r.y0; y < r.y1; ++y) {
    const uint8_t* row = PlanePixelAddress(*plane, r.x0, y);
    out.insert(out.end(), row, row + bytes);
  }
  return out;
}

void SetPainterBytes(GroupPainter& painter, const std::vector<uint8_t>& bytes) {
  const IntRect& r = painter.Extent().rect;
  const PlaneDescriptor* plane = painter.Buffer().StoredColor();
  if (plane == nullptr) plane = painter.Buffer().StoredAlpha();
  if (plane == nullptr || bytes.empty()) return;
  const size_t row_bytes = static_cast<size_t>(painter.Layout().bytes_per_pixel) * (r.x1 - r.x0);
  for (int32_t y = r.y0; y < r.y1; ++y) {
    std::memcpy(PlanePixelAddress(*plane, r.x0, y),
                bytes.data() + static_cast<size_t>(y - r.y0) * row_bytes, row_bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 4096) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  const int32_t width = 1 + data[0] % 64;
  const int32_t height = 1 + data[1] % 64;
  const int32_t kind = data[2] % 7;
  MemoryBitmap bitmap(kind, width, height);
  CountedHandle<FuzzRgbSpace> space = MakeCounted<FuzzRgbSpace>(ctx, ctx);
  Arena& arena = ctx.CurrentTask().TransientArena();
  {
    ArenaCheckpoint checkpoint(arena);
    TryRun(ctx, [&] {
      const PaintExtent extent = MakePaintExtent({0, 0, width, height});
      GroupPainter* page = CreatePageGroupPainter(ctx, extent, *space);
      std::vector<OpenGroup> groups;
      for (size_t at = 3; at + 8 <= size; at += 8) {
        const uint8_t* op = data + at;
        const auto coordinate = [](uint8_t b) { return static_cast<int8_t>(b) / 2.0; };
        GroupPainter& current = groups.empty() ? *page : *groups.back().painter;
        const Fixed alpha = static_cast<Fixed>(op[6]) << 8;
        const int32_t mode = op[7] % 16;
        if (op[0] % 8 == 6 && groups.size() < 4) {
          const IntRect rect{static_cast<int8_t>(op[1]), static_cast<int8_t>(op[2]),
                             static_cast<int8_t>(op[3]), static_cast<int8_t>(op[4])};
          GroupPainter* group =
              CreateGroupPainter(ctx, current, MakePaintExtent(rect), (op[5] & 1) != 0, mode);
          groups.push_back({group, mode, alpha});
        } else if (op[0] % 8 == 7 && !groups.empty()) {
          const OpenGroup done = groups.back();
          groups.pop_back();
          GroupPainter& parent = groups.empty() ? *page : *groups.back().painter;
          ComposeGroupInto(ctx, *done.painter, parent, done.mode, done.alpha);
        } else if (op[0] % 8 < 6) {
          PackedPath path(arena, 8);
          const double x0 = coordinate(op[1]), y0 = coordinate(op[2]);
          const double x1 = coordinate(op[3]), y1 = coordinate(op[4]);
          path.AppendPoint(ToFixed(x0), ToFixed(y0), kPointMove);
          path.AppendPoint(ToFixed(x1), ToFixed(y0), kPointLine);
          path.AppendPoint(ToFixed(x1), ToFixed(y1), kPointLine);
          // Op 5 is a rectangle: its road must give the plain chain's bytes.
          const bool rectangle = op[0] % 8 == 5;
          path.AppendPoint(ToFixed(rectangle ? x0 : x0 + (x1 - x0) / 3), ToFixed(y1),
                           kPointLine);
          path.AppendPoint(0, 0, kPointClose);
          const uint8_t colour[3] = {op[5], static_cast<uint8_t>(op[5] * 7),
                                     static_cast<uint8_t>(op[6] ^ op[7])};
          std::vector<uint8_t> plain;
          if (rectangle) {
            const std::vector<uint8_t> before = PainterBytes(current);
            FillCoverageInto(ctx, current,
                             *CreatePathCoverage(ctx, current.Extent(), path.begin(),
                                                 path.end(), kIdentityMatrix, nullptr, false),
                             colour, alpha, mode);
            plain = PainterBytes(current);
            SetPainterBytes(current, before);
          }
          FillPathInto(ctx, current, path.begin(), path.end(), kIdentityMatrix,
                       (op[0] & 1) != 0, colour, alpha, mode);
          if (rectangle && PainterBytes(current) != plain) __builtin_trap();
        }
      }
      while (!groups.empty()) {
        const OpenGroup done = groups.back();
        groups.pop_back();
        GroupPainter& parent = groups.empty() ? *page : *groups.back().painter;
        ComposeGroupInto(ctx, *done.painter, parent, done.mode, done.alpha);
      }
      const RasterPoint position{static_cast<int8_t>(data[0]) / 16,
                                 static_cast<int8_t>(data[1]) / 16};
      DrawBufferToTarget(bitmap.Target(), ctx, position, extent, nullptr, {},
                         *page->ResultSource(extent), 0);
      DrawSourceToTarget(bitmap.Target(), ctx, {}, extent, nullptr, position,
                         *page->ResultSource(extent), 0);
    });
  }
  if (bitmap.LockCount() != 0) __builtin_trap();
  return 0;
}
