// Vertex streams of free-form and lattice meshes: the bit widths allowed, the values decoded,
// the triangles that flags and rows make, and the refusals of malformed streams.

#include "content/shading/triangle_mesh.h"

#include <gtest/gtest.h>

#include <string>

#include "content/shading/mesh_stream_layout.h"
#include "content/shading/mesh_vertex_decoder.h"
#include "tests/content/functions/function_document.h"
#include "tests/content/shading/mesh_test_support.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::BitWriter;
using testing::ByteColors;
using testing::Painted;
using testing::PaintedCount;
using testing::StreamOver;

// Coordinates of 8 bits mapped 0..255 onto 0..255 pixels, one 8-bit component onto 0..1.
MeshStreamLayout PixelStepMeshLayout() {
  MeshStreamLayout layout;
  layout.bits_per_coordinate = 8;
  layout.bits_per_component = 8;
  layout.bits_per_flag = 8;
  layout.decode[0] = 0;
  layout.decode[1] = 255 << 16;
  layout.decode[2] = 0;
  layout.decode[3] = 255 << 16;
  layout.decode[4] = 0;
  layout.decode[5] = kFixedOne;
  return layout;
}

struct Packed {
  int flag;
  int x, y, c;
};

std::vector<uint8_t> FreeFormStream(const std::vector<Packed>& vertices) {
  BitWriter w;
  for (const Packed& v : vertices) {
    w.Put(static_cast<uint64_t>(v.flag), 8);
    w.Put(static_cast<uint64_t>(v.x), 8);
    w.Put(static_cast<uint64_t>(v.y), 8);
    w.Put(static_cast<uint64_t>(v.c), 8);
  }
  return w.Bytes();
}

class TriangleMeshTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  // Paints a free-form stream into a 40 x 40 area; the error, if any.
  std::optional<ErrorRecord> PaintFreeForm(const std::vector<uint8_t>& bytes) {
    return testing::CaptureError(ctx(), [&] {
      auto stream = StreamOver(ctx(), bytes);
      FreeFormVertexDecoder decoder(*stream, PixelStepMeshLayout());
      PaintTriangleMesh(ctx(), *raster, decoder, FixedMatrix{});
    });
  }

  testing::TestEngine engine;
  ByteColors colors;
  std::unique_ptr<MeshRaster> raster =
      std::make_unique<MeshRaster>(engine.Context(), IntRect{0, 0, 40, 40}, 1, 1, colors);
};

TEST(MeshStreamLayoutTest, OnlyTheWidthsTheFormatAllowsPass) {
  struct Case {
    int coordinate, component, flag;
    bool ok;
  };
  const Case cases[] = {
      {1, 1, 2, true},   {32, 16, 8, true},  {24, 12, 4, true}, {3, 8, 8, false},
      {0, 8, 8, false},  {64, 8, 8, false},  {8, 24, 8, false}, {8, 32, 8, false},
      {8, 0, 8, false},  {8, 8, 1, false},   {8, 8, 16, false}, {8, 8, 0, false},
      {-8, 8, 8, false},
  };
  testing::TestEngine engine;
  for (const Case& c : cases) {
    MeshStreamLayout layout;
    layout.bits_per_coordinate = c.coordinate;
    layout.bits_per_component = c.component;
    layout.bits_per_flag = c.flag;
    const auto error = testing::CaptureError(engine.Context(), [&] {
      CheckMeshStreamLayout(engine.Context(), layout, MeshStreamKind::kFreeForm, 1);
    });
    EXPECT_EQ(!error.has_value(), c.ok) << c.coordinate << " " << c.component << " " << c.flag;
    if (error) {
      EXPECT_TRUE(error->IsRuntime(2));
    }
  }
}

