// Symbol dictionaries and text regions of the JBIG2 decoder, on small streams written by the
// test coders: height classes, export runs, placement by every corner with and without
// transposition, strips, refined instances, and every way such segments can be wrong.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_status.h"
#include "pdf/filters/jbig2/mq_decoder.h"
#include "pdf/filters/jbig2/refinement_region.h"
#include "pdf/filters/jbig2/symbol_dictionary.h"
#include "runtime/try_frame.h"
#include "tests/pdf/filters/jbig2_reference.h"
#include "tests/pdf/filters/jbig2_test_coders.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::ArithTextWriter;
using testing::BitWriter;
using testing::HuffmanDictionaryWriter;
using testing::HuffmanWriter;
using testing::Jbig2SegmentSpec;
using testing::PageInfo;
using testing::Picture;
using testing::Stream;
using testing::TextFlags;
using testing::TextRegionHeader;

constexpr uint8_t kSymbolDictionary = 0, kIntermediateText = 4, kImmediateText = 6,
                  kPageInformation = 48, kTables = 53;

const Picture kA = {"###", "#.."};
const Picture kB = {"##", ".#"};
const Picture kC = {"#", "#", "#"};
const Picture kE = {"#.#"};

// A dictionary of A and B (height 2), then C (height 3), all exported.
std::vector<uint8_t> DictionaryABC() {
  HuffmanDictionaryWriter d;
  d.HeightClass(2, {kA, kB});
  d.HeightClass(1, {kC});
  d.ExportRuns({0, 3});
  return d.Data(3, 3);
}

Picture ToPicture(const Jbig2Bitmap& bitmap) {
  Picture picture;
  for (uint32_t y = 0; y < bitmap.Height(); ++y) {
    picture.emplace_back();
    for (uint32_t x = 0; x < bitmap.Width(); ++x) {
      picture.back() += bitmap.GetPixel(x, y) != 0 ? '#' : '.';
    }
  }
  return picture;
}

std::vector<Picture> Exported(const Jbig2Segment& segment) {
  std::vector<Picture> out;
  const Jbig2BitmapList* list = Jbig2SegmentSymbols(segment);
  if (list == nullptr) return out;
  for (uint32_t i = 0; i < list->Count(); ++i) out.push_back(ToPicture(*list->Get(i)));
  return out;
}

// Decodes a stream to its page (1 = black) or its status.
struct Outcome {
  int32_t status = 0;
  Picture page;
};

Outcome Decode(const std::vector<uint8_t>& data, const Jbig2Limits& limits = {}) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  Outcome outcome;
  Jbig2Decoder decoder(ctx, {}, data, limits);
  const auto error = TryRun(ctx, [&] { decoder.DecodeAll(); });
  if (error) {
    EXPECT_EQ(std::string_view(error->domain), kJbig2StatusDomain);
    outcome.status = error->code;
    return outcome;
  }
  outcome.page = ToPicture(*decoder.FirstPageBitmap());
  return outcome;
}

TEST(Jbig2SymbolDictionaryTest, HeightClassesExportTheirSymbolsInDecodingOrder) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<uint8_t> data = Stream(
      {{0, kPageInformation, {}, 1, PageInfo(4, 4)}, {1, kSymbolDictionary, {}, 1, DictionaryABC()}});
  Jbig2Decoder decoder(ctx, {}, data);
  EXPECT_NO_ENGINE_ERROR(ctx, decoder.DecodeAll());
  EXPECT_EQ(Exported(decoder.PageSegment(1)), (std::vector<Picture>{kA, kB, kC}));
}

// Export runs alternate between left out and exported, starting with left out, over the input
// symbols (A, B, C from the first dictionary) and then the new ones (E).
struct ExportCase {
  const char* name;
  std::vector<int64_t> runs;
  uint32_t exported;  // SDNUMEXSYMS
  int32_t status;
  std::vector<Picture> expected;
};

void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.name; }

class Jbig2ExportRuns : public ::testing::TestWithParam<ExportCase> {};

