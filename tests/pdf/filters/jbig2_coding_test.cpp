// The coding procedures of the JBIG2 decoder: the arithmetic decoder, integer decoding,
// generic region routines, MMR, and bitmap composition.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include <random>
#include <string_view>
#include <vector>

#include "pdf/filters/jbig2/generic_region.h"
#include "pdf/filters/jbig2/jbig2_bitmap.h"
#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_integer_decoder.h"
#include "pdf/filters/jbig2/jbig2_status.h"
#include "pdf/filters/jbig2/mmr_decoder.h"
#include "pdf/filters/jbig2/mq_decoder.h"
#include "pdf/filters/jbig2/refinement_region.h"
#include "tests/pdf/filters/jbig2_test_coders.h"
#include "tests/pdf/filters/jbig2_test_stream.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

// Asserts that `statement` fails with the decoder status `status`.
#define EXPECT_JBIG2_STATUS(ctx, statement, status) \
  EXPECT_ENGINE_ERROR(ctx, statement, ::scryva::kJbig2StatusDomain, status)

TEST(MqDecoderTest, DecodesWhatTheEncoderCoded) {
  std::mt19937 random(11);
  // Decisions of five contexts with different skews: long MPS runs, frequent LPS, switches.
  const double p_one[5] = {0.02, 0.5, 0.9, 0.3, 0.999};
  std::vector<std::pair<int, int>> decisions;
  for (int i = 0; i < 20000; ++i) {
    const int context = static_cast<int>(random() % 5);
    const int bit = (random() % 100000) < p_one[context] * 100000 ? 1 : 0;
    decisions.emplace_back(context, bit);
  }
  testing::MqEncoder encoder;
  uint8_t encode_states[5] = {};
  for (const auto& [context, bit] : decisions) encoder.Encode(bit, encode_states[context]);
  const std::vector<uint8_t> data = encoder.Finish();

  MqDecoder decoder(data);
  uint8_t decode_states[5] = {};
  for (size_t i = 0; i < decisions.size(); ++i) {
    ASSERT_EQ(decoder.Decode(decode_states[decisions[i].first]), decisions[i].second) << i;
  }
}

TEST(MqDecoderTest, DataCutShortReadsAsOnes) {
  // Decoding past the end of the data (and of no data at all) goes on without reading outside.
  for (std::vector<uint8_t> data : {std::vector<uint8_t>{}, std::vector<uint8_t>{0x12},
                                    std::vector<uint8_t>{0xFF}, std::vector<uint8_t>{0xFF, 0x90}}) {
    MqDecoder decoder(data);
    uint8_t state = 0;
    for (int i = 0; i < 10000; ++i) decoder.Decode(state);
  }
}

using testing::EncodeInteger;

TEST(Jbig2IntegerTest, DecodesEveryRangeAndOutOfBand) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<int64_t> values = {0,   1,    3,    4,    19,    20,   83,   84,  339,
                                       340, 4435, 4436, 5000, -1,    -4,   -20,  -340,
                                       -4436, 2147483647, -2147483647, 123456};
  testing::MqEncoder encoder;
  uint8_t contexts[512] = {};
  for (int64_t v : values) EncodeInteger(encoder, contexts, v, false);
  EncodeInteger(encoder, contexts, 0, true);
  EncodeInteger(encoder, contexts, 7, false);
  const std::vector<uint8_t> data = encoder.Finish();

  EXPECT_NO_ENGINE_ERROR(ctx, {
    Jbig2Heap heap(ctx, {});
    Jbig2ContextStore store(heap, 9);
    MqDecoder decoder(data);
    bool oob = false;
    for (int64_t v : values) {
      EXPECT_EQ(Jbig2DecodeInteger(ctx, decoder, store, oob), v);
      EXPECT_FALSE(oob);
    }
    EXPECT_EQ(Jbig2DecodeInteger(ctx, decoder, store, oob), 0);
    EXPECT_TRUE(oob);
    EXPECT_EQ(Jbig2DecodeInteger(ctx, decoder, store, oob), 7);
    EXPECT_FALSE(oob);
  });
}

TEST(Jbig2IntegerTest, ValueBeyond32BitsIsMalformed) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::MqEncoder encoder;
  uint8_t contexts[512] = {};
  // The widest range holds values up to 2^32 - 1 + 4436: no int32 holds them.
  EncodeInteger(encoder, contexts, int64_t{1} << 32, false);
  const std::vector<uint8_t> data = encoder.Finish();
  Jbig2Heap heap(ctx, {});
  EXPECT_JBIG2_STATUS(ctx, {
    Jbig2ContextStore store(heap, 9);
    MqDecoder decoder(data);
    bool oob = false;
    Jbig2DecodeInteger(ctx, decoder, store, oob);
  }, kJbig2Malformed);
}

