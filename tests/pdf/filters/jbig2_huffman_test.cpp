// Huffman coding in the JBIG2 decoder: the standard tables as typed, decoding of their
// codes, custom tables from tables segments, and the symbol-ID tables of text regions.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/filters/jbig2/huffman_table.h"
#include "pdf/filters/jbig2/jbig2_cursor.h"
#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_integer_decoder.h"
#include "pdf/filters/jbig2/jbig2_status.h"
#include "pdf/filters/jbig2/standard_huffman_tables.h"
#include "pdf/filters/jbig2/tables_segment.h"
#include "pdf/filters/jbig2/text_region.h"
#include "runtime/try_frame.h"
#include "tests/pdf/filters/jbig2_test_coders.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::BitWriter;

#define EXPECT_JBIG2_STATUS(ctx, statement, status) \
  EXPECT_ENGINE_ERROR(ctx, statement, ::scryva::kJbig2StatusDomain, status)

// Bits written as a string of '0' and '1' (other characters are ignored).
std::vector<uint8_t> Bits(std::string_view text) {
  BitWriter bits;
  for (char c : text) {
    if (c == '0' || c == '1') bits.Put(c == '1' ? 1 : 0, 1);
  }
  return bits.Bytes();
}

// Every standard table is a complete prefix code (no bit string is left without a line, none
// is claimed twice) over ranges that follow each other without gaps: a mistyped prefix or range
// length breaks one or the other.
TEST(Jbig2StandardTablesTest, AreCompleteCodesOverContiguousRanges) {
  for (int number = 1; number <= kJbig2StandardTableCount; ++number) {
    SCOPED_TRACE("table B." + std::to_string(number));
    const auto lines = Jbig2StandardTableLines(number);
    uint64_t kraft = 0;  // in units of 2^-32
    for (const Jbig2HuffmanLine& line : lines) {
      ASSERT_GT(line.prefix_length, 0);
      kraft += uint64_t{1} << (32 - line.prefix_length);
    }
    EXPECT_EQ(kraft, uint64_t{1} << 32);
    const Jbig2HuffmanLine* first = nullptr;
    int64_t next = 0;
    for (const Jbig2HuffmanLine& line : lines) {
      if (line.oob || line.range_length == 32) continue;
      // B.5 (height steps that may be negative) has no line for 0, the step that never
      // occurs.
      if (first != nullptr) {
        EXPECT_EQ(line.range_low, number == 5 && next == 0 ? 1 : next);
      }
      if (first == nullptr) first = &line;
      next = line.range_low + (int64_t{1} << line.range_length);
    }
    for (const Jbig2HuffmanLine& line : lines) {
      if (line.lower) {
        EXPECT_EQ(line.range_low, first->range_low - 1);
      } else if (line.range_length == 32) {
        EXPECT_EQ(line.range_low, next);
      }
    }
  }
}

struct CodeCase {
  int table;
  const char* bits;
  int64_t value;
  bool oob;
};

void PrintTo(const CodeCase& c, std::ostream* out) { *out << "B." << c.table << " " << c.bits; }

class Jbig2StandardCodes : public ::testing::TestWithParam<CodeCase> {};

// Codes of the standard tables as the tables' own encodings give them: the first line, range
// bits, the lower range line counting down, the upper range line, and out-of-band.
TEST_P(Jbig2StandardCodes, DecodeToTheirValues) {
  const CodeCase& c = GetParam();
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<uint8_t> data = Bits(c.bits);
  EXPECT_NO_ENGINE_ERROR(ctx, {
    Jbig2Heap heap(ctx, {});
    Jbig2StandardTables tables(heap);
    Jbig2Cursor cursor(ctx, data);
    bool oob = false;
    EXPECT_EQ(tables.Get(c.table).Decode(cursor, oob), c.value);
    EXPECT_EQ(oob, c.oob);
  });
}

const char kZeros32[] = "00000000000000000000000000000000";
const char kOne32[] = "00000000000000000000000000000001";