TEST_P(Jbig2ExportRuns, ChooseTheExportedSymbols) {
  const ExportCase& c = GetParam();
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  HuffmanDictionaryWriter second;
  second.HeightClass(1, {kE});
  second.ExportRuns(c.runs);
  const std::vector<uint8_t> data =
      Stream({{0, kPageInformation, {}, 1, PageInfo(4, 4)},
              {1, kSymbolDictionary, {}, 1, DictionaryABC()},
              {2, kSymbolDictionary, {1}, 1, second.Data(c.exported, 1)}});
  Jbig2Decoder decoder(ctx, {}, data);
  const auto error = TryRun(ctx, [&] { decoder.DecodeAll(); });
  if (c.status != 0) {
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, c.status);
    return;
  }
  ASSERT_FALSE(error.has_value()) << error->code;
  EXPECT_EQ(Exported(decoder.PageSegment(2)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Jbig2ExportRuns,
    ::testing::Values(
        ExportCase{"EverythingAfterAnEmptyFirstRun", {0, 4}, 4, 0, {kA, kB, kC, kE}},
        ExportCase{"NothingWhenTheFirstRunCoversAll", {4}, 0, 0, {}},
        ExportCase{"InputAndNewSymbolsMixed", {0, 1, 2, 1}, 2, 0, {kA, kE}},
        ExportCase{"MiddleRun", {1, 2, 1}, 2, 0, {kB, kC}},
        // More exported than announced: the list keeps what it has room for.
        ExportCase{"MoreThanAnnounced", {0, 4}, 2, 0, {kA, kB}},
        // A run past the total, and runs that stop short of it with the data.
        ExportCase{"RunPastTheTotal", {3, 2}, 2, kJbig2Malformed, {}},
        ExportCase{"RunsEndBeforeTheTotal", {0, 2}, 2, kJbig2Truncated, {}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Two instances (A, then C one pixel after it) in one strip at T = 2 from S = 1: each corner,
// with and without transposition. Without it, S runs along x and the corner's bottom or top
// sits on T; transposed, S runs down y and the corner's left or right column sits on T.
struct CornerCase {
  const char* name;
  int corner;
  bool transposed;
  Picture expected;
};

void PrintTo(const CornerCase& c, std::ostream* out) { *out << c.name; }

class Jbig2TextCorners : public ::testing::TestWithParam<CornerCase> {};

TEST_P(Jbig2TextCorners, PlaceInstancesByTheirCorner) {
  const CornerCase& c = GetParam();
  TextFlags flags;
  flags.ref_corner = c.corner;
  flags.transposed = c.transposed;
  ArithTextWriter w(2);  // three symbols: two-bit IDs
  w.Dt(0);
  w.Dt(2);
  w.Fs(1);
  w.Id(0);  // A
  w.Ds(1);
  w.Id(2);  // C
  w.EndStrip();
  std::vector<uint8_t> text = TextRegionHeader(8, 6, 0, 0, flags, 2);
  const std::vector<uint8_t> coded = w.Finish();
  text.insert(text.end(), coded.begin(), coded.end());
  const std::vector<uint8_t> stream = Stream({{0, kPageInformation, {}, 1, PageInfo(8, 6)},
                                              {1, kSymbolDictionary, {}, 1, DictionaryABC()},
                                              {2, kImmediateText, {1}, 1, text}});
  const Outcome outcome = Decode(stream);
  ASSERT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.page, c.expected);
  if (const auto reference = testing::Jbig2decPicture(stream)) {
    EXPECT_EQ(*reference, c.expected) << "jbig2dec";
  }
}

const Picture kAlongX = {"........", "........", ".####...", ".#..#...", "....#...", "........"};
const Picture kAlongXFromBottom = {"....#...", ".####...", ".#..#...",
                                   "........", "........", "........"};
const Picture kDownFromLeft = {"........", "..###...", "..#.....", "..#.....", "..#.....",
                               "..#....."};
const Picture kDownFromRight = {"........", "###.....", "#.......", "..#.....", "..#.....",
                                "..#....."};

INSTANTIATE_TEST_SUITE_P(
    Cases, Jbig2TextCorners,
    ::testing::Values(CornerCase{"TopLeft", 1, false, kAlongX},
                      CornerCase{"TopRight", 3, false, kAlongX},
                      CornerCase{"BottomLeft", 0, false, kAlongXFromBottom},
                      CornerCase{"BottomRight", 2, false, kAlongXFromBottom},
                      CornerCase{"TransposedTopLeft", 1, true, kDownFromLeft},
                      CornerCase{"TransposedBottomLeft", 0, true, kDownFromLeft},
                      CornerCase{"TransposedTopRight", 3, true, kDownFromRight},
                      CornerCase{"TransposedBottomRight", 2, true, kDownFromRight}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Text regions that decode, and every way they can be wrong.
struct TextCase {
  const char* name;
  std::vector<uint8_t> stream;
  int32_t status;
  Picture expected;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class Jbig2TextRegions : public ::testing::TestWithParam<TextCase> {};

TEST_P(Jbig2TextRegions, DecodeAsExpected) {
  const TextCase& c = GetParam();
  const Outcome outcome = Decode(c.stream, Jbig2Limits{1 << 20});
  EXPECT_EQ(outcome.status, c.status);
  if (c.status == 0) {
    EXPECT_EQ(outcome.page, c.expected);
    // jbig2dec agrees, where it is installed.
    if (const auto reference = testing::Jbig2decPicture(c.stream)) {
      EXPECT_EQ(*reference, c.expected) << "jbig2dec";
    }
  }
}

std::vector<uint8_t> WithData(std::vector<uint8_t> header, const std::vector<uint8_t>& coded) {
  header.insert(header.end(), coded.begin(), coded.end());
  return header;
}

std::vector<TextCase> MakeTextCases() {
  std::vector<TextCase> cases;
  const Jbig2SegmentSpec page = {0, kPageInformation, {}, 1, PageInfo(6, 4)};
  const Jbig2SegmentSpec abc = {1, kSymbolDictionary, {}, 1, DictionaryABC()};
  {
    // Two strips of two rows (T within a strip coded apart), and a negative S offset: each
    // step between instances is coded one larger than it is.
    TextFlags flags;
    flags.log_strips = 1;
    flags.ds_offset = -1;
    ArithTextWriter w(2);
    w.Dt(0);
    w.Dt(0);  // strip T 0
    w.Fs(0);
    w.It(1);
    w.Id(1);  // B at (0, 1)
    w.Ds(3);  // one pixel after B
    w.It(0);
    w.Id(2);  // C at (3, 0)
    w.EndStrip();
    w.Dt(1);  // strip T 2
    w.Fs(4);
    w.It(1);
    w.Id(1);  // B at (4, 3)
    w.EndStrip();
    cases.push_back({"StripsAndNegativeOffset",
                     Stream({page, abc,
                             {2, kImmediateText, {1}, 1,
                              WithData(TextRegionHeader(6, 4, 0, 0, flags, 3), w.Finish())}}),
                     0, {"...#..", "##.#..", ".#.#..", "....##"}});
  }
  {
    // Overlapping instances combined by XOR into a region that starts black (default pixel
    // 1), placed at (1, 1) on the page.
    TextFlags flags;
    flags.combination_op = 2;
    flags.default_pixel = 1;
    ArithTextWriter w(2);
    w.Dt(0);
    w.Dt(0);
    w.Fs(0);
    w.Id(0);
    w.Ds(-1);  // the second A starts one pixel after the first
    w.Id(0);
    w.EndStrip();
    cases.push_back({"XorOverDefaultPixelOne",
                     Stream({page, abc,
                             {2, kImmediateText, {1}, 1,
                              WithData(TextRegionHeader(5, 2, 1, 1, flags, 2), w.Finish())}}),
                     0, {"......", "..##.#", "...###", "......"}});
  }
  {
    // A region referring to two dictionaries numbers the second's symbols after the first's:
    // ID 3 is E.
    HuffmanDictionaryWriter second;
    second.HeightClass(1, {kE});
    second.ExportRuns({0, 1});
    ArithTextWriter w(2);
    w.Dt(0);
    w.Dt(1);
    w.Fs(2);
    w.Id(3);
    w.EndStrip();
    cases.push_back({"SecondDictionaryNumberedAfterTheFirst",
                     Stream({page, abc, {2, kSymbolDictionary, {}, 1, second.Data(1, 1)},
                             {3, kImmediateText, {1, 2}, 1,
                              WithData(TextRegionHeader(6, 4, 0, 0, {}, 1), w.Finish())}}),
                     0, {"......", "..#.#.", "......", "......"}});
  }
  {
    // The same placement with Huffman coding: the symbol-ID table, then DT (B.11), FS (B.6),
    // the IDs, DS (B.8) ending the strip out of band.
    BitWriter bits;
    const auto codes = testing::PutSymbolIdTable(bits, {2, 2, 1});
    HuffmanWriter::Standard(11).Put(bits, 1);
    HuffmanWriter::Standard(11).Put(bits, 2);
    HuffmanWriter::Standard(6).Put(bits, 1);
    bits.Put(codes[0].code, codes[0].length);  // A
    HuffmanWriter::Standard(8).Put(bits, 1);
    bits.Put(codes[2].code, codes[2].length);  // C
    HuffmanWriter::Standard(8).PutOob(bits);
    TextFlags flags;
    flags.huffman = true;
    cases.push_back({"HuffmanCoded",
                     Stream({page, abc,
                             {2, kImmediateText, {1}, 1,
                              WithData(TextRegionHeader(6, 4, 0, 0, flags, 2), bits.Bytes())}}),
                     0, {"......", ".####.", ".#..#.", "....#."}});
    // A table selector of 2 for a field with two standard tables.
    cases.push_back({"FsTableSelectorTwo",
                     Stream({page, abc,
                             {2, kImmediateText, {1}, 1,
                              WithData(TextRegionHeader(6, 4, 0, 0, flags, 2, 0x0002),
                                       bits.Bytes())}}),
                     kJbig2Malformed, {}});
    // A custom table asked for with no tables segment referred to: missing when first used.
    cases.push_back({"CustomTableMissing",
                     Stream({page, abc,
                             {2, kImmediateText, {1}, 1,
                              WithData(TextRegionHeader(6, 4, 0, 0, flags, 2, 0x0030),
                                       bits.Bytes())}}),
                     kJbig2Malformed, {}});
  }
  {
    // A symbol ID past the symbols (three symbols, ID 3).
    ArithTextWriter w(2);
    w.Dt(0);
    w.Dt(0);
    w.Fs(0);
    w.Id(3);
    w.EndStrip();
    cases.push_back({"SymbolIdPastTheSymbols",
                     Stream({page, abc,
                             {2, kImmediateText, {1}, 1,
                              WithData(TextRegionHeader(6, 4, 0, 0, {}, 1), w.Finish())}}),
                     kJbig2Malformed, {}});
  }
  {
    // A reference that is not a dictionary or a table, and one that is not a symbol
    // dictionary for an arithmetic symbol dictionary.
    cases.push_back({"TextRegionReferringToPageInformation",
                     Stream({page, abc,
                             {2, kImmediateText, {0}, 1, TextRegionHeader(6, 4, 0, 0, {}, 1)}}),
                     kJbig2BadReferenceType, {}});
    const std::vector<uint8_t> table =
        testing::TablesSegment(2, 2, 0, 4, {{1, 2}}, 2, 2);
    std::vector<uint8_t> arithmetic_dictionary = {0x00, 0x00, 3, 0xFF, 0xFD, 0xFF, 2, 0xFE,
                                                  0xFE, 0xFE};
    testing::PutU32(arithmetic_dictionary, 0);
    testing::PutU32(arithmetic_dictionary, 0);
    cases.push_back({"ArithmeticDictionaryReferringToATable",
                     Stream({page, {1, kTables, {}, 1, table},
                             {2, kSymbolDictionary, {1}, 1, arithmetic_dictionary}}),
                     kJbig2BadReferenceType, {}});
    // Contexts reused that no referred dictionary retained.
    arithmetic_dictionary[0] = 0x01;  // bit 8: contexts used
    cases.push_back({"ReusedContextsNotRetained",
                     Stream({page, abc, {2, kSymbolDictionary, {1}, 1, arithmetic_dictionary}}),
                     kJbig2NoRetainedContexts, {}});
  }
  {
    // Arithmetic data that runs out while the decoded values keep a loop going: instances at
    // the same place (four billion announced), and empty height classes. Past the data the
    // decoder goes on with the values it adapted to; decoding stops once the data is spent.
    HuffmanDictionaryWriter one;
    one.HeightClass(1, {kE});
    one.ExportRuns({0, 1});
    testing::MqEncoder text;
    uint8_t iadt[512] = {}, iafs[512] = {}, iads[512] = {};
    testing::EncodeInteger(text, iadt, 0);
    testing::EncodeInteger(text, iadt, 0);
    testing::EncodeInteger(text, iafs, 0);
    for (int i = 0; i < 200; ++i) testing::EncodeInteger(text, iads, -2);
    cases.push_back({"InstancesBeyondTheData",
                     Stream({page, {1, kSymbolDictionary, {}, 1, one.Data(1, 1)},
                             {2, kImmediateText, {1}, 1,
                              WithData(TextRegionHeader(6, 4, 0, 0, {}, 0xFFFFFFFF),
                                       text.Finish())}}),
                     kJbig2Truncated, {}});
    testing::MqEncoder classes;
    uint8_t iadh[512] = {}, iadw[512] = {};
    for (int i = 0; i < 200; ++i) {
      testing::EncodeInteger(classes, iadh, 0);
      testing::EncodeInteger(classes, iadw, 0, true);
    }
    std::vector<uint8_t> dictionary = {0x00, 0x00, 3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE};
    testing::PutU32(dictionary, 1);
    testing::PutU32(dictionary, 1);
    cases.push_back({"HeightClassesBeyondTheData",
                     Stream({page, {1, kSymbolDictionary, {}, 1,
                                    WithData(dictionary, classes.Finish())}}),
                     kJbig2Truncated, {}});
    // Announced counts whose lists would pass the bitmap limit are refused before anything
    // is allocated for them.
    std::vector<uint8_t> huge = {0x00, 0x01};
    testing::PutU32(huge, 0xFFFFFFFF);
    testing::PutU32(huge, 0xFFFFFFFF);
    cases.push_back({"SymbolCountsBeyondTheLimit",
                     Stream({page, {1, kSymbolDictionary, {}, 1, huge}}), kJbig2TooLarge, {}});
  }
  {
    // A symbol-ID table whose first run code repeats a length that is not there.
    BitWriter bits;
    for (int i = 0; i < 35; ++i) bits.Put(6, 4);
    bits.Put(32, 6);
    bits.Put(0, 2);
    TextFlags flags;
    flags.huffman = true;
    cases.push_back({"SymbolIdTableStartingWithARepeat",
                     Stream({page, abc,
                             {2, kImmediateText, {1}, 1,
                              WithData(TextRegionHeader(6, 4, 0, 0, flags, 1), bits.Bytes())}}),
                     kJbig2Malformed, {}});
  }
  {
    // An intermediate text region stays with its segment: the page is left as it was.
    ArithTextWriter w(2);
    w.Dt(0);
    w.Dt(0);
    w.Fs(0);
    w.Id(0);
    w.EndStrip();
    cases.push_back({"IntermediateRegionStaysOffThePage",
                     Stream({page, abc,
                             {2, kIntermediateText, {1}, 1,
                              WithData(TextRegionHeader(6, 4, 0, 0, {}, 1), w.Finish())}}),
                     0, {"......", "......", "......", "......"}});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, Jbig2TextRegions, ::testing::ValuesIn(MakeTextCases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// A refined instance is the symbol grown by (RDW, RDH), refined with the reference shifted by
// floor(RDW / 2) + RDX and floor(RDH / 2) + RDY: halving rounds down, also below zero. The
// instance's pixels must be those of the refinement decoded directly at that offset (and, for
// the test to mean something, not those at the offset rounded the other way).
struct RefinementCase {
  int64_t dw, dh, dx, dy;
  int32_t reference_dx, reference_dy;
};

void PrintTo(const RefinementCase& c, std::ostream* out) {
  *out << "RDW " << c.dw << " RDH " << c.dh << " RDX " << c.dx << " RDY " << c.dy;
}

class Jbig2RefinedInstances : public ::testing::TestWithParam<RefinementCase> {};

TEST_P(Jbig2RefinedInstances, UseTheHalvedSizeChangeAsOffset) {
  const RefinementCase& c = GetParam();
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const Picture symbol = {"#.##.#..##.#", "##..##.#..##", ".####..###..", "#..#.##.#.##",
                          "##.##..##..#", ".#.#.####.#."};
  HuffmanDictionaryWriter d;
  d.HeightClass(6, {symbol});
  d.ExportRuns({0, 1});
  const std::vector<uint8_t> refinement = {0x3A, 0x91, 0x7F, 0x00, 0x55, 0xC3, 0x1E, 0x6D,
                                           0x9B, 0x24, 0xE8, 0x47, 0xB2, 0x0F, 0x63, 0xD9,
                                           0x11, 0x8C, 0xFF, 0xAC};
  // Huffman text region, one instance at (1, 1), refined with template 1; size changes and
  // offsets with B.15, the refinement's byte count with B.1.
  BitWriter bits;
  const auto codes = testing::PutSymbolIdTable(bits, {1});
  HuffmanWriter::Standard(11).Put(bits, 1);
  HuffmanWriter::Standard(11).Put(bits, 2);
  HuffmanWriter::Standard(6).Put(bits, 1);
  bits.Put(codes[0].code, codes[0].length);
  bits.Put(1, 1);  // refined
  for (int64_t v : {c.dw, c.dh, c.dx, c.dy}) HuffmanWriter::Standard(15).Put(bits, v);
  HuffmanWriter::Standard(1).Put(bits, static_cast<int64_t>(refinement.size()));
  bits.Align();
  for (uint8_t b : refinement) bits.Put(b, 8);
  HuffmanWriter::Standard(8).PutOob(bits);
  TextFlags flags;
  flags.huffman = true;
  flags.refine = true;
  flags.refinement_template = 1;
  std::vector<uint8_t> text = TextRegionHeader(20, 12, 0, 0, flags, 1, 0x1540);
  const std::vector<uint8_t> coded = bits.Bytes();
  text.insert(text.end(), coded.begin(), coded.end());
  const std::vector<uint8_t> data =
      Stream({{0, kPageInformation, {}, 1, PageInfo(20, 12)},
              {1, kSymbolDictionary, {}, 1, d.Data(1, 1)},
              {2, kImmediateText, {1}, 1, text}});
  Jbig2Decoder decoder(ctx, {}, data);
  const auto error = TryRun(ctx, [&] { decoder.DecodeAll(); });
  ASSERT_FALSE(error.has_value()) << error->code;
  const Jbig2Bitmap* page = decoder.FirstPageBitmap();
  ASSERT_NE(page, nullptr);

  // The refinement decoded on its own at an offset.
  auto refine = [&](int32_t dx, int32_t dy) {
    Picture out;
    EXPECT_NO_ENGINE_ERROR(ctx, {
      Jbig2Heap heap(ctx, {});
      Jbig2BitmapHandle reference = Jbig2AllocBitmap(heap, 12, 6, 0);
      for (size_t y = 0; y < 6; ++y) {
        for (size_t x = 0; x < 12; ++x) {
          reference->SetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                              testing::PixelOf(symbol, x, y));
        }
      }
      Jbig2BitmapHandle refined = Jbig2AllocBitmap(heap, 12 + c.dw, 6 + c.dh, 0);
      Jbig2RefinementParameters p;
      p.template_id = 1;
      p.reference = reference.Get();
      p.reference_dx = dx;
      p.reference_dy = dy;
      Jbig2ContextStore contexts(heap, 16);
      MqDecoder mq(refinement);
      EXPECT_EQ(Jbig2DecodeRefinementBitmap(mq, contexts, p, *refined), refined->Height());
      out = ToPicture(*refined);
    });
    return out;
  };
  const Picture expected = refine(c.reference_dx, c.reference_dy);
  Picture placed;
  for (size_t y = 0; y < expected.size(); ++y) {
    placed.emplace_back();
    for (size_t x = 0; x < expected[0].size(); ++x) {
      placed.back() += page->GetPixel(1 + static_cast<int64_t>(x), 1 + static_cast<int64_t>(y))
                           ? '#' : '.';
    }
  }
  EXPECT_EQ(placed, expected);
  EXPECT_NE(refine(c.reference_dx + 1, c.reference_dy), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Jbig2RefinedInstances,
                         ::testing::Values(RefinementCase{-3, 0, 0, 0, -2, 0},
                                           RefinementCase{-3, -1, 1, 0, -1, -1},
                                           RefinementCase{-2, 0, 0, 0, -1, 0},
                                           RefinementCase{3, 2, 0, -1, 1, 0},
                                           RefinementCase{0, 0, 2, 1, 2, 1}),
                         [](const auto& case_info) {
                           return "Case" + std::to_string(case_info.index);
                         });

// A Huffman-coded dictionary whose new symbol is an aggregate of two input symbols: a text
// region of its own, coded with tables B.6, B.8, B.11 and fixed two-bit symbol IDs (four
// symbols: A, B, C and the new one).
TEST(Jbig2SymbolDictionaryTest, HuffmanAggregateComposesItsInstances) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  BitWriter bits;
  HuffmanWriter::Standard(4).Put(bits, 2);   // height 2
  HuffmanWriter::Standard(2).Put(bits, 5);   // width 5
  HuffmanWriter::Standard(1).Put(bits, 2);   // two instances
  HuffmanWriter::Standard(11).Put(bits, 1);  // strip T -1
  HuffmanWriter::Standard(11).Put(bits, 1);  // strip T 0
  HuffmanWriter::Standard(6).Put(bits, 0);
  bits.Put(0, 2);  // A
  bits.Put(0, 1);  // not refined
  HuffmanWriter::Standard(8).Put(bits, 1);
  bits.Put(1, 2);  // B
  bits.Put(0, 1);
  HuffmanWriter::Standard(8).PutOob(bits);
  HuffmanWriter::Standard(2).PutOob(bits);   // end of the height class
  HuffmanWriter::Standard(1).Put(bits, 3);   // inputs left out
  HuffmanWriter::Standard(1).Put(bits, 1);   // the new symbol exported
  // SDHUFF, SDREFAGG, refinement template 1.
  std::vector<uint8_t> dictionary = {0x10, 0x03};
  testing::PutU32(dictionary, 1);
  testing::PutU32(dictionary, 1);
  const std::vector<uint8_t> coded = bits.Bytes();
  dictionary.insert(dictionary.end(), coded.begin(), coded.end());
  const std::vector<uint8_t> data = Stream({{0, kPageInformation, {}, 1, PageInfo(4, 4)},
                                            {1, kSymbolDictionary, {}, 1, DictionaryABC()},
                                            {2, kSymbolDictionary, {1}, 1, dictionary}});
  Jbig2Decoder decoder(ctx, {}, data);
  EXPECT_NO_ENGINE_ERROR(ctx, decoder.DecodeAll());
  EXPECT_EQ(Exported(decoder.PageSegment(2)), (std::vector<Picture>{{"#####", "#...#"}}));
}

// A symbol dictionary in the page data that goes on from a global one no region refers to:
// the global is decoded for it.
TEST(Jbig2SymbolDictionaryTest, PageDictionaryReachesAGlobalOneNoRegionUses) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<uint8_t> globals =
      Stream({{0, kSymbolDictionary, {}, 0, DictionaryABC()}});
  HuffmanDictionaryWriter second;
  second.HeightClass(1, {kE});
  second.ExportRuns({2, 2});
  const std::vector<uint8_t> page = Stream({{1, kPageInformation, {}, 1, PageInfo(4, 4)},
                                            {2, kSymbolDictionary, {0}, 1, second.Data(2, 1)}});
  Jbig2Decoder decoder(ctx, globals, page);
  EXPECT_NO_ENGINE_ERROR(ctx, decoder.DecodeAll());
  EXPECT_EQ(Exported(decoder.PageSegment(1)), (std::vector<Picture>{kC, kE}));
}

}  // namespace
}  // namespace scryva
