// The document highlight's change protocol and the outline painted by exclusive or.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/selection/document_highlight.h"
#include "document/selection/highlight_outline.h"
#include "raster/memory_bitmap.h"
#include "runtime/span_region.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

class RecordingObserver final : public HighlightObserver {
 public:
  RecordingObserver(const DocumentHighlight& highlight, std::string name, std::string& log)
      : highlight_(highlight), name_(std::move(name)), log_(log) {}
  void BeforeHighlightChange() override { log_ += name_ + " before " + State() + "; "; }
  void AfterHighlightChange() override { log_ += name_ + " after " + State() + "; "; }

 private:
  std::string State() const {
    const auto& range = highlight_.Range();
    return range ? std::to_string(range->start.at.operator_count) : "none";
  }
  const DocumentHighlight& highlight_;
  std::string name_;
  std::string& log_;
};

TextRange RangeAt(uint32_t op, uint8_t char_count = 1) {
  TextRange r;
  r.start.at.operator_count = op;
  r.end.at.operator_count = op;
  r.end.at.flag = true;
  r.end.char_count = char_count;
  return r;
}

TEST(DocumentHighlightTest, EveryObserverHearsBeforeAndAfterAChangeOnce) {
  DocumentHighlight highlight;
  std::string log;
  RecordingObserver a(highlight, "a", log);
  RecordingObserver b(highlight, "b", log);
  highlight.AddObserver(a);
  highlight.AddObserver(b);
  highlight.AddObserver(a);
  highlight.SetHighlight(RangeAt(5));
  EXPECT_EQ(log, "a before none; b before none; a after 5; b after 5; ");
  log.clear();
  // The same range again changes nothing.
  highlight.SetHighlight(RangeAt(5));
  EXPECT_EQ(log, "");
  // A range differing only in a glyph's character count is another range.
  highlight.SetHighlight(RangeAt(5, 2));
  EXPECT_EQ(log, "a before 5; b before 5; a after 5; b after 5; ");
  log.clear();
  highlight.RemoveObserver(b);
  highlight.SetHighlight(RangeAt(7));
  EXPECT_EQ(log, "a before 5; a after 7; ");
  log.clear();
  highlight.ClearHighlight();
  EXPECT_EQ(log, "a before 7; a after none; ");
  EXPECT_FALSE(highlight.Range().has_value());
  log.clear();
  highlight.ClearHighlight();
  EXPECT_EQ(log, "");
}

TEST(DocumentHighlightTest, RangesCompareFieldByField) {
  const TextRange base = RangeAt(3);
  EXPECT_TRUE(TextRangeEqual(base, base));
  for (int field = 0; field < 7; ++field) {
    TextRange other = base;
    ContentPosition& p = other.start.at;
    switch (field) {
      case 0: p.run = 1; break;
      case 1: p.operator_count = 4; break;
      case 2: p.first_counter = 1; break;
      case 3: p.second_counter = 1; break;
      case 4: p.byte = 1; break;
      case 5: p.flag = true; break;
      default: other.start.char_count = 9; break;
    }
    EXPECT_FALSE(TextRangeEqual(base, other)) << field;
    EXPECT_FALSE(TextRangeEqual(other, base)) << field;
  }
}

class HighlightOutlineTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  // One quad over device x 2..10, y 3..7 (the path is in device pixels already).
  static void AddQuad(SelectionPath& path, Fixed x0, Fixed y0, Fixed x1, Fixed y1) {
    AppendQuadOutline(path.points, {x0, y0}, {x1, y0}, {0, 0}, {0, y1 - y0});
  }
  static void CloseQuads(SelectionPath& path) { path.quads_end = path.points.end(); }

  static std::vector<uint8_t> Bytes(MemoryBitmap& bitmap) {
    const size_t size = static_cast<size_t>(bitmap.Pixels()->stride) * bitmap.Pixels()->height;
    return {bitmap.PixelAt(0, 0), bitmap.PixelAt(0, 0) + size};
  }

  testing::TestEngine engine;
};

