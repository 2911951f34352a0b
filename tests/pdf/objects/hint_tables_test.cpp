// The hint tables of linearized files: decoding the tables, the page lookups and byte ranges
// they answer, and the fall-back to the whole file when a file's hints cannot be trusted.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/io/data_source_stream.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/io/range_set.h"
#include "pdf/objects/hint_tables.h"
#include "pdf/objects/linearization_hints.h"
#include "pdf/objects/pdf_document.h"
#include "tests/pdf/objects/hint_fixture.h"
#include "tests/pdf/objects/raw_pdf.h"
#include "tests/support/recording_data_source.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva {
namespace {

using testing::HintBitWriter;
using testing::LinearizedFixture;

// Three pages, the first of them page 0, with 5, 4 and 6 objects: pages 1 and 2 begin with
// objects 1 and 5. Pages 1 and 2 use shared groups [1] and [0, 2]; group 0 lies in the first
// page, groups 1 and 2 in the shared objects section.
struct ExampleHints {
  uint64_t least_objects = 4;
  uint64_t first_page_location = 1000;
  uint64_t object_bits = 2;
  uint64_t least_length = 100;
  uint64_t length_bits = 8;
  uint64_t count_bits = 2;
  uint64_t id_bits = 2;
  std::vector<uint64_t> object_deltas{1, 0, 2};
  std::vector<uint64_t> length_deltas{50, 0, 20};
  std::vector<uint64_t> counts{0, 1, 2};
  std::vector<uint64_t> ids{1, 0, 2};
  uint64_t shared_first_object = 20;
  uint64_t shared_location = 5000;
  uint64_t first_page_entries = 1;
  uint64_t total_entries = 3;
  uint64_t least_group = 30;
  uint64_t group_bits = 4;
  std::vector<uint64_t> group_deltas{0, 5, 10};
  uint64_t outline_location = 500;
  // HintDocumentTest::Build points the locations at objects of its file.
  bool locate_in_file = true;

  // Set by Data(): where the shared object and outline tables begin.
  size_t shared_offset = 0;
  size_t outline_offset = 0;