INSTANTIATE_TEST_SUITE_P(
    Cases, Jbig2StandardCodes,
    ::testing::Values(
        CodeCase{1, "0 0101", 5, false}, CodeCase{1, "10 00000000", 16, false},
        CodeCase{1, "110 0000000000000000", 272, false},
        CodeCase{1, "111 00000000000000000000000000000001", 65809, false},
        CodeCase{2, "0", 0, false}, CodeCase{2, "10", 1, false},
        CodeCase{2, "1110 111", 10, false},
        CodeCase{2, "111110 00000000000000000000000000000000", 75, false},
        CodeCase{2, "111111", 0, true},
        CodeCase{3, "11111110 11111111", -1, false},
        CodeCase{3, "11111110 00000000", -256, false},
        CodeCase{3, "11111111 00000000000000000000000000000000", -257, false},
        CodeCase{3, "11111111 00000000000000000000000000000001", -258, false},
        CodeCase{3, "1111110 00000000000000000000000000000000", 75, false},
        CodeCase{3, "111110", 0, true},
        CodeCase{4, "0", 1, false},
        CodeCase{4, "11111 00000000000000000000000000000000", 76, false},
        CodeCase{5, "1111110 00000000", -256, false},
        CodeCase{5, "1111111 00000000000000000000000000000000", -257, false},
        CodeCase{6, "00 0000000", 0, false}, CodeCase{6, "11100 0000000000", -2048, false},
        CodeCase{6, "111110 00000000000000000000000000000000", -2049, false},
        CodeCase{6, "111111 00000000000000000000000000000000", 2048, false},
        CodeCase{7, "011 0000000000", 1024, false}, CodeCase{7, "000 00000000", -512, false},
        CodeCase{7, "11110 00000000000000000000000000000000", -1025, false},
        CodeCase{7, "11111 00000000000000000000000000000000", 2048, false},
        CodeCase{8, "01", 0, true}, CodeCase{8, "00 1", 1, false},
        CodeCase{9, "00", 0, true}, CodeCase{10, "10", 0, true},
        CodeCase{10, "01 000000", 6, false},
        CodeCase{11, "0", 1, false}, CodeCase{11, "10 1", 3, false},
        CodeCase{12, "110 1", 4, false}, CodeCase{13, "100", 2, false},
        CodeCase{14, "0", 0, false}, CodeCase{14, "100", -2, false},
        CodeCase{14, "111", 2, false}, CodeCase{15, "0", 0, false},
        CodeCase{15, "1111100 0000", -24, false},
        CodeCase{15, "1111110 00000000000000000000000000000000", -25, false},
        CodeCase{15, "1111111 00000000000000000000000000000011", 28, false}),
    [](const auto& case_info) { return "Case" + std::to_string(case_info.index); });

TEST(Jbig2HuffmanTableTest, UnusableTablesAreMalformed) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  Jbig2Heap heap(ctx, {});
  auto build = [&](std::vector<Jbig2HuffmanLine> lines) {
    Jbig2HuffmanTable table(heap);
    table.Build(lines);
  };
  // A prefix or a range longer than 32 bits (a tables segment can say up to 255): no shift
  // of that size is made and no 2^L table is asked for.
  EXPECT_JBIG2_STATUS(ctx, build({{0, 33, 0, false, false}}), kJbig2Malformed);
  EXPECT_JBIG2_STATUS(ctx, build({{0, 255, 0, false, false}}), kJbig2Malformed);
  EXPECT_JBIG2_STATUS(ctx, build({{0, 1, 33, false, false}}), kJbig2Malformed);
  // Three one-bit codes: one would be the prefix of another.
  EXPECT_JBIG2_STATUS(ctx,
                      build({{0, 1, 0, false, false}, {1, 1, 0, false, false},
                             {2, 1, 0, false, false}}),
                      kJbig2Malformed);
  // 32 is allowed.
  EXPECT_NO_ENGINE_ERROR(ctx, build({{0, 32, 32, false, false}, {0, 1, 0, false, false}}));
}

TEST(Jbig2HuffmanTableTest, BitsOutsideTheCodeAreMalformedAndShortDataTruncated) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  Jbig2Heap heap(ctx, {});
  Jbig2HuffmanTable table(heap);
  // One line of code "0" with 4 range bits: "1" starts no code.
  EXPECT_NO_ENGINE_ERROR(ctx, table.Build(std::vector<Jbig2HuffmanLine>{{0, 1, 4, false, false}}));
  auto decode = [&](std::string_view text) {
    const std::vector<uint8_t> data = Bits(text);
    Jbig2Cursor cursor(ctx, data);
    bool oob = false;
    return table.Decode(cursor, oob);
  };
  EXPECT_JBIG2_STATUS(ctx, decode("10000000"), kJbig2Malformed);
  // A table without codes matches nothing (and reads nothing).
  Jbig2HuffmanTable empty(heap);
  EXPECT_NO_ENGINE_ERROR(ctx, empty.Build(std::vector<Jbig2HuffmanLine>{{0, 0, 4, false, false}}));
  const std::vector<uint8_t> zero = {0};
  EXPECT_JBIG2_STATUS(ctx, {
    Jbig2Cursor cursor(ctx, zero);
    bool oob = false;
    empty.Decode(cursor, oob);
  }, kJbig2Malformed);
  // Range bits past the end of the data.
  const std::vector<uint8_t> short_data = {0x00};
  EXPECT_JBIG2_STATUS(ctx, {
    Jbig2Cursor cursor(ctx, short_data);
    bool oob = false;
    table.Decode(cursor, oob);
    table.Decode(cursor, oob);
  }, kJbig2Truncated);
}