// Decode must hold a pair for every component, checked before it is read; a lattice needs no
// BitsPerFlag.
TEST(MeshStreamLayoutTest, ReadsTheDictionaryAndRefusesAShortDecode) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::FunctionDocument document;
  testing::RunInEngine(ctx, [&] {
    const PdfObject full = document.Parse(
        ctx, "<< /BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8 "
             "/Decode [0 100 -5 5 0 1 0 0.5 0.25 1] >>");
    const MeshStreamLayout layout = ReadMeshStreamLayout(ctx, full, MeshStreamKind::kFreeForm, 3);
    EXPECT_EQ(layout.bits_per_coordinate, 16);
    EXPECT_EQ(layout.decode[1], 100 << 16);
    EXPECT_EQ(layout.decode[2], -5 * 65536);
    EXPECT_NEAR(layout.decode[8], 0x4000, 1);
    const PdfObject lattice =
        document.Parse(ctx, "<< /BitsPerCoordinate 8 /BitsPerComponent 8 /Decode [0 1 0 1 0 1] >>");
    EXPECT_EQ(ReadMeshStreamLayout(ctx, lattice, MeshStreamKind::kLattice, 1).bits_per_flag, 0);
  });
  const std::string refused[] = {
      "<< /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1 0] >>",
      "<< /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 >>",
      "<< /BitsPerCoordinate 8 /BitsPerComponent 8 /Decode [0 1 0 1 0 1 0 1 0 1] >>",
      "<< /BitsPerCoordinate 7 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1 0 1 0 1] >>",
  };
  for (const std::string& text : refused) {
    const auto error = testing::CaptureError(ctx, [&] {
      ReadMeshStreamLayout(ctx, document.Parse(ctx, text), MeshStreamKind::kFreeForm, 3);
    });
    ASSERT_TRUE(error.has_value()) << text;
    EXPECT_TRUE(error->IsRuntime(2)) << text;
  }
}

TEST(DecodeMeshValueTest, MapsRawBitsOntoTheDecodeRange) {
  struct Case {
    int bits;
    uint64_t raw;
    double lo, hi;
    Fixed expected;
  };
  const Case cases[] = {
      {16, 0xFFFF, 0, 1, kFixedOne},          // reduced to 15 bits: 0x7FFF / 32767
      {16, 0x8000, 0, 1, 0x8000},             // 0x4000 / 0x7FFF, truncated
      {8, 255, 0, 1, kFixedOne},
      {8, 0, -1, 1, -kFixedOne},
      {1, 1, 0, 10, 10 << 16},
      {32, 0xFFFFFFFF, 0, 1, kFixedOne},
      {4, 5, 0, 15, (5 << 16) - 5},           // the fraction 1/3 is truncated to 16 bits
      {8, 255, 2, -2, -2 << 16},              // a reversed range runs downward
  };
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  for (const Case& c : cases) {
    BitWriter w;
    w.Put(c.raw, c.bits);
    auto stream = StreamOver(ctx, w.Bytes());
    BitInput input(*stream);
    const Fixed lo = static_cast<Fixed>(c.lo * 65536);
    const Fixed hi = static_cast<Fixed>(c.hi * 65536);
    Fixed value = 0;
    testing::RunInEngine(ctx, [&] { value = DecodeMeshValue(input, c.bits, lo, hi); });
    EXPECT_NEAR(value, c.expected, 1) << c.bits << " " << c.raw;
  }
}

// Flag 0 starts a triangle of three vertices; flag 1 continues with the second and third,
// flag 2 with the first and third.
TEST_F(TriangleMeshTest, FlagsOneAndTwoReuseTheEdgesTheyName) {
  // (0,0) (20,0) (0,20); then (20,20) with flag 1: (20,0) (0,20) (20,20);
  // then (38,10) with flag 2: (20,0) (20,20) (38,10).
  const auto error = PaintFreeForm(FreeFormStream(
      {{0, 0, 0, 0}, {0, 20, 0, 0}, {0, 0, 20, 0}, {1, 20, 20, 0}, {2, 38, 10, 0}}));
  EXPECT_FALSE(error.has_value());
  EXPECT_EQ(raster->TrianglesDrawn(), 3);
  EXPECT_TRUE(Painted(*raster, 3, 3));    // first
  EXPECT_TRUE(Painted(*raster, 16, 16));  // second
  EXPECT_TRUE(Painted(*raster, 30, 10));  // third
  // Flag 2 kept (20,0), not (0,20): nothing left of x 20 below the diagonal's far side,
  // and the area right of the third triangle stays empty.
  EXPECT_FALSE(Painted(*raster, 36, 3));
  EXPECT_FALSE(Painted(*raster, 10, 35));
}

TEST_F(TriangleMeshTest, MalformedFlagSequencesAreRefused) {
  const std::vector<std::vector<Packed>> streams = {
      {{1, 0, 0, 0}, {0, 20, 0, 0}, {0, 0, 20, 0}},  // flag 1 before any triangle
      {{2, 0, 0, 0}, {0, 20, 0, 0}, {0, 0, 20, 0}},  // flag 2 likewise
      {{0, 0, 0, 0}, {0, 20, 0, 0}, {0, 0, 20, 0}, {3, 20, 20, 0}},
      {{0, 0, 0, 0}, {0, 20, 0, 0}},  // a triangle cut short
  };
  for (const auto& stream : streams) {
    raster = std::make_unique<MeshRaster>(ctx(), IntRect{0, 0, 40, 40}, 1, 1, colors);
    const auto error = PaintFreeForm(FreeFormStream(stream));
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->IsRuntime(2));
  }
  // The triangle before the bad flag stays painted.
  EXPECT_EQ(PaintedCount(*raster), 0);
  raster = std::make_unique<MeshRaster>(ctx(), IntRect{0, 0, 40, 40}, 1, 1, colors);
  PaintFreeForm(FreeFormStream(streams[2]));
  EXPECT_EQ(raster->TrianglesDrawn(), 1);
  EXPECT_TRUE(Painted(*raster, 3, 3));
}