TEST_F(HighlightOutlineTest, PaintingTwiceRestoresEveryPixelKind) {
  for (const int32_t kind : {kRasterRgb565, kRasterBgr24, kRasterBgrx32, kRasterXrgb32}) {
    RunInEngine(ctx(), [&] {
      MemoryBitmap bitmap(kind, 16, 12);
      for (int32_t y = 0; y < 12; ++y) {
        for (int32_t i = 0; i < 16 * bitmap.BytesPerPixel(); ++i) {
          bitmap.PixelAt(0, y)[i] = static_cast<uint8_t>(y * 37 + i * 11);
        }
      }
      const std::vector<uint8_t> before = Bytes(bitmap);
      SelectionPath path(ctx());
      // Fractional edges give partly covered pixels too.
      AddQuad(path, 0x28000, 0x30000, 0xA4000, 0x70000);
      AddQuad(path, 0x30000, 0x80000, 0x60000, 0xA8000);
      CloseQuads(path);
      const IntRect painted = PaintHighlightOutline(ctx(), bitmap.Target(), {}, path,
                                                    kIdentityMatrix, {0, 0, 16, 12}, nullptr);
      EXPECT_EQ(painted, (IntRect{2, 3, 11, 11})) << kind;
      EXPECT_NE(Bytes(bitmap), before) << kind;
      PaintHighlightOutline(ctx(), bitmap.Target(), {}, path, kIdentityMatrix, {0, 0, 16, 12},
                            nullptr);
      EXPECT_EQ(Bytes(bitmap), before) << kind;
      EXPECT_EQ(bitmap.LockCount(), 0);
    });
  }
}

TEST_F(HighlightOutlineTest, ACoveredWhitePixelShowsGreenOnlyInsideTargetAndRegion) {
  for (const int32_t kind : {kRasterBgr24, kRasterBgrx32, kRasterRgb565}) {
    RunInEngine(ctx(), [&] {
      MemoryBitmap bitmap(kind, 16, 12);
      bitmap.FillRect({0, 0, 16, 12}, {255, 255, 255});
      SelectionPath path(ctx());
      // Device x 12..20, y 13..17; the surface shows device (10, 10) at its pixel (0, 0).
      AddQuad(path, 12 << 16, 13 << 16, 20 << 16, 17 << 16);
      CloseQuads(path);
      SpanRegion region(ctx());
      const RegionSpan spans[] = {{10, 14, 1}, {14, 16, 0}, {16, 30, 1}};
      region.AppendBand(10, 30, spans, 3);
      const IntRect painted = PaintHighlightOutline(ctx(), bitmap.Target(), {10, 10}, path,
                                                    kIdentityMatrix, {10, 10, 19, 30}, &region);
      EXPECT_EQ(painted, (IntRect{12, 13, 19, 17})) << kind;
      for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
          const int32_t dx = x + 10;
          const int32_t dy = y + 10;
          const bool covered = dx >= 12 && dx < 19 && dy >= 13 && dy < 17 && !(dx >= 14 && dx < 16);
          const RgbColor c = bitmap.ColorAt(x, y);
          const RgbColor want = covered ? RgbColor{0, 255, 0} : RgbColor{255, 255, 255};
          EXPECT_TRUE(c.red == want.red && c.green == want.green && c.blue == want.blue)
              << kind << " at " << x << "," << y << ": " << int{c.red} << " " << int{c.green}
              << " " << int{c.blue};
        }
      }
    });
  }
}

TEST_F(HighlightOutlineTest, NothingIsPaintedWithoutQuadsSurfaceOrTarget) {
  RunInEngine(ctx(), [&] {
    MemoryBitmap bitmap(kRasterBgr24, 8, 8);
    bitmap.FillRect({0, 0, 8, 8}, {255, 255, 255});
    const std::vector<uint8_t> before = Bytes(bitmap);
    SelectionPath empty(ctx());
    // Edges alone are no quads.
    empty.points.MoveTo(0, 0);
    empty.points.LineTo(0, 8 << 16);
    EXPECT_EQ(PaintHighlightOutline(ctx(), bitmap.Target(), {}, empty, kIdentityMatrix,
                                    {0, 0, 8, 8}, nullptr),
              IntRect{});
    SelectionPath quad(ctx());
    AddQuad(quad, 0, 0, 4 << 16, 4 << 16);
    CloseQuads(quad);
    EXPECT_EQ(PaintHighlightOutline(ctx(), bitmap.Target(), {}, quad, kIdentityMatrix,
                                    {5, 5, 5, 8}, nullptr),
              IntRect{});
    EXPECT_EQ(PaintHighlightOutline(ctx(), BitmapTarget{8, 8, nullptr}, {}, quad,
                                    kIdentityMatrix, {0, 0, 8, 8}, nullptr),
              IntRect{});
    // A quad outside the target.
    EXPECT_EQ(PaintHighlightOutline(ctx(), bitmap.Target(), {}, quad, kIdentityMatrix,
                                    {6, 6, 8, 8}, nullptr),
              IntRect{});
    EXPECT_EQ(Bytes(bitmap), before);
  });
}

}  // namespace
}  // namespace scryva