// A tables segment decoded in a stream, then its table used on bits.
struct TablesCase {
  const char* name;
  std::vector<uint8_t> segment;
  int32_t status;
  // With status 0: bits and the value (or out-of-band) they decode to.
  std::vector<std::pair<std::string, int64_t>> values;
  std::string oob_bits;
};

void PrintTo(const TablesCase& c, std::ostream* out) { *out << c.name; }

class Jbig2TablesSegmentCases : public ::testing::TestWithParam<TablesCase> {};

TEST_P(Jbig2TablesSegmentCases, BuildTheirTable) {
  const TablesCase& c = GetParam();
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<uint8_t> stream = testing::Stream(
      {{0, 48, {}, 1, testing::PageInfo(4, 4)}, {1, 53, {}, 1, c.segment}});
  Jbig2Decoder decoder(ctx, {}, stream);
  const auto error = TryRun(ctx, [&] { decoder.DecodeAll(); });
  if (c.status != 0) {
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(std::string_view(error->domain), kJbig2StatusDomain);
    EXPECT_EQ(error->code, c.status);
    return;
  }
  ASSERT_FALSE(error.has_value()) << error->code;
  const Jbig2HuffmanTable* table = Jbig2SegmentTable(decoder.PageSegment(1));
  ASSERT_NE(table, nullptr);
  for (const auto& entry : c.values) {
    SCOPED_TRACE(entry.first);
    const std::vector<uint8_t> data = Bits(entry.first);
    EXPECT_NO_ENGINE_ERROR(ctx, {
      Jbig2Cursor cursor(ctx, data);
      bool oob = true;
      EXPECT_EQ(table->Decode(cursor, oob), entry.second);
      EXPECT_FALSE(oob);
    });
  }
  if (!c.oob_bits.empty()) {
    const std::vector<uint8_t> data = Bits(c.oob_bits);
    EXPECT_NO_ENGINE_ERROR(ctx, {
      Jbig2Cursor cursor(ctx, data);
      bool oob = false;
      table->Decode(cursor, oob);
      EXPECT_TRUE(oob);
    });
  }
}