  std::string Data() {
    HintBitWriter w;
    const uint64_t header[13] = {least_objects, first_page_location, object_bits, least_length,
                                 length_bits, 0, 0, 0, 0, count_bits, id_bits, 0, 1};
    const int widths[13] = {4, 4, 2, 4, 2, 4, 2, 4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 13; ++i) w.Field(header[i], widths[i]);
    for (uint64_t v : object_deltas) w.Bits(v, static_cast<int>(object_bits));
    w.Align();
    for (uint64_t v : length_deltas) w.Bits(v, static_cast<int>(length_bits));
    w.Align();
    for (uint64_t v : counts) w.Bits(v, static_cast<int>(count_bits));
    w.Align();
    for (uint64_t v : ids) w.Bits(v, static_cast<int>(id_bits));
    // Items the reader skips (fractional positions, content streams) stand in between.
    w.Field(0xFFFF, 2);
    shared_offset = w.Size();
    const uint64_t shared[7] = {shared_first_object, shared_location, first_page_entries,
                                total_entries, 0, least_group, group_bits};
    const int shared_widths[7] = {4, 4, 4, 4, 2, 4, 2};
    for (int i = 0; i < 7; ++i) w.Field(shared[i], shared_widths[i]);
    for (uint64_t v : group_deltas) w.Bits(v, static_cast<int>(group_bits));
    w.PadTo(w.Size() + 3);
    outline_offset = w.Size();
    for (uint64_t v : {uint64_t{30}, outline_location, uint64_t{2}, uint64_t{77}}) w.Field(v, 4);
    return w.Bytes();
  }
};

std::string Describe(const ByteRangeSet& set) { return testing::DescribeRanges(set); }

std::string Describe(EngineContext& ctx, std::initializer_list<std::pair<int64_t, int64_t>> ranges) {
  ByteRangeSet set(ctx);
  for (const auto& [start, end] : ranges) set.Insert(start, end);
  return Describe(set);
}

template <class T>
std::vector<int64_t> Values(const HeapVector<T>& vector) {
  return std::vector<int64_t>(vector.begin(), vector.end());
}

TEST(ReadHintTablesTest, DecodesEveryTableOfTheExample) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ExampleHints example;
  const std::string data = example.Data();
  HintStreamInfo info;
  info.page_count = 3;
  info.shared_offset = static_cast<int64_t>(example.shared_offset);
  info.outline_offset = static_cast<int64_t>(example.outline_offset);
  info.hint_offset = 1000;
  info.hint_length = 200;
  info.file_length = 100000;
  EXPECT_NO_ENGINE_ERROR(ctx, {
    DataSourceStream stream(MakeCounted<MemoryDataSource>(
                                ctx, ctx, reinterpret_cast<const uint8_t*>(data.data()), data.size()),
                            0);
    const HintTables tables = ReadHintTables(ctx, stream, info);
    EXPECT_EQ(tables.PageCount(), 3);
    EXPECT_EQ(Values(tables.objects_per_page), (std::vector<int64_t>{5, 4, 6}));
    EXPECT_EQ(Values(tables.page_lengths), (std::vector<int64_t>{150, 100, 120}));
    EXPECT_EQ(Values(tables.shared_refs_per_page), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(Values(tables.shared_ids), (std::vector<int64_t>{1, 0, 2}));
    EXPECT_EQ(tables.FirstIdentifierOfPage(2), 1);
    // Stated at the hint stream's offset: the page object follows the stream.
    EXPECT_EQ(tables.page_header.first_page_location, 1200);
    EXPECT_EQ(tables.shared_header.first_object_number, 20u);
    EXPECT_EQ(tables.shared_header.first_location, 5200);
    EXPECT_EQ(tables.shared_header.first_page_entries, 1u);
    EXPECT_EQ(Values(tables.group_lengths), (std::vector<int64_t>{30, 35, 40}));
    EXPECT_TRUE(tables.outline.present);
    EXPECT_TRUE(tables.outline.usable);
    EXPECT_EQ(tables.outline.first_object_number, 30u);
    // Before the hint stream: taken as stated.
    EXPECT_EQ(tables.outline.first_location, 500);
    EXPECT_EQ(tables.outline.object_count, 2u);
    EXPECT_EQ(tables.outline.group_length, 77u);
    EXPECT_FALSE(tables.named_dests.present);
    EXPECT_FALSE(tables.structure.generic.present);
  });
}

TEST(ReadHintTablesTest, PageCountsTheFileSizeCannotHoldAreRefused) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  // Widths of 0 bits: the page items take no data at all, only the count limits them.
  ExampleHints example;
  example.object_bits = 0;
  example.length_bits = 0;
  example.count_bits = 0;
  example.least_length = 0;
  example.first_page_location = 0;
  example.shared_location = 0;
  const std::string data = example.Data();
  struct Case {
    int32_t pages;
    int64_t file_length;
    bool accepted;
  };
  for (const Case& c : {Case{3, 48, true}, Case{4, 48, false}, Case{6250, 100000, true},
                        Case{6251, 100000, false}, Case{INT32_MAX, 100000, false}}) {
    SCOPED_TRACE(c.pages);
    HintStreamInfo info;
    info.page_count = c.pages;
    info.shared_offset = static_cast<int64_t>(example.shared_offset);
    info.hint_offset = 1;
    info.file_length = c.file_length;
    int32_t pages = -1;
    const auto error = testing::CaptureError(ctx, [&] {
      DataSourceStream stream(
          MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(data.data()),
                                        data.size()),
          0);
      pages = ReadHintTables(ctx, stream, info).PageCount();
    });
    if (c.accepted) {
      EXPECT_FALSE(error.has_value());
      EXPECT_EQ(pages, c.pages);
    } else {
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->code, kMalformed);
    }
  }
}

TEST(ReadHintTablesTest, IdentifiersOfWidthZeroAreAllZeroAndTakeNoMemory) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ExampleHints example;
  example.id_bits = 0;
  example.count_bits = 31;
  // A billion references of width 0 would be 4 GB if they were stored.
  example.counts = {0, 1000000000, 1};
  const std::string data = example.Data();
  HintStreamInfo info;
  info.page_count = 3;
  info.shared_offset = static_cast<int64_t>(example.shared_offset);
  info.file_length = 100000;
  EXPECT_NO_ENGINE_ERROR(ctx, {
    DataSourceStream stream(MakeCounted<MemoryDataSource>(
                                ctx, ctx, reinterpret_cast<const uint8_t*>(data.data()), data.size()),
                            0);
    const HintTables tables = ReadHintTables(ctx, stream, info);
    EXPECT_TRUE(tables.shared_ids.IsEmpty());
    EXPECT_EQ(tables.FirstIdentifierOfPage(2), 1000000000);
    EXPECT_EQ(tables.IdentifierAt(999999999), 0u);
  });
}