// The fast routines for nominal adaptive pixels and the general route give the same bitmap for
// the same data, with and without typical prediction, at widths around byte boundaries.
TEST(Jbig2GenericTest, NominalRoutinesMatchTheGeneralRoute) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::mt19937 random(5);
  std::vector<uint8_t> data(3000);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random());
  EXPECT_NO_ENGINE_ERROR(ctx, {
    Jbig2Heap heap(ctx, {});
    for (int template_id = 0; template_id < 4; ++template_id) {
      for (bool tpgdon : {false, true}) {
        for (uint32_t width : {1u, 7u, 8u, 9u, 17u, 100u}) {
          Jbig2GenericParameters p = Jbig2NominalGenericParameters(template_id);
          p.tpgdon = tpgdon;
          Jbig2BitmapHandle fast = Jbig2AllocBitmap(heap, width, 23, 0);
          Jbig2BitmapHandle general = Jbig2AllocBitmap(heap, width, 23, 1);
          {
            Jbig2ContextStore contexts(heap, 16);
            MqDecoder mq(data);
            EXPECT_EQ(Jbig2DecodeGenericBitmap(mq, contexts, p, *fast), 23u);
          }
          {
            Jbig2ContextStore contexts(heap, 16);
            MqDecoder mq(data);
            EXPECT_EQ(Jbig2DecodeGenericBitmapGeneral(mq, contexts, p, *general), 23u);
          }
          const std::vector<uint8_t> a(fast->Data(), fast->Data() + fast->ByteSize());
          const std::vector<uint8_t> b(general->Data(), general->Data() + general->ByteSize());
          EXPECT_EQ(a, b) << "template " << template_id << " tpgdon " << tpgdon << " width "
                          << width;
        }
      }
    }
  });
}

// Data that ends early is read as if a marker stood there: the rows decode exactly as from
// the data with its end marker, until the decoder has made up more bytes than a coded stream
// can need; then both stop (the marked data one byte later, the 0xFF of its marker being data).
TEST(Jbig2GenericTest, DataCutShortDecodesLikeMarkedData) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::mt19937 random(8);
  std::vector<uint8_t> cut(50);
  for (uint8_t& b : cut) b = static_cast<uint8_t>(random() & 0x7F);
  std::vector<uint8_t> marked = cut;
  marked.push_back(0xFF);
  marked.push_back(0xAC);
  auto body = [&] {
    Jbig2Heap heap(ctx, {});
    std::vector<std::vector<uint8_t>> results;
    std::vector<uint32_t> rows;
    for (const std::vector<uint8_t>* data : {&cut, &marked}) {
      Jbig2BitmapHandle bitmap = Jbig2AllocBitmap(heap, 300, 200, 1);
      Jbig2ContextStore contexts(heap, 16);
      MqDecoder mq(*data);
      rows.push_back(
          Jbig2DecodeGenericBitmap(mq, contexts, Jbig2NominalGenericParameters(0), *bitmap));
      results.emplace_back(bitmap->Data(), bitmap->Data() + bitmap->ByteSize());
    }
    EXPECT_LT(rows[1], 200u);
    EXPECT_LE(rows[0], rows[1]);
    const size_t common = size_t{rows[0]} * ((300 + 7) / 8);
    EXPECT_GT(common, 0u);
    EXPECT_TRUE(std::equal(results[0].begin(), results[0].begin() + static_cast<ptrdiff_t>(common),
                           results[1].begin()));
  };
  EXPECT_NO_ENGINE_ERROR(ctx, body());
}

// The sliding windows of the refinement routine form the same contexts as reading every
// pixel: for both templates, with typical prediction, moved adaptive pixels and references
// offset in both directions.
TEST(Jbig2RefinementTest, WindowedRoutineMatchesPixelByPixelDecoding) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::mt19937 random(17);
  std::vector<uint8_t> data(4000);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random() & 0x7F);
  auto body = [&] {
    Jbig2Heap heap(ctx, {});
    // A reference with solid areas (where typical prediction applies) and noise.
    Jbig2BitmapHandle reference = Jbig2AllocBitmap(heap, 37, 29, 0);
    for (uint32_t y = 0; y < 29; ++y)
      for (uint32_t x = 0; x < 37; ++x)
        reference->SetPixel(x, y, (x > 10 && x < 25 && y > 5) || (random() % 7 == 0));
    for (int template_id = 0; template_id < 2; ++template_id) {
      for (bool tpgron : {false, true}) {
        for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{3, -2}, std::pair{-4, 5}}) {
          Jbig2RefinementParameters p;
          p.template_id = template_id;
          p.tpgron = tpgron;
          p.reference = reference.Get();
          p.reference_dx = dx;
          p.reference_dy = dy;
          p.at[0] = {static_cast<int8_t>(-2), static_cast<int8_t>(-1)};
          p.at[1] = {static_cast<int8_t>(2), static_cast<int8_t>(1)};
          std::vector<std::vector<uint8_t>> results;
          for (int route = 0; route < 2; ++route) {
            Jbig2BitmapHandle bitmap = Jbig2AllocBitmap(heap, 41, 31, 1);
            Jbig2ContextStore contexts(heap, 16);
            MqDecoder mq(data);
            const uint32_t rows =
                route == 0 ? Jbig2DecodeRefinementBitmap(mq, contexts, p, *bitmap)
                           : Jbig2DecodeRefinementBitmapPerPixel(mq, contexts, p, *bitmap);
            EXPECT_EQ(rows, 31u);
            results.emplace_back(bitmap->Data(), bitmap->Data() + bitmap->ByteSize());
          }
          EXPECT_EQ(results[0], results[1]) << "template " << template_id << " tpgron " << tpgron
                                            << " offset " << dx << "," << dy;
        }
      }
    }
  };
  EXPECT_NO_ENGINE_ERROR(ctx, body());
}