std::vector<TablesCase> MakeTablesCases() {
  using testing::TablesSegment;
  std::vector<TablesCase> cases;
  // Lines 0-7 (code 0), 8-15 (10), 16-19 (110); below 0 (1110) and from 20 (1111).
  cases.push_back({"RangesAndRangeLines",
                   TablesSegment(3, 3, 0, 20, {{1, 3}, {2, 3}, {3, 2}}, 4, 4),
                   0,
                   {{"0 101", 5},
                    {"10 000", 8},
                    {"110 11", 19},
                    {std::string("1110 ") + kZeros32, -1},
                    {std::string("1110 ") + kOne32, -2},
                    {std::string("1111 ") + kOne32, 21}},
                   ""});
  cases.push_back({"OutOfBandLine",
                   TablesSegment(3, 3, -4, 4, {{2, 3}}, 2, 3, 3), 0, {{"00 111", 3}}, "101"});
  // A range that does not reach HTHIGH is still one line; the lines stop at the first that
  // reaches it.
  cases.push_back({"LowAboveHigh", TablesSegment(2, 2, 10, 5, {{1, 1}}, 2, 2), 0,
                   {{"0 1", 11}}, ""});
  // Lengths the fields can hold but no table can use.
  cases.push_back({"PrefixLengthBeyond32", TablesSegment(6, 2, 0, 2, {{40, 1}}, 1, 1),
                   kJbig2Malformed, {}, ""});
  cases.push_back({"LowerLinePrefixBeyond32", TablesSegment(8, 2, 0, 2, {{1, 1}}, 200, 1),
                   kJbig2Malformed, {}, ""});
  cases.push_back({"RangeLengthBeyond32", TablesSegment(2, 6, 0, 2, {{1, 40}}, 2, 2),
                   kJbig2Malformed, {}, ""});
  {
    std::vector<uint8_t> cut = TablesSegment(3, 3, 0, 1000, {{1, 3}, {2, 3}}, 3, 3);
    cases.push_back({"LinesCutShort", cut, kJbig2Truncated, {}, ""});
  }
  cases.push_back({"HeaderCutShort", {0x22, 0, 0, 0, 0, 0}, kJbig2Truncated, {}, ""});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, Jbig2TablesSegmentCases, ::testing::ValuesIn(MakeTablesCases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Symbol-ID tables: code lengths run-length coded, then the table built from them.
struct SymbolIdCase {
  const char* name;
  uint64_t symbols;
  std::vector<std::pair<uint32_t, int>> runs;  // run codes with their extra bits (value, count)
  int32_t status;
  std::vector<int> lengths;  // with status 0: the lengths the runs give
};

void PrintTo(const SymbolIdCase& c, std::ostream* out) { *out << c.name; }

class Jbig2SymbolIdTables : public ::testing::TestWithParam<SymbolIdCase> {};

TEST_P(Jbig2SymbolIdTables, ReadTheirLengths) {
  const SymbolIdCase& c = GetParam();
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  // Every run code has 6 bits (code i is i); extra bits follow their code.
  BitWriter bits;
  for (int i = 0; i < 35; ++i) bits.Put(6, 4);
  for (const auto& [code, extra] : c.runs) {
    bits.Put(code, 6);
    if (code >= 32) bits.Put(static_cast<uint32_t>(extra), code == 32 ? 2 : code == 33 ? 3 : 7);
  }
  bits.Align();
  // The symbols' codes follow the table: one per symbol with a length, in order.
  const std::vector<testing::HuffmanCode> codes = testing::CanonicalCodes(c.lengths);
  for (const testing::HuffmanCode& code : codes) {
    if (code.length > 0) bits.Put(code.code, code.length);
  }
  const std::vector<uint8_t> data = bits.Bytes();
  Jbig2Heap heap(ctx, {});
  Jbig2HuffmanTable table(heap);
  Jbig2Cursor cursor(ctx, data);
  const auto error = TryRun(ctx, [&] { Jbig2ReadSymbolIdTable(heap, cursor, c.symbols, table); });
  if (c.status != 0) {
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, c.status);
    return;
  }
  ASSERT_FALSE(error.has_value()) << error->code;
  ASSERT_EQ(c.lengths.size(), c.symbols);
  for (size_t i = 0; i < c.lengths.size(); ++i) {
    if (c.lengths[i] == 0) continue;
    EXPECT_NO_ENGINE_ERROR(ctx, {
      bool oob = false;
      EXPECT_EQ(table.Decode(cursor, oob), static_cast<int64_t>(i));
    });
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Jbig2SymbolIdTables,
    ::testing::Values(
        SymbolIdCase{"PlainLengths", 6, {{2, 0}, {2, 0}, {3, 0}, {3, 0}, {0, 0}, {2, 0}}, 0,
                     {2, 2, 3, 3, 0, 2}},
        // 32 repeats the previous length 3 + extra times.
        SymbolIdCase{"RepeatPrevious", 7, {{3, 0}, {32, 3}}, 0, {3, 3, 3, 3, 3, 3, 3}},
        // 33 and 34 give 3 + extra and 11 + extra zero lengths.
        SymbolIdCase{"ShortZeroRun", 12, {{1, 0}, {33, 7}, {1, 0}}, 0,
                     {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        SymbolIdCase{"LongZeroRun", 13, {{2, 0}, {34, 0}, {2, 0}}, 0,
                     {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
        // A repeat with no length before it.
        SymbolIdCase{"RepeatFirst", 4, {{32, 0}}, kJbig2Malformed, {}},
        // Runs past the number of symbols.
        SymbolIdCase{"RepeatPastTheEnd", 4, {{3, 0}, {32, 3}}, kJbig2Malformed, {}},
        SymbolIdCase{"ZeroRunPastTheEnd", 5, {{1, 0}, {34, 0}}, kJbig2Malformed, {}},
        // Lengths no prefix code can have: three codes of one bit.
        SymbolIdCase{"OversubscribedLengths", 3, {{1, 0}, {1, 0}, {1, 0}}, kJbig2Malformed, {}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The symbol-ID contexts number 2^(code length + 1): their bytes count against the limit like
// a bitmap's, so a code length from a huge symbol count is refused before anything is
// allocated.
TEST(Jbig2IntegerContextsTest, SymbolIdStoreIsCappedByTheLimit) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  Jbig2Heap heap(ctx, Jbig2Limits{1 << 20});
  EXPECT_NO_ENGINE_ERROR(ctx, Jbig2IntegerContexts(heap, 18));
  EXPECT_JBIG2_STATUS(ctx, Jbig2IntegerContexts(heap, 20), kJbig2TooLarge);
  EXPECT_JBIG2_STATUS(ctx, Jbig2IntegerContexts(heap, 33), kJbig2TooLarge);
  EXPECT_EQ(Jbig2SymbolCodeLength(0), 0);
  EXPECT_EQ(Jbig2SymbolCodeLength(1), 0);
  EXPECT_EQ(Jbig2SymbolCodeLength(2), 1);
  EXPECT_EQ(Jbig2SymbolCodeLength(5), 3);
  EXPECT_EQ(Jbig2SymbolCodeLength(uint64_t{1} << 32), 32);
  EXPECT_EQ(Jbig2SymbolCodeLength((uint64_t{1} << 32) + 1), 33);
}

}  // namespace
}  // namespace scryva