// --- Documents

// The example in a linearized file, its locations made to name real objects: the first
// page's groups start at its page object, the shared section at object 1.
class HintDocumentTest : public ::testing::Test {
 protected:
  // `dictionary`, when given, replaces the hint stream's "/S ... /O ..." entries.
  std::string Build(ExampleHints& example, LinearizedFixture& fixture,
                    const std::string* dictionary = nullptr) {
    for (int pass = 0; pass < 3; ++pass) {
      // Stated locations leave out the hint stream that stands before them.
      if (example.locate_in_file) {
        example.first_page_location =
            static_cast<uint64_t>(fixture.page_object - fixture.hint_length);
        example.shared_location = static_cast<uint64_t>(fixture.object_one - fixture.hint_length);
        example.outline_location = static_cast<uint64_t>(fixture.object_one - fixture.hint_length);
      }
      fixture.hint_data = example.Data();
      fixture.hint_dictionary_extra = dictionary != nullptr
                                          ? *dictionary
                                          : "/S " + std::to_string(example.shared_offset) +
                                                " /O " + std::to_string(example.outline_offset);
      bytes_ = fixture.Build();
    }
    return bytes_;
  }

  AccountedPtr<PdfDocument> Open() { return testing::OpenBytes(ctx(), bytes_); }
  EngineContext& ctx() { return engine_.Context(); }

  testing::TestEngine engine_;
  std::string bytes_;
};

TEST_F(HintDocumentTest, PageObjectNumbersAndBack) {
  ExampleHints example;
  LinearizedFixture fixture;
  Build(example, fixture);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    AccountedPtr<PdfDocument> document = Open();
    EXPECT_EQ(LinearizedPageObjectNumber(*document, 0), 10);
    EXPECT_EQ(LinearizedPageIndexFromNumber(*document, 10), 0);
    // The first page is answered from the linearization dictionary alone.
    EXPECT_EQ(document->Hints().status, 0);
    EXPECT_EQ(LinearizedPageObjectNumber(*document, 1), 1);
    EXPECT_EQ(LinearizedPageObjectNumber(*document, 2), 5);
    EXPECT_EQ(document->Hints().status, 1);
    EXPECT_EQ(LinearizedPageIndexFromNumber(*document, 1), 1);
    EXPECT_EQ(LinearizedPageIndexFromNumber(*document, 5), 2);
    EXPECT_EQ(LinearizedPageIndexFromRef(*document, PdfReference{5, 0}), 2);
  });
  AccountedPtr<PdfDocument> document;
  EXPECT_NO_ENGINE_ERROR(ctx(), document = Open());
  ASSERT_TRUE(document);
  EXPECT_RUNTIME_ERROR(ctx(), LinearizedPageIndexFromNumber(*document, 3), kMalformed);
  EXPECT_RUNTIME_ERROR(ctx(), LinearizedPageObjectNumber(*document, 3), kMalformed);
  EXPECT_RUNTIME_ERROR(ctx(), LinearizedPageObjectNumber(*document, -1), kMalformed);
  EXPECT_RUNTIME_ERROR(ctx(), LinearizedPageIndexFromRef(*document, PdfReference{5, 1}),
                       kMalformed);
  EXPECT_RUNTIME_ERROR(ctx(), PageByteRanges(*document, 3), kMalformed);
}

TEST_F(HintDocumentTest, OverflowStreamContinuesThePrimaryStream) {
  // The split falls inside the page offset table's per-page items.
  ExampleHints example;
  LinearizedFixture fixture;
  fixture.overflow_split = 38;
  Build(example, fixture);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    AccountedPtr<PdfDocument> document = Open();
    EXPECT_EQ(LinearizedPageObjectNumber(*document, 2), 5);
    EXPECT_EQ(Values(document->Hints().tables->group_lengths), (std::vector<int64_t>{30, 35, 40}));
    EXPECT_TRUE(RequestHintRanges(*document).ContainsRange(
        fixture.overflow_offset, fixture.overflow_offset + fixture.overflow_length));
  });
}