// ---- MMR ----

std::vector<std::vector<int>> RandomRows(std::mt19937& random, int width, int height) {
  std::vector<std::vector<int>> rows(height, std::vector<int>(width));
  for (auto& row : rows) {
    int colour = 0;
    for (int x = 0; x < width; ++x) {
      if (random() % 9 == 0) colour ^= 1;
      row[x] = colour;
    }
  }
  return rows;
}

std::vector<std::vector<int>> Pixels(const Jbig2Bitmap& bitmap) {
  std::vector<std::vector<int>> rows(bitmap.Height(), std::vector<int>(bitmap.Width()));
  for (uint32_t y = 0; y < bitmap.Height(); ++y)
    for (uint32_t x = 0; x < bitmap.Width(); ++x) rows[y][x] = bitmap.GetPixel(x, y);
  return rows;
}

TEST(Jbig2MmrTest, DecodesRowsOfEveryWidth) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::mt19937 random(3);
  EXPECT_NO_ENGINE_ERROR(ctx, {
    Jbig2Heap heap(ctx, {});
    for (int width : {1, 7, 8, 9, 100, 3000}) {
      auto rows = RandomRows(random, width, 12);
      rows[3].assign(width, 1);  // a row all black, a run past the longest make-up code
      const std::vector<uint8_t> data = testing::MmrEncode(rows);
      Jbig2BitmapHandle bitmap = Jbig2AllocBitmap(heap, width, 12, 1);
      const size_t used = Jbig2DecodeMmr(heap, data, *bitmap, true);
      EXPECT_EQ(Pixels(*bitmap), rows) << width;
      EXPECT_EQ(used, data.size());
    }
  });
}

TEST(Jbig2MmrTest, EndOfLineBeforeTheLastRowLeavesTheFill) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::vector<std::vector<int>> rows = {{0, 1, 1, 0, 0, 0, 1, 0}, {1, 1, 1, 1, 0, 0, 0, 0}};
  const std::vector<uint8_t> data = testing::MmrEncode(rows);  // two rows, then EOFB
  auto body = [&] {
    Jbig2Heap heap(ctx, {});
    Jbig2BitmapHandle bitmap = Jbig2AllocBitmap(heap, 8, 4, 1);
    Jbig2DecodeMmr(heap, data, *bitmap, false);
    rows.push_back(std::vector<int>(8, 1));
    rows.push_back(std::vector<int>(8, 1));
    EXPECT_EQ(Pixels(*bitmap), rows);
  };
  EXPECT_NO_ENGINE_ERROR(ctx, body());
}

struct MmrFault {
  const char* name;
  std::vector<uint8_t> data;
  uint32_t width;
  uint32_t height;
  bool expect_end_of_block;
};

// Test names carry the case; gtest need not print the bytes.
void PrintTo(const MmrFault& c, std::ostream* out) { *out << c.name; }

class Jbig2MmrFaults : public ::testing::TestWithParam<MmrFault> {};

TEST_P(Jbig2MmrFaults, AreMalformed) {
  const MmrFault& c = GetParam();
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  Jbig2Heap heap(ctx, {});
  EXPECT_JBIG2_STATUS(ctx, {
    Jbig2BitmapHandle bitmap = Jbig2AllocBitmap(heap, c.width, c.height, 0);
    Jbig2DecodeMmr(heap, c.data, *bitmap, c.expect_end_of_block);
  }, kJbig2Malformed);
}

