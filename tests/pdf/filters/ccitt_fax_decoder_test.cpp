#include "pdf/filters/ccitt_fax_decoder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "tests/pdf/filters/fax_test_input.h"
#include "tests/support/test_engine.h"
#include "tests/support/external_tools.h"
#include "tests/support/tiff_fixture.h"

namespace scryva {
namespace {

using testing::BitsToBytes;
using testing::MemoryFaxInput;

// Decodes everything, asking for `chunk` bytes at a time; checks the end flag comes last.
std::vector<uint8_t> DecodeAll(EngineContext& ctx, const CcittFaxParameters& parameters,
                               MemoryFaxInput& input, size_t chunk = 4096) {
  std::vector<uint8_t> out;
  CcittFaxDecoder decoder(ctx, parameters, input);
  std::vector<uint8_t> buffer(chunk);
  for (;;) {
    const size_t n = decoder.Decode(buffer);
    out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    if (n == 0) break;
    EXPECT_FALSE(decoder.IsAtEnd());
  }
  EXPECT_TRUE(decoder.IsAtEnd());
  return out;
}

const char kEndOfLine[] = "000000000001";

struct BitCase {
  const char* name;
  CcittFaxParameters parameters;
  std::string bits;
  std::vector<uint8_t> expected;
};

// Test names carry the case; gtest need not print the bytes.
void PrintTo(const BitCase& c, std::ostream* out) { *out << c.name; }

CcittFaxParameters Params(int32_t k, int32_t columns, int32_t rows = 0) {
  CcittFaxParameters p;
  p.k = k;
  p.columns = columns;
  p.rows = rows;
  return p;
}

class CcittBitCases : public ::testing::TestWithParam<BitCase> {};

TEST_P(CcittBitCases, DecodesToExpectedRows) {
  const BitCase& c = GetParam();
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::vector<uint8_t> out;
  MemoryFaxInput input(BitsToBytes(c.bits));
  EXPECT_NO_ENGINE_ERROR(ctx, out = DecodeAll(ctx, c.parameters, input));
  EXPECT_EQ(out, c.expected);
}

std::vector<BitCase> MakeBitCases() {
  const std::string eol = kEndOfLine;
  const std::string eofb = eol + eol;
  std::vector<BitCase> cases;
  // Two all-white rows in two-dimensional coding: V0 against the white reference, then EOFB.
  cases.push_back({"G4WhiteRows", Params(-1, 8), "1 1" + eofb, {0xFF, 0xFF}});
  {
    CcittFaxParameters p = Params(-1, 8);
    p.black_is_1 = true;
    cases.push_back({"G4WhiteRowsBlackIs1", p, "1 1" + eofb, {0x00, 0x00}});
  }
  // Columns 10: two bytes a row, the six spare bits 0.
  cases.push_back({"G4TenColumns", Params(-1, 10), "1 1" + eofb, {0xFF, 0xC0, 0xFF, 0xC0}});
  {
    // Rows 2 without EndOfBlock: the third row in the data is never decoded.
    CcittFaxParameters p = Params(-1, 8, 2);
    p.end_of_block = false;
    cases.push_back({"RowsWithoutEndOfBlock", p, "1 1 1 1", {0xFF, 0xFF}});
  }
  // Data without EOFB that ends after a row ends the image quietly.
  cases.push_back({"G4WithoutEndOfBlock", Params(-1, 8), "1 1", {0xFF, 0xFF}});
  {
    // One-dimensional with end-of-line codes; the second row is damaged (an end-of-line code
    // after 4 of 8 pixels) and repeats the first; the fourth is damaged too, which passes the
    // allowance of one damaged row and ends the data.
    CcittFaxParameters p = Params(0, 8, 5);
    p.end_of_line = true;
    p.damaged_rows_before_error = 1;
    const std::string black_row = "00110101 000101";  // white 0, black 8
    const std::string white_row = "10011";            // white 8
    cases.push_back({"DamagedRowRepeatsLastRow", p,
                     eol + black_row + eol + "1011" + eol + white_row + eol + "1011" + eol +
                         white_row,
                     {0x00, 0x00, 0xFF}});
  }
  {
    // Without EndOfLine a damaged row (a white run of 9 in a row of 8) ends the data.
    CcittFaxParameters p = Params(0, 8, 3);
    cases.push_back({"DamagedRowEndsData", p, "10011 10100 10011", {0xFF}});
  }
  // Uncompressed mode: black, white black, five white, exit with white next.
  cases.push_back({"UncompressedMode", Params(-1, 8),
                   "0000001111 1 01 000001 0000001 0" + eofb, {0x5F}});
  // Pass mode and vertical modes against a reference with two black runs.
  {
    // Row 1 (horizontal): white 2, black 2, white 2, black 2 -> 00110011 black.
    // Row 2: pass (a0 goes to b2 = 4), then VR1 from b1 = 6: black from 7.
    const std::string row1 = "001 0111 11 001 0111 11";
    const std::string row2 = "0001 011 1";
    cases.push_back({"PassAndVertical", Params(-1, 8), row1 + row2 + eofb,
                     {0xCC, 0xFE}});
  }
  // Mixed coding: a tag bit after each end-of-line code picks the row's coding.
  {
    CcittFaxParameters p = Params(2, 8);
    p.end_of_line = true;
    cases.push_back({"MixedCodingTags", p,
                     eol + "1" + "00110101 000101" + eol + "0" + "11" + eol + "1" + eol + "1" +
                         eol + "1" + eol + "1" + eol + "1" + eol + "1",
                     {0x00, 0x00}});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, CcittBitCases, ::testing::ValuesIn(MakeBitCases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(CcittFaxDecoderTest, InvalidModeCodeIsMalformed) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  MemoryFaxInput input(BitsToBytes("00000001 00000000"));
  EXPECT_RUNTIME_ERROR(ctx, DecodeAll(ctx, Params(-1, 8), input), kMalformed);
}

// 0 bits that look like the fill before an end-of-line code but run to the end of the data
// end it: they are no code (found by fuzzing: the search for the code's 1 bit ran on into the
// padding for ever).
TEST(CcittFaxDecoderTest, FillRunningToTheEndOfTheDataEndsIt) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  for (int32_t k : {0, 2, -1}) {
    CcittFaxParameters p = Params(k, 16, 4);
    p.end_of_line = true;
    p.damaged_rows_before_error = 3;
    std::vector<uint8_t> data = BitsToBytes(std::string(kEndOfLine) + "1" + "10101");
    data.resize(data.size() + 20000, 0x00);
    MemoryFaxInput input(data, 333);
    EXPECT_NO_ENGINE_ERROR(ctx, DecodeAll(ctx, p, input));
  }
}

TEST(CcittFaxDecoderTest, RefusesColumnsAndRowsOutOfRange) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  MemoryFaxInput input({});
  for (int32_t columns : {0, -1, -2147483647 - 1, CcittFaxParameters::kMaxColumns + 1}) {
    SCOPED_TRACE(columns);
    EXPECT_RUNTIME_ERROR(ctx, CcittFaxDecoder(ctx, Params(-1, columns), input), kMalformed);
  }
  EXPECT_RUNTIME_ERROR(ctx, CcittFaxDecoder(ctx, Params(-1, 8, -1), input), kMalformed);
  EXPECT_NO_ENGINE_ERROR(ctx, CcittFaxDecoder(ctx, Params(-1, CcittFaxParameters::kMaxColumns), input));
}

// ---- round trips through libtiff's fax coders ----

struct TiffCase {
  const char* name;
  const char* compression;
  int32_t k;
  bool byte_align;
};

// Test names carry the case; gtest need not print the bytes.
void PrintTo(const TiffCase& c, std::ostream* out) { *out << c.name; }

class CcittTiffcpCases : public ::testing::TestWithParam<TiffCase> {};

// Expected output for the decoder from a 1 = black image.
std::vector<uint8_t> Expected(const testing::BilevelImage& image, bool black_is_1) {
  std::vector<uint8_t> out = image.bits;
  if (!black_is_1) {
    for (uint8_t& b : out) b = static_cast<uint8_t>(~b);
    // Spare bits at the end of each row stay 0.
    if (image.width % 8 != 0) {
      const uint8_t mask = static_cast<uint8_t>(0xFF << (8 - image.width % 8));
      for (int32_t y = 0; y < image.height; ++y) out[(y + 1) * image.RowBytes() - 1] &= mask;
    }
  }
  return out;
}

TEST_P(CcittTiffcpCases, DecodesToTheOriginalBitmap) {
  if (!testing::ToolAvailable("tiffcp")) GTEST_SKIP() << "tiffcp (libtiff-tools) is missing";
  const TiffCase& c = GetParam();
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  // A width that is no multiple of 8 and above the longest make-up run.
  for (const auto& [width, height] : {std::pair{2601, 37}, std::pair{1728, 61}, std::pair{13, 9}}) {
    const testing::BilevelImage image = testing::MakeTestImage(width, height, 7 + width);
    const auto strip = testing::CodeWithTiffcp(image, c.compression);
    ASSERT_TRUE(strip.has_value()) << c.compression;
    for (bool black_is_1 : {false, true}) {
      for (bool with_rows : {false, true}) {
        CcittFaxParameters p = Params(c.k, width, with_rows ? height : 0);
        p.end_of_line = c.k >= 0;
        p.encoded_byte_align = c.byte_align;
        p.black_is_1 = black_is_1;
        // With Rows given, no end-of-block code is needed to stop.
        p.end_of_block = !with_rows;
        for (size_t piece : {size_t{1}, size_t{4096}}) {
          MemoryFaxInput input(strip->data, piece);
          std::vector<uint8_t> out;
          EXPECT_NO_ENGINE_ERROR(ctx, out = DecodeAll(ctx, p, input, 1000));
          EXPECT_EQ(out, Expected(image, black_is_1))
              << c.compression << " " << width << "x" << height << " BlackIs1 " << black_is_1
              << " Rows " << with_rows << " piece " << piece;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tiffcp, CcittTiffcpCases,
    ::testing::Values(TiffCase{"G3", "g3", 0, false}, TiffCase{"G3Fill", "g3:fill", 0, true},
                      TiffCase{"G3TwoD", "g3:2d", 4, false},
                      TiffCase{"G3TwoDFill", "g3:2d:fill", 4, true},
                      TiffCase{"G4", "g4", -1, false}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(CcittFaxDecoderTest, RewindDecodesTheSameRowsAgain) {
  if (!testing::ToolAvailable("tiffcp")) GTEST_SKIP() << "tiffcp (libtiff-tools) is missing";
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const testing::BilevelImage image = testing::MakeTestImage(300, 40, 3);
  const auto strip = testing::CodeWithTiffcp(image, "g4");
  ASSERT_TRUE(strip.has_value());
  MemoryFaxInput input(strip->data, 100);
  EXPECT_NO_ENGINE_ERROR(ctx, {
    CcittFaxDecoder decoder(ctx, Params(-1, 300), input);
    std::vector<uint8_t> first(500);
    ASSERT_EQ(decoder.Decode(first), 500u);
    input.Rewind();
    decoder.Rewind();
    std::vector<uint8_t> all(image.bits.size() + 10);
    all.resize(decoder.Decode(all));
    EXPECT_EQ(all, Expected(image, false));
  });
}

}  // namespace
}  // namespace scryva