TEST_F(HintDocumentTest, FirstPageRangesLeaveOutTheHintStreamAndReadNoHints) {
  ExampleHints example;
  LinearizedFixture fixture;
  Build(example, fixture);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    AccountedPtr<PdfDocument> document = Open();
    const std::string expected =
        Describe(ctx(), {{0, fixture.hint_offset},
                         {fixture.hint_offset + fixture.hint_length, fixture.first_page_end}});
    EXPECT_EQ(Describe(PageByteRanges(*document, 0)), expected);
    EXPECT_EQ(document->Hints().status, 0);
    EXPECT_EQ(Describe(RequestFirstPart(*document)), Describe(ctx(), {{0, fixture.hint_offset}}));
  });
}

TEST_F(HintDocumentTest, PageRangesHoldThePageItsEntriesAndItsSharedGroups) {
  ExampleHints example;
  LinearizedFixture fixture;
  // Room after the main table, so that its 2560-byte blocks do not reach the end of the file.
  fixture.tail_padding = 6000;
  Build(example, fixture);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    AccountedPtr<PdfDocument> document = Open();
    const int64_t f = fixture.object_one;
    const int64_t block = fixture.table + 1;
    // Page 1: 100 bytes from object 1; objects 1..4; group 1 (35 bytes after group 1's
    // predecessor in the shared section, which is group 1 itself: the section starts there).
    EXPECT_EQ(Describe(PageByteRanges(*document, 1)),
              Describe(ctx(), {{f, f + 100}, {block, block + 2560}, {f, f + 35}}));
    // Page 2: 120 bytes after page 1; group 0 in the first page; group 2 after group 1.
    EXPECT_EQ(Describe(PageByteRanges(*document, 2)),
              Describe(ctx(), {{f + 100, f + 220},
                               {block, block + 2560},
                               {fixture.page_object, fixture.page_object + 30},
                               {f + 35, f + 75}}));
    EXPECT_EQ(Describe(OutlineRanges(*document)),
              Describe(ctx(), {{0, fixture.page_object}, {f, f + 77}, {block, block + 2560}}));
    EXPECT_EQ(Describe(NamedDestRanges(*document)), Describe(ctx(), {{0, fixture.page_object}}));
    const int64_t main = fixture.table - 9;  // "xref\n0 21"
    EXPECT_EQ(Describe(RequestHintRanges(*document)),
              Describe(ctx(), {{fixture.hint_offset, fixture.hint_offset + fixture.hint_length},
                               {main, main + 2688},
                               {fixture.length - 512, fixture.length}}));
    EXPECT_FALSE(document->Hints().main_section_is_stream);
  });
}

TEST_F(HintDocumentTest, ObjectsAcrossTwoEntryBlocksNeedBoth) {
  // Pages of 5, 119 and 21 objects: page 2 holds objects 120..140.
  ExampleHints example;
  example.object_bits = 7;
  example.object_deltas = {1, 115, 17};
  LinearizedFixture fixture;
  fixture.size = 200;
  fixture.tail_padding = 6000;
  Build(example, fixture);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    AccountedPtr<PdfDocument> document = Open();
    const int64_t block = fixture.table + 1;
    EXPECT_EQ(LinearizedPageObjectNumber(*document, 2), 120);
    const ByteRangeSet page1 = PageByteRanges(*document, 1);
    EXPECT_TRUE(page1.ContainsRange(block, block + 2560));
    EXPECT_FALSE(page1.Contains(block + 2560));
    const ByteRangeSet page2 = PageByteRanges(*document, 2);
    EXPECT_TRUE(page2.ContainsRange(block, block + 5120));
    EXPECT_FALSE(page2.Contains(block + 5120));
  });
}

TEST_F(HintDocumentTest, SharedIdentifierOutsideTheTableAsksForTheWholeFile) {
  ExampleHints example;
  example.id_bits = 3;
  example.ids = {1, 0, 5};
  LinearizedFixture fixture;
  Build(example, fixture);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    AccountedPtr<PdfDocument> document = Open();
    EXPECT_EQ(Describe(PageByteRanges(*document, 2)), Describe(RequestWholeFile(*document)));
    EXPECT_NE(Describe(PageByteRanges(*document, 1)), Describe(RequestWholeFile(*document)));
  });
}

