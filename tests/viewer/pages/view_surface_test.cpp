#include "viewer/pages/view_surface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "runtime/accounted_memory.h"
#include "runtime/try_frame.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_task.h"
#include "tests/viewer/support/viewer_fixture.h"

namespace scryva::testing {
namespace {

class ViewSurfaceTest : public ViewerFixture {
 protected:
  // Each byte of the surface a value of its place, so that every moved pixel is seen.
  static void FillPattern(OffscreenBitmap& bitmap) {
    const BitmapPixels& p = *bitmap.Pixels();
    const int32_t bytes = p.format <= 2 ? 2 : p.format == 3 ? 3 : 4;
    for (int32_t y = 0; y < p.height; ++y) {
      for (int32_t x = 0; x < p.width * bytes; ++x) {
        p.rows[y * p.stride + x] = static_cast<uint8_t>(x * 7 + y * 13 + 1);
      }
    }
  }
  static std::vector<uint8_t> Bytes(const OffscreenBitmap& bitmap) {
    const BitmapPixels& p = *bitmap.Pixels();
    return {p.rows, p.rows + static_cast<ptrdiff_t>(p.stride) * p.height};
  }
  // What a scroll leaves: each pixel takes the one (dx, dy) before it, when there is one.
  static std::vector<uint8_t> Scrolled(const std::vector<uint8_t>& before,
                                       const BitmapPixels& p, int32_t dx, int32_t dy) {
    const int32_t bytes = p.format <= 2 ? 2 : p.format == 3 ? 3 : 4;
    std::vector<uint8_t> after = before;
    for (int32_t y = 0; y < p.height; ++y) {
      for (int32_t x = 0; x < p.width; ++x) {
        const int32_t sx = x - dx;
        const int32_t sy = y - dy;
        if (sx < 0 || sy < 0 || sx >= p.width || sy >= p.height) continue;
        for (int32_t k = 0; k < bytes; ++k) {
          after[y * p.stride + x * bytes + k] = before[sy * p.stride + sx * bytes + k];
        }
      }
    }
    return after;
  }
};

TEST_F(ViewSurfaceTest, ScrollMovesRowsInMemoryInEveryFormat) {
  const struct {
    int32_t dx;
    int32_t dy;
  } deltas[] = {{0, 10}, {-10, 0}, {100, 0}, {0, -100}, {7, -3}, {-99, 99}};
  for (int32_t format : {1, 3, 4}) {
    host_.bitmap_format = format;
    Create();
    RunInEngine(Engine(), [&] {
      ViewSurface surface(Engine(), host_, 100, 100);
      for (const auto& d : deltas) {
        SCOPED_TRACE(::testing::Message() << "format " << format << " by " << d.dx << "," << d.dy);
        FillPattern(surface.Bitmap());
        const std::vector<uint8_t> before = Bytes(surface.Bitmap());
        host_.log.clear();
        ScrollSurface(surface, d.dx, d.dy);
        EXPECT_EQ(Bytes(surface.Bitmap()),
                  Scrolled(before, *surface.Bitmap().Pixels(), d.dx, d.dy));
        // Pixels moved under the lock, never through the host.
        EXPECT_TRUE(host_.LogLines("Bitmap.Scroll").empty());
        EXPECT_EQ(static_cast<ScriptedBitmap&>(surface.Bitmap()).LockCount(), 0);
      }
      // By the whole size or more nothing moves.
      const std::vector<uint8_t> before = Bytes(surface.Bitmap());
      for (const auto& d : {std::pair{100, 0}, std::pair{0, -100}, std::pair{INT32_MIN, 0},
                            std::pair{0, INT32_MAX}}) {
        ScrollSurface(surface, d.first, d.second);
      }
      EXPECT_EQ(Bytes(surface.Bitmap()), before);
    });
    Destroy();
  }
}

TEST_F(ViewSurfaceTest, AHostThatScrollsDoesIt) {
  host_.can_scroll = true;
  Create();
  RunInEngine(Engine(), [&] {
    ViewSurface surface(Engine(), host_, 100, 100);
    FillPattern(surface.Bitmap());
    const std::vector<uint8_t> before = Bytes(surface.Bitmap());
    ScrollSurface(surface, 0, 10);
    EXPECT_EQ(host_.LogLines("Bitmap.Scroll"), std::vector<std::string>{"Bitmap.Scroll 0,10"});
    EXPECT_EQ(Bytes(surface.Bitmap()), Scrolled(before, *surface.Bitmap().Pixels(), 0, 10));
  });
}

TEST_F(ViewSurfaceTest, NoBitmapNoSurface) {
  Create();
  host_.log.clear();
  EXPECT_RUNTIME_ERROR(Engine(), ViewSurface(Engine(), host_, 0, 10), 0);
  EXPECT_RUNTIME_ERROR(Engine(), ViewSurface(Engine(), host_, 10, -1), 0);
  // The host is not asked for an empty bitmap.
  EXPECT_TRUE(host_.LogLines("CreateOffscreenBitmap").empty());
  host_.factories_fail = true;
  EXPECT_RUNTIME_ERROR(Engine(), ViewSurface(Engine(), host_, 10, 10), 0);
  host_.factories_fail = false;
  EXPECT_EQ(host_.LiveBitmaps(), 0);
}

TEST_F(ViewSurfaceTest, SurfacesMadeOnAWorkerGoBackToTheHost) {
  Create();
  OwnedSlot<ViewSurface> owner;
  bool done = false;
  std::optional<ErrorRecord> error;
  TaskHandle task = StartFunctionTask(Engine(), [&](EngineContext& ctx) {
    CreateViewSurfaceFor(ctx, host_, owner, 40, 30);
    ViewSurface* first = owner.Get();
    // One that cannot be made leaves the owner's surface in place.
    host_.factories_fail = true;
    error = TryRun(ctx, [&] { CreateViewSurfaceFor(ctx, host_, owner, 50, 50); });
    host_.factories_fail = false;
    EXPECT_EQ(owner.Get(), first);
    CreateViewSurfaceFor(ctx, host_, owner, 20, 10);
    done = true;
  });
  host_.FireTimersUntil([&] { return done; });
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->IsRuntime(0));
  ASSERT_NE(owner.Get(), nullptr);
  EXPECT_EQ(owner.Get()->Width(), 20);
  EXPECT_EQ(host_.LiveBitmaps(), 1);
  owner.Reset();
  EXPECT_EQ(host_.LiveBitmaps(), 0);
}

TEST_F(ViewSurfaceTest, CopyAreaStretches) {
  Create();
  RunInEngine(Engine(), [&] {
    ViewSurface source(Engine(), host_, 4, 4);
    ViewSurface destination(Engine(), host_, 8, 8);
    source.Bitmap().FillRect({0, 0, 2, 2}, {255, 0, 0});
    CopySurfaceArea(destination, source, {0, 0, 4, 4}, {0, 0, 8, 8});
    auto& memory = static_cast<ScriptedBitmap&>(destination.Bitmap()).Memory();
    EXPECT_EQ(memory.ColorAt(3, 3).red, 255);
    EXPECT_EQ(memory.ColorAt(4, 4).red, 0);
    EXPECT_EQ(host_.LogLines("Bitmap.StretchFrom"),
              std::vector<std::string>{"Bitmap.StretchFrom 0,0,4,4 0,0,8,8"});
  });
}

// Pictures of the in-memory scroll, to look at: a grid of coloured bands moved down by 10 and
// left by 10; the strips that came into view keep their old pixels.
TEST_F(ViewSurfaceTest, ScrolledSurfacePictures) {
  std::filesystem::create_directories(ScreenPath(""));
  for (int32_t format : {1, 3, 4}) {
    host_.bitmap_format = format;
    Create();
    RunInEngine(Engine(), [&] {
      for (const auto& [dx, dy] : {std::pair{0, 10}, std::pair{-10, 0}}) {
        ViewSurface surface(Engine(), host_, 100, 100);
        OffscreenBitmap& b = surface.Bitmap();
        b.FillRect({0, 0, 100, 100}, {255, 255, 255});
        for (int32_t i = 0; i < 5; ++i) {
          b.FillRect({0, i * 20, 100, i * 20 + 10},
                     {static_cast<uint8_t>(50 * i), 80, static_cast<uint8_t>(250 - 50 * i)});
          b.FillRect({i * 20, 0, i * 20 + 4, 100}, {0, 0, 0});
        }
        ScrollSurface(surface, dx, dy);
        const std::string name = "view_surface_f" + std::to_string(format) + "_" +
                                 std::to_string(dx) + "_" + std::to_string(dy) + ".png";
        EXPECT_TRUE(ScriptedHost::WritePng(static_cast<ScriptedBitmap&>(b).Memory(),
                                           ScreenPath(name)));
      }
    });
    Destroy();
  }
}

}  // namespace
}  // namespace scryva::testing