// Data ending inside a vertex is an error; ending where a flag would begin ends the mesh.
TEST_F(TriangleMeshTest, TruncatedDataEndsInsideAVertexWithAnError) {
  std::vector<uint8_t> bytes =
      FreeFormStream({{0, 0, 0, 0}, {0, 20, 0, 0}, {0, 0, 20, 0}, {1, 20, 20, 0}});
  EXPECT_FALSE(PaintFreeForm(bytes).has_value());
  bytes.pop_back();
  const auto error = PaintFreeForm(bytes);
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->IsRuntime(2));
}

TEST_F(TriangleMeshTest, ALatticeOfThreeRowsOfThreeDrawsEightTriangles) {
  BitWriter w;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      w.Put(static_cast<uint64_t>(column * 15), 8);
      w.Put(static_cast<uint64_t>(row * 15), 8);
      w.Put(0, 8);
    }
  }
  MeshStreamLayout layout = PixelStepMeshLayout();
  layout.bits_per_flag = 0;
  testing::RunInEngine(ctx(), [&] {
    auto stream = StreamOver(ctx(), w.Bytes());
    LatticeVertexDecoder decoder(ctx(), *stream, layout, 3, 1);
    PaintTriangleMesh(ctx(), *raster, decoder, FixedMatrix{});
  });
  EXPECT_EQ(raster->TrianglesDrawn(), 8);
  // The whole 30 x 30 square is covered, nothing beyond its conservative edge.
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) ASSERT_TRUE(Painted(*raster, x, y)) << x << "," << y;
  }
  EXPECT_FALSE(Painted(*raster, 31, 10));
  EXPECT_FALSE(Painted(*raster, 10, 31));
}

TEST_F(TriangleMeshTest, LatticeRowsOfFewerThanTwoOrBeyondTheCapAreRefused) {
  MeshStreamLayout layout = PixelStepMeshLayout();
  layout.bits_per_flag = 0;
  const std::vector<uint8_t> bytes(12, 0);
  for (int32_t per_row : {1, 0, -3, 0x7FFFFFFF}) {
    const auto error = testing::CaptureError(ctx(), [&] {
      auto stream = StreamOver(ctx(), bytes);
      LatticeVertexDecoder decoder(ctx(), *stream, layout, per_row, 1);
    });
    ASSERT_TRUE(error.has_value()) << per_row;
    EXPECT_TRUE(error->IsRuntime(2)) << per_row;
  }
}

// The end of the data where a new row would begin ends the mesh; inside a row it is an error.
TEST_F(TriangleMeshTest, ALatticeEndsAtARowBoundary) {
  MeshStreamLayout layout = PixelStepMeshLayout();
  layout.bits_per_flag = 0;
  BitWriter w;
  for (int i = 0; i < 7; ++i) {
    w.Put(static_cast<uint64_t>((i % 2) * 20), 8);
    w.Put(static_cast<uint64_t>((i / 2) * 10), 8);
    w.Put(0, 8);
  }
  std::vector<uint8_t> bytes = w.Bytes();
  bytes.resize(4 * 3);  // two rows of two
  testing::RunInEngine(ctx(), [&] {
    auto stream = StreamOver(ctx(), bytes);
    LatticeVertexDecoder decoder(ctx(), *stream, layout, 2, 1);
    PaintTriangleMesh(ctx(), *raster, decoder, FixedMatrix{});
  });
  EXPECT_EQ(raster->TrianglesDrawn(), 2);
  bytes = w.Bytes();
  bytes.resize(5 * 3);  // half of a third row
  const auto error = testing::CaptureError(ctx(), [&] {
    auto stream = StreamOver(ctx(), bytes);
    LatticeVertexDecoder decoder(ctx(), *stream, layout, 2, 1);
    PaintTriangleMesh(ctx(), *raster, decoder, FixedMatrix{});
  });
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->IsRuntime(2));
}

}  // namespace
}  // namespace scryva