TEST_F(HintDocumentTest, OutlineTableBeyondTheFileLeavesThePageHintsUsable) {
  // Real writers state tables for parts of the file with locations past its end.
  ExampleHints example;
  example.locate_in_file = false;
  example.first_page_location = 100;
  example.shared_location = 100;
  example.outline_location = 0xFFFFFF00;
  LinearizedFixture fixture;
  Build(example, fixture);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    AccountedPtr<PdfDocument> document = Open();
    EXPECT_TRUE(EnsureHintTables(*document));
    EXPECT_TRUE(document->Hints().tables->outline.present);
    EXPECT_FALSE(document->Hints().tables->outline.usable);
    EXPECT_EQ(Describe(OutlineRanges(*document)), Describe(RequestWholeFile(*document)));
    EXPECT_EQ(LinearizedPageObjectNumber(*document, 2), 5);
  });
}

TEST_F(HintDocumentTest, RequestsGoToTheDataSource) {
  ExampleHints example;
  LinearizedFixture fixture;
  Build(example, fixture);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    CountedHandle<testing::RecordingDataSource> source =
        MakeCounted<testing::RecordingDataSource>(ctx(), ctx(), bytes_);
    PdfDocument document(ctx(), source);
    // Opening a linearized file asks for the header window alone.
    ASSERT_EQ(source->requests.size(), 1u);
    EXPECT_EQ(source->requests[0], "[0,1024)");
    RequestPageData(document, 0);
    ASSERT_EQ(source->requests.size(), 2u);
    EXPECT_EQ(source->requests[1], Describe(FirstPageRanges(document)));
    RequestPageData(document, 2);
    ASSERT_EQ(source->requests.size(), 4u);
    EXPECT_EQ(source->requests[2], Describe(RequestHintRanges(document)));
    EXPECT_EQ(source->requests[3], Describe(PageByteRanges(document, 2)));
    RequestOutlineData(document);
    ASSERT_EQ(source->requests.size(), 6u);
    EXPECT_EQ(source->requests[5], Describe(OutlineRanges(document)));
  });
}

