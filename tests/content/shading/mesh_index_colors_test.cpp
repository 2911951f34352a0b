// Indexed vertex and patch colours: indices are rounded to the nearest entry and converted
// once, and continuing patches take the previous patch's indices, not its converted colours.

#include "content/shading/mesh_index_colors.h"

#include <gtest/gtest.h>

#include <cstring>

#include "raster/color_space.h"
#include "tests/content/shading/mesh_test_support.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::BitWriter;
using testing::StreamOver;

// Entry i of a two-channel palette is (i / 8, 1 - i / 8); indices must arrive whole.
class PaletteConverter final : public ColorConverter {
 public:
  void ConvertPixel(uint8_t* destination, ptrdiff_t step, const uint8_t* source,
                    ptrdiff_t) override {
    Fixed index = 0;
    std::memcpy(&index, source, sizeof index);
    whole = whole && (index & 0xFFFF) == 0;
    const Fixed out[2] = {index / 8, kFixedOne - index / 8};
    std::memcpy(destination, &out[0], sizeof(Fixed));
    std::memcpy(destination + step, &out[1], sizeof(Fixed));
  }
  void ConvertRect(const PlaneDescriptor&, const PlaneDescriptor&, const IntRect&) override {}
  void EncodeRows(const PlaneDescriptor&, const PlaneDescriptor&, int32_t, int32_t) override {}
  void EncodePixel(uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t) override {}
  void DecodeRows(const PlaneDescriptor&, const PlaneDescriptor&, int32_t, int32_t) override {}
  void DecodePixel(uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t) override {}
  bool whole = true;
};

// 8-bit coordinates over 0..255, 8-bit indices over Decode [0 25.5]: raw 14 is index 1.4.
MeshStreamLayout IndexLayout() {
  MeshStreamLayout layout;
  layout.bits_per_coordinate = 8;
  layout.bits_per_component = 8;
  layout.bits_per_flag = 8;
  layout.decode[1] = 255 << 16;
  layout.decode[3] = 255 << 16;
  layout.decode[5] = static_cast<Fixed>(25.5 * 65536);
  return layout;
}

TEST(MeshIndexColorsTest, VertexIndicesAreRoundedThenConverted) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  BitWriter w;
  for (int raw : {14, 16, 70}) {  // 1.4, 1.6 and 7.0
    w.Put(0, 8);
    w.Put(10, 8);
    w.Put(20, 8);
    w.Put(static_cast<uint64_t>(raw), 8);
  }
  PaletteConverter palette;
  MeshIndexConverter converter(palette);
  testing::RunInEngine(ctx, [&] {
    auto stream = StreamOver(ctx, w.Bytes());
    FreeFormVertexDecoder inner(*stream, IndexLayout());
    IndexedVertexDecoder decoder(inner, converter);
    MeshVertex v;
    const Fixed expected[3] = {kFixedOne / 8, 2 * kFixedOne / 8, 7 * kFixedOne / 8};
    for (Fixed first : expected) {
      ASSERT_EQ(decoder.ReadVertex(v, 2), 0);
      EXPECT_NEAR(v.x, 10 << 16, 16);
      EXPECT_NEAR(v.y, 20 << 16, 32);
      EXPECT_EQ(v.components[0], first);
      EXPECT_EQ(v.components[1], kFixedOne - first);
    }
    EXPECT_EQ(decoder.ReadVertex(v, 2), MeshVertexDecoder::kEndOfMesh);
  });
  EXPECT_TRUE(palette.whole);
}

TEST(MeshIndexColorsTest, AContinuingPatchConvertsThePreviousIndicesOnce) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  BitWriter w;
  w.Put(0, 8);
  for (int i = 0; i < 12; ++i) {
    w.Put(static_cast<uint64_t>(i * 10), 8);
    w.Put(static_cast<uint64_t>(i * 5), 8);
  }
  for (int raw : {10, 20, 30, 40}) w.Put(static_cast<uint64_t>(raw), 8);
  w.Put(1, 8);
  for (int i = 4; i < 12; ++i) {
    w.Put(100, 8);
    w.Put(100, 8);
  }
  for (int raw : {50, 60}) w.Put(static_cast<uint64_t>(raw), 8);
  PaletteConverter palette;
  MeshIndexConverter converter(palette);
  testing::RunInEngine(ctx, [&] {
    auto stream = StreamOver(ctx, w.Bytes());
    PatchDecoder inner(*stream, IndexLayout(), false);
    IndexedPatchReader reader(inner, converter);
    PatchRecord record;
    ASSERT_TRUE(reader.ReadPatch(record));
    EXPECT_EQ(record.colors[3][0], 4 * kFixedOne / 8);
    ASSERT_TRUE(reader.ReadPatch(record));
    // Flag 1: c1 and c2 of the first patch (indices 2 and 3) become c0 and c1.
    EXPECT_EQ(record.colors[0][0], 2 * kFixedOne / 8);
    EXPECT_EQ(record.colors[1][0], 3 * kFixedOne / 8);
    EXPECT_EQ(record.colors[2][0], 5 * kFixedOne / 8);
    EXPECT_EQ(record.colors[3][1], kFixedOne - 6 * kFixedOne / 8);
    EXPECT_NEAR(record.x[0], 30 << 16, 64);
    EXPECT_FALSE(reader.ReadPatch(record));
  });
  EXPECT_TRUE(palette.whole);
}

}  // namespace
}  // namespace scryva