std::vector<MmrFault> MakeMmrFaults() {
  std::vector<MmrFault> faults;
  // Bits that are no mode code (0000001 000: an extension other than uncompressed mode).
  faults.push_back({"InvalidCode", {0x02, 0x00, 0xFF}, 8, 2, false});
  {
    // A horizontal run of 9 white pixels in a row of 8.
    testing::BitWriter bits;
    bits.Put(1, 3);
    testing::PutRun(bits, 0, 9);
    testing::PutRun(bits, 1, 0);
    faults.push_back({"RunPastTheWidth", bits.Bytes(), 8, 1, false});
  }
  {
    // Rows for 3 of 6 rows, and no end-of-block code: the data ends early.
    std::vector<uint8_t> data = testing::MmrEncode({{0, 1, 0, 1}, {1, 0, 1, 0}, {1, 1, 0, 0}}, false);
    faults.push_back({"DataEndsBeforeTheLastRow", data, 4, 6, false});
  }
  faults.push_back({"MissingEndOfBlock", testing::MmrEncode({{0, 1, 1, 0}}, false), 4, 1, true});
  {
    // Row 1 turns black at 1; row 2 codes VL3 against that change: a change at -2.
    testing::BitWriter bits;
    bits.Put(1, 3);
    testing::PutRun(bits, 0, 1);
    testing::PutRun(bits, 1, 7);
    bits.Put(0b0000010, 7);
    bits.Put(0xFFF, 12);
    faults.push_back({"VerticalModeLeftOfTheRow", bits.Bytes(), 8, 2, false});
  }
  return faults;
}

INSTANTIATE_TEST_SUITE_P(Cases, Jbig2MmrFaults, ::testing::ValuesIn(MakeMmrFaults()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// ---- composition ----

TEST(Jbig2BitmapTest, ComposeMatchesThePixelDefinitionOfEachOperator) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::mt19937 random(9);
  auto body = [&] {
    Jbig2Heap heap(ctx, {});
    for (int op = 0; op <= 4; ++op) {
      for (const auto& [x, y] : {std::pair{0, 0}, std::pair{3, 2}, std::pair{-5, -1},
                                 std::pair{13, 4}, std::pair{-20, 0}, std::pair{30, 30}}) {
        Jbig2BitmapHandle page = Jbig2AllocBitmap(heap, 21, 9, 0);
        Jbig2BitmapHandle region = Jbig2AllocBitmap(heap, 11, 6, 0);
        for (uint32_t i = 0; i < 21 * 9; ++i) page->SetPixel(i % 21, i / 21, random() & 1);
        for (uint32_t i = 0; i < 11 * 6; ++i) region->SetPixel(i % 11, i / 11, random() & 1);
        const auto before = Pixels(*page);
        Jbig2Compose(*page, *region, x, y, static_cast<Jbig2ComposeOp>(op));
        for (int py = 0; py < 9; ++py) {
          for (int px = 0; px < 21; ++px) {
            const int d = before[py][px];
            const bool inside = px - x >= 0 && px - x < 11 && py - y >= 0 && py - y < 6;
            const int s = inside ? region->GetPixel(px - x, py - y) : 0;
            int want = d;
            if (inside) {
              const int results[] = {d | s, d & s, d ^ s, 1 - (d ^ s), s};
              want = results[op];
            }
            ASSERT_EQ(page->GetPixel(px, py), want) << "op " << op << " at " << x << "," << y;
          }
        }
      }
    }
  };
  EXPECT_NO_ENGINE_ERROR(ctx, body());
}

TEST(Jbig2BitmapTest, SizesAreCheckedBeforeAllocation) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  Jbig2Heap heap(ctx, {});
  EXPECT_JBIG2_STATUS(ctx, Jbig2AllocBitmap(heap, -1, 5, 0), kJbig2Malformed);
  EXPECT_JBIG2_STATUS(ctx, Jbig2AllocBitmap(heap, 5, int64_t{1} << 31, 0), kJbig2Malformed);
  // 2^31 - 1 squared: the byte count needs 60 bits.
  EXPECT_JBIG2_STATUS(ctx, Jbig2AllocBitmap(heap, INT32_MAX, INT32_MAX, 0), kJbig2TooLarge);
  Jbig2Heap small(ctx, Jbig2Limits{1000});
  EXPECT_JBIG2_STATUS(ctx, Jbig2AllocBitmap(small, 100, 100, 0), kJbig2TooLarge);
  EXPECT_NO_ENGINE_ERROR(ctx, Jbig2AllocBitmap(small, 80, 100, 0));
  // Rows cost at least a byte each, also without columns.
  EXPECT_JBIG2_STATUS(ctx, Jbig2AllocBitmap(small, 0, 1001, 0), kJbig2TooLarge);
  EXPECT_NO_ENGINE_ERROR(ctx, Jbig2AllocBitmap(small, 0, 0, 1));
}

}  // namespace
}  // namespace scryva