// Each of these hint streams lies; the document must notice, give up its hints for good and
// answer every request with the whole file, never crash or read out of bounds.
TEST_F(HintDocumentTest, MalformedHintsFallBackToTheWholeFile) {
  struct Case {
    const char* name;
    void (*change)(ExampleHints& example, LinearizedFixture& fixture, std::string& dictionary);
  };
  const Case cases[] = {
      {"object count width 33", [](ExampleHints& e, LinearizedFixture&, std::string&) { e.object_bits = 33; }},
      {"identifier width 33", [](ExampleHints& e, LinearizedFixture&, std::string&) { e.id_bits = 33; }},
      {"group length width 33", [](ExampleHints& e, LinearizedFixture&, std::string&) { e.group_bits = 33; }},
      {"a million pages in a small file",
       [](ExampleHints&, LinearizedFixture& f, std::string&) { f.pages_entry = "/N 1000000"; }},
      {"more pages than the file has objects",
       [](ExampleHints&, LinearizedFixture& f, std::string&) { f.pages_entry = "/N 54"; }},
      {"more pages than the hint data holds",
       [](ExampleHints&, LinearizedFixture& f, std::string&) {
         f.pages_entry = "/N 60";
         f.size = 200;
       }},
      {"a page of no objects",
       [](ExampleHints& e, LinearizedFixture&, std::string&) {
         e.least_objects = 0;
         e.object_deltas = {1, 0, 2};
       }},
      {"pages need more objects than the file has",
       [](ExampleHints& e, LinearizedFixture&, std::string&) { e.least_objects = 40; }},
      {"shared reference counts pass 2^31",
       [](ExampleHints& e, LinearizedFixture&, std::string&) {
         e.count_bits = 32;
         e.counts = {0xFFFFFFFF, 0xFFFFFFFF, 0};
       }},
      {"first page location beyond the file",
       [](ExampleHints& e, LinearizedFixture&, std::string&) {
         e.locate_in_file = false;
         e.first_page_location = 0xFFFFFFFF;
       }},
      {"shared section beyond the file",
       [](ExampleHints& e, LinearizedFixture&, std::string&) {
         e.locate_in_file = false;
         e.first_page_location = 100;
         e.shared_location = 0xFFFFFF00;
       }},
      {"page length beyond the file",
       [](ExampleHints& e, LinearizedFixture&, std::string&) { e.least_length = 0xFFFFFF00; }},
      {"shared groups beyond the file size",
       [](ExampleHints& e, LinearizedFixture&, std::string&) {
         e.total_entries = 0xFFFFFFFF;
         e.group_bits = 0;
       }},
      {"first page groups outnumber all groups",
       [](ExampleHints& e, LinearizedFixture&, std::string&) { e.first_page_entries = 4; }},
      {"shared table behind the page table",
       [](ExampleHints&, LinearizedFixture&, std::string& d) { d = "/S 10"; }},
      {"no shared table offset", [](ExampleHints&, LinearizedFixture&, std::string& d) { d = "/O 90"; }},
      {"table offset past the data",
       [](ExampleHints& e, LinearizedFixture&, std::string& d) {
         d = "/S " + std::to_string(e.shared_offset) + " /O 100000";
       }},
      {"H names another object",
       [](ExampleHints&, LinearizedFixture& f, std::string&) { f.h_entry = "/H [9 100]"; }},
      {"H of three elements",
       [](ExampleHints&, LinearizedFixture& f, std::string&) { f.h_entry = "/H [9 100 3]"; }},
      {"H beyond the file",
       [](ExampleHints&, LinearizedFixture& f, std::string&) { f.h_entry = "/H [9 99999999]"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExampleHints example;
    LinearizedFixture fixture;
    std::string dictionary;
    // The real "/S" and "/O" unless the case replaces them.
    example.Data();
    dictionary = "/S " + std::to_string(example.shared_offset) + " /O " +
                 std::to_string(example.outline_offset);
    c.change(example, fixture, dictionary);
    Build(example, fixture, &dictionary);
    EXPECT_NO_ENGINE_ERROR(ctx(), {
      AccountedPtr<PdfDocument> document = Open();
      ASSERT_TRUE(document->IsLinearized());
      EXPECT_FALSE(EnsureHintTables(*document));
      EXPECT_EQ(document->Hints().status, -1);
      const std::string whole = Describe(RequestWholeFile(*document));
      EXPECT_EQ(Describe(PageByteRanges(*document, 1)), whole);
      EXPECT_EQ(Describe(OutlineRanges(*document)), whole);
      EXPECT_EQ(LinearizedPageObjectNumber(*document, 1), -1);
      EXPECT_EQ(LinearizedPageObjectNumber(*document, 0), 10);
    });
  }
}

TEST_F(HintDocumentTest, TruncatedHintStreamFallsBack) {
  for (size_t keep : {size_t{0}, size_t{20}, size_t{40}, size_t{55}}) {
    SCOPED_TRACE(keep);
    ExampleHints example;
    LinearizedFixture fixture;
    example.Data();
    const std::string dictionary = "/S " + std::to_string(example.shared_offset);
    for (int pass = 0; pass < 2; ++pass) {
      fixture.hint_data = example.Data().substr(0, keep);
      fixture.hint_dictionary_extra = dictionary;
      bytes_ = fixture.Build();
    }
    EXPECT_NO_ENGINE_ERROR(ctx(), {
      AccountedPtr<PdfDocument> document = Open();
      EXPECT_FALSE(EnsureHintTables(*document));
      EXPECT_EQ(Describe(PageByteRanges(*document, 2)), Describe(RequestWholeFile(*document)));
    });
  }
}

TEST(HintPlainDocumentTest, WithoutLinearizationEverythingIsTheWholeFile) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::TestPdfWriter writer;
  writer.AddSimpleDocument(3);
  const std::string bytes = writer.Finish();
  EXPECT_NO_ENGINE_ERROR(ctx, {
    AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx, bytes);
    const std::string whole = "[0," + std::to_string(bytes.size()) + ")";
    EXPECT_FALSE(EnsureHintTables(*document));
    EXPECT_EQ(LinearizedPageObjectNumber(*document, 1), -1);
    EXPECT_EQ(LinearizedPageIndexFromNumber(*document, 3), -1);
    EXPECT_EQ(Describe(PageByteRanges(*document, 1)), whole);
    EXPECT_EQ(Describe(RequestHintRanges(*document)), whole);
    EXPECT_EQ(Describe(RequestFirstPart(*document)), whole);
    EXPECT_EQ(Describe(OutlineRanges(*document)), whole);
  });
}

}  // namespace
}  // namespace scryva
