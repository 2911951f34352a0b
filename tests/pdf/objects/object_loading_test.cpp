// Loading objects: from file offsets and out of object streams, through the object cache.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "pdf/objects/pdf_document.h"
#include "runtime/memory_limits.h"
#include "runtime/task_handle.h"
#include "tests/pdf/objects/document_test_support.h"
#include "tests/pdf/objects/stream_encoders.h"
#include "tests/support/test_pdf_writer.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::DescribeObject;
using testing::ObjectStreamData;
using testing::Outcome;
using testing::RawPdf;
using testing::StreamEntry;
using testing::TestPdfWriter;
using testing::WithDocument;
using testing::XRefStreamData;

// A file whose cross-reference section is a stream: objects stored plainly, object streams,
// and any entry the test wants to state differently.
class StreamFileBuilder {
 public:
  void Object(int number, const std::string& body, int generation = 0) {
    entries_[number] = {1, pdf_.Object(number, body, generation), static_cast<uint64_t>(generation)};
  }
  // An object stream with `objects` in order; `extra` entries go into its dictionary, which
  // gets N and First unless `extra` gives them.
  void ObjectStream(int number, const std::vector<std::pair<int, std::string>>& objects,
                    const std::string& extra = "", bool list_objects = true) {
    const auto [data, first] = ObjectStreamData(objects);
    std::string entries = "/Type /ObjStm " + extra;
    if (extra.find("/N ") == std::string::npos) entries += " /N " + std::to_string(objects.size());
    if (extra.find("/First ") == std::string::npos) entries += " /First " + std::to_string(first);
    entries_[number] = {1, pdf_.Stream(number, entries, data), 0};
    if (!list_objects) return;
    for (size_t i = 0; i < objects.size(); ++i) {
      entries_[objects[i].first] = {2, static_cast<uint64_t>(number), i};
    }
  }
  // The same with the data passed through Flate by hand.
  void RawStream(int number, const std::string& entries, const std::string& data) {
    entries_[number] = {1, pdf_.Stream(number, entries, data), 0};
  }
  void SetEntry(int number, StreamEntry entry) { entries_[number] = entry; }
  uint64_t OffsetOf(int number) const { return entries_.at(number).field2; }

  std::string Finish(const std::string& trailer = "/Root 1 0 R") {
    // One Index pair per run of consecutive numbers.
    std::string index;
    std::vector<StreamEntry> list;
    int xref = 1;
    int run_first = -1;
    int run_count = 0;
    for (const auto& [number, entry] : entries_) {
      if (run_first >= 0 && number != run_first + run_count) {
        index += std::to_string(run_first) + " " + std::to_string(run_count) + " ";
        run_first = -1;
      }
      if (run_first < 0) {
        run_first = number;
        run_count = 0;
      }
      ++run_count;
      list.push_back(entry);
      xref = number + 1;
    }
    if (run_first >= 0) index += std::to_string(run_first) + " " + std::to_string(run_count);
    const std::string data = XRefStreamData({1, 4, 2}, list);
    const uint64_t at = pdf_.Stream(xref, "/Type /XRef /W [1 4 2] /Index [" + index + "] " + trailer,
                                    data);
    pdf_.StartXRef(at);
    return pdf_.Bytes();
  }

 private:
  RawPdf pdf_;
  std::map<int, StreamEntry> entries_;
};

std::string Describe(PdfDocument& document, std::initializer_list<int32_t> numbers) {
  std::string text;
  for (const int32_t number : numbers) {
    if (!text.empty()) text += " ";
    text += Outcome(document.Context(), [&] { return DescribeObject(document, number); });
  }
  return text;
}

// --- Objects at file offsets

TEST(ObjectLoadingTest, HeaderMustNameTheObjectLookedUp) {
  testing::TestEngine engine;
  TestPdfWriter writer;
  writer.AddSimpleDocument(1);
  writer.AddObject(12, "(twelve)");
  writer.AddObject(13, "(thirteen)");
  writer.AddObject(14, "(fourteen)");
  writer.AddObject(15, "(fifteen)");
  std::string bytes = writer.Finish();
  bytes.replace(bytes.find("13 0 obj"), 8, "12 0 obj");  // 13's offset now shows object 12
  bytes.replace(bytes.find("14 0 obj"), 8, "14 0 ob ");
  bytes.replace(bytes.find("(fifteen)"), 9, "(fifteen ");
  EXPECT_EQ(WithDocument(engine.Context(), bytes,
                         [](PdfDocument& document) { return Describe(document, {12, 13, 14, 15}); }),
            "<7477656c7665> error 2 error 2 error 2");
}

TEST(ObjectLoadingTest, GenerationOfTheReferenceMustMatchTheHeader) {
  testing::TestEngine engine;
  TestPdfWriter writer;
  writer.AddSimpleDocument(1);
  writer.AddObject(5, "(five)");
  writer.AddObject(6, "(six)", /*generation=*/2);
  const std::string bytes = writer.Finish();
  EXPECT_EQ(WithDocument(engine.Context(), bytes,
                         [](PdfDocument& document) {
                           const size_t before = document.Objects().Count();
                           const std::string text =
                               DescribeObject(document, 5, 1) + " " + DescribeObject(document, 5, 0) +
                               " " + DescribeObject(document, 6, 0) + " " +
                               DescribeObject(document, 6, 2);
                           // One cache entry per number, whatever the generation asked for.
                           return text + " " + std::to_string(document.Objects().Count() - before);
                         }),
            "null <66697665> null <736978> 2");
}

TEST(ObjectLoadingTest, FreeAndUnknownNumbersAreNull) {
  testing::TestEngine engine;
  TestPdfWriter writer;
  writer.AddSimpleDocument(1);
  writer.AddObject(10, "(ten)");
  writer.EndSection();
  writer.FreeObject(10);
  writer.EndSection();
  EXPECT_EQ(WithDocument(engine.Context(), writer.Finish(),
                         [](PdfDocument& document) {
                           return Describe(document, {0, 10, 11, 99999, -1, 2147483647});
                         }),
            "null null null null null null");
}

TEST(ObjectLoadingTest, PurgedObjectsLoadAgainAndHandedOutValuesStayValid) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  TestPdfWriter writer;
  writer.AddSimpleDocument(3);
  writer.AddObject(20, "<< /Kids [1 0 R 2 0 R] /Name /N#20x (text) >>");
  const std::string bytes = writer.Finish();
  EXPECT_EQ(WithDocument(ctx, bytes,
                         [&](PdfDocument& document) {
                           const PdfObject held = document.GetObject(PdfReference{20, 0});
                           const std::string before = testing::DescribeValue(held.Value());
                           ctx.Caches().PurgeCaches(0, true);
                           const std::string after = DescribeObject(document, 20);
                           return std::to_string(before == after) + " " +
                                  std::to_string(before == testing::DescribeValue(held.Value())) +
                                  " " + after;
                         }),
            "1 1 <</Kids [1 0 R 2 0 R] /Name /N#20x <74657874>>>");
}

// --- Object streams

TEST(ObjectStreamTest, ObjectsAreFoundByTheirNumberInThePairList) {
  testing::TestEngine engine;
  StreamFileBuilder file;
  file.Object(1, "<< /Type /Catalog >>");
  file.ObjectStream(5, {{10, "(ten)"}, {11, "<< /A [1 -2] >>"}, {12, "12 0 R"}, {10, "(again)"}});
  // The entry of 11 states index 0: the index is not used.
  file.SetEntry(11, {2, 5, 0});
  // 13 is said to be in stream 5, whose pair list lacks it.
  file.SetEntry(13, {2, 5, 3});
  EXPECT_EQ(WithDocument(engine.Context(), file.Finish(),
                         [](PdfDocument& document) { return Describe(document, {10, 11, 12, 13}); }),
            "<74656e> <</A [1 -2]>> 12 0 R null");
}

TEST(ObjectStreamTest, MalformedObjectStreams) {
  testing::TestEngine engine;
  struct Case {
    const char* name;
    std::string data;   // decoded data, with First and N as given
    std::string extra;  // dictionary entries
    std::string expected;  // objects 10 and 11
  } cases[] = {
      {"valid", "10 0 11 5 (ab) (cd)", "/N 2 /First 10", "<6162> <6364>"},
      {"comments in the pair list", "10 0 % c\n11 5\n(ab) (cd)", "/N 2 /First 14", "<6162> <6364>"},
      {"N missing", "10 0 11 5 (ab) (cd)", "/First 10", "error 2 error 2"},
      {"N smaller than the list", "10 0 11 5 (ab) (cd)", "/N 1 /First 10", "<6162> null"},
      {"N larger than the list", "10 0 11 5 (ab) (cd)", "/N 5 /First 10", "<6162> <6364>"},
      {"N negative", "10 0 11 5 (ab) (cd)", "/N -3 /First 10", "null null"},
      {"a pair that is no integers", "10 0 x 5 (ab) (cd)", "/N 2 /First 9", "<6162> error 2"},
      {"a real offset", "10 0 11 5.5 (ab) (cd)", "/N 2 /First 12", "<6162> error 2"},
      {"First missing", "10 0 11 5 (ab) (cd)", "/N 2", "error 2 error 2"},
      {"First not an integer", "10 0 11 5 (ab) (cd)", "/N 2 /First /Ten", "error 2 error 2"},
      {"data behind its own pair", "10 0 11 5 (ab) (cd)", "/N 2 /First 2", "error 2 error 2"},
      {"negative offset", "10 -100 11 5 (ab) (cd)", "/N 2 /First 13", "error 2 <6364>"},
      {"offset past the data", "10 0 11 500 (ab) (cd)", "/N 2 /First 12", "<6162> error 2"},
      {"a stream inside", "10 0 11 5 (ab) << >>\nstream\nxx", "/N 2 /First 10", "<6162> error 2"},
      {"malformed value", "10 0 11 5 (ab) [1 2", "/N 2 /First 10", "<6162> error 2"},
  };
  // Each case also with the data followed by a comment that makes it too long to be kept
  // decoded whole: read through the decoder, the answers are the same.
  for (const bool long_data : {false, true}) {
    for (const Case& c : cases) {
      StreamFileBuilder file;
      file.Object(1, "<< /Type /Catalog >>");
      const std::string tail =
          long_data ? "\n%" + std::string(ObjectStream::kKeptWholeBytes, 'x') + "\n" : "";
      file.RawStream(5, "/Type /ObjStm " + c.extra, c.data + tail);
      file.SetEntry(10, {2, 5, 0});
      file.SetEntry(11, {2, 5, 1});
      EXPECT_EQ(WithDocument(engine.Context(), file.Finish(),
                             [](PdfDocument& document) { return Describe(document, {10, 11}); }),
                c.expected)
          << c.name << (long_data ? ", long data" : "");
    }
  }
}

TEST(ObjectStreamTest, TheObjectStreamMustBeAnObjectInUse) {
  testing::TestEngine engine;
  struct Case {
    const char* name;
    StreamEntry entry_of_stream;
  } cases[] = {
      {"the stream said to be compressed in itself", {2, 5, 0}},
      {"the stream said to be compressed in another stream", {2, 6, 0}},
      {"the stream free", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    StreamFileBuilder file;
    file.Object(1, "<< /Type /Catalog >>");
    file.ObjectStream(5, {{10, "(ten)"}});
    file.ObjectStream(6, {{5, "(five)"}}, "", /*list_objects=*/false);
    file.SetEntry(5, c.entry_of_stream);
    EXPECT_EQ(WithDocument(engine.Context(), file.Finish(),
                           [](PdfDocument& document) { return Describe(document, {10}); }),
              "error 2")
        << c.name;
  }
}

// The stream's own /Length comes after the dictionary entries a test gives, and lookups
// take the first of two equal keys: "/Length N 0 R" among them makes the Length indirect.
TEST(ObjectStreamTest, LoadsThatComeBackToThemselvesFailInsteadOfRecursing) {
  testing::TestEngine engine;
  struct Case {
    const char* name;
    std::string length_of_5;
    std::string length_of_6;
  } cases[] = {
      // Object 11, stored in stream 5, is stream 5's Length.
      {"Length inside its own stream", "/Length 11 0 R", ""},
      // Stream 5's Length is stored in stream 6, whose Length is stored in stream 5.
      {"Lengths of two streams in each other", "/Length 21 0 R", "/Length 11 0 R"},
  };
  for (const Case& c : cases) {
    StreamFileBuilder file;
    file.Object(1, "<< /Type /Catalog >>");
    const std::vector<std::pair<int, std::string>> objects = {{10, "(ten)"}, {11, "20"}};
    file.ObjectStream(5, objects, c.length_of_5);
    const std::string size_of_5 = std::to_string(ObjectStreamData(objects).first.size());
    file.ObjectStream(6, {{21, size_of_5}}, c.length_of_6);
    EXPECT_EQ(WithDocument(engine.Context(), file.Finish(),
                           [](PdfDocument& document) {
                             return Describe(document, {10, 11}) + " " +
                                    std::to_string(document.Loads().ActiveCount());
                           }),
              "error 2 error 2 0")
        << c.name;
  }
}

TEST(ObjectStreamTest, FlateObjectStreamWithAnIndirectLength) {
  testing::TestEngine engine;
  TestPdfWriter flate;  // only for its Flate coding of the data
  const auto [data, first] = ObjectStreamData({{10, "(ten)"}, {11, "[11]"}});
  flate.AddStream(1, "<< >>", data, /*flate=*/true);
  const std::string written = flate.Finish();
  const size_t start = written.find("stream\n") + 7;
  const size_t length_at = written.find("/Length ") + 8;
  const std::string coded =
      written.substr(start, std::stoul(written.substr(length_at, written.find(' ', length_at))));
  StreamFileBuilder file;
  file.Object(1, "<< /Type /Catalog >>");
  file.Object(7, std::to_string(coded.size()));
  file.RawStream(5, "/Type /ObjStm /N 2 /First " + std::to_string(first) +
                        " /Filter /FlateDecode /Length 7 0 R",
                 coded);
  file.SetEntry(10, {2, 5, 0});
  file.SetEntry(11, {2, 5, 1});
  EXPECT_EQ(WithDocument(engine.Context(), file.Finish(),
                         [](PdfDocument& document) { return Describe(document, {10, 11}); }),
            "<74656e> [11]");
}

// A source that counts the blocks read from it; each block holds at most `block_length`
// bytes (a file's page, say).
class CountingSource final : public DataSource {
 public:
  CountingSource(EngineContext& ctx, const std::string& bytes,
                 size_t block_length = kMaxBlockLength)
      : ctx_(ctx), bytes_(bytes), block_length_(block_length) {}
  BlockHandle GetBlock(uint64_t offset) override {
    ++reads;
    if (clock != nullptr) clock->Advance(ticks_per_read);
    if (offset >= bytes_.size()) return MakeEmptyBlock(ctx_);
    const size_t at = static_cast<size_t>(offset);
    return MakeViewBlock(ctx_, reinterpret_cast<const uint8_t*>(bytes_.data()) + at,
                         std::min(bytes_.size() - at, block_length_));
  }
  uint64_t Length() override { return bytes_.size(); }
  size_t MemorySize() const override { return sizeof(*this); }
  int reads = 0;
  // Each read moves this clock on, as a slow file would.
  platform::ManualClock* clock = nullptr;
  uint64_t ticks_per_read = 0;

 private:
  EngineContext& ctx_;
  const std::string& bytes_;
  size_t block_length_;
};

TEST(ObjectStreamTest, TenThousandObjectsOfOneStreamDecodeItOnce) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::vector<std::pair<int, std::string>> objects;
  for (int n = 10; n < 10'010; ++n) objects.emplace_back(n, "[" + std::to_string(n) + " (x)]");
  StreamFileBuilder file;
  file.Object(1, "<< /Type /Catalog >>");
  file.ObjectStream(5, objects);
  const std::string bytes = file.Finish();
  // Enough cache for everything, so that nothing is purged and decoded again.
  MemoryLimits limits = ctx.Accountant().Limits();
  limits.cache_budget = uint64_t{1} << 30;
  ctx.Accountant().SetLimits(limits);
  int reads = -1;
  int wrong = 0;
  EXPECT_NO_ENGINE_ERROR(ctx, {
    CountedHandle<CountingSource> source = MakeCounted<CountingSource>(ctx, ctx, bytes);
    PdfDocument document(ctx, source);
    const int before = source->reads;
    for (int n = 10'009; n >= 10; --n) {
      const PdfObject object = document.GetObject(PdfReference{n, 0});
      if (object.Type() != kValueArray || object.IntAt(0) != n) ++wrong;
    }
    reads = source->reads - before;
  });
  EXPECT_EQ(wrong, 0);
  // Decoding the stream for each object would read its data 10,000 times; it is read once,
  // and the cross-reference stream once per block of 128 entries.
  EXPECT_LT(reads, 200);
}

// A chain of object streams, each one's Length stored in the next: every load is a new
// object, so no cycle is involved, only depth. It ends in runtime code 4 before the
// stack does, on the main task and on a worker.
TEST(ObjectStreamTest, DeepChainsOfLoadsEndInCode4) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const int depth = 20'000;
  StreamFileBuilder file;
  file.Object(1, "<< /Type /Catalog >>");
  // Stream s (numbers 100000 + s) holds object s; its Length is object s + 1.
  for (int s = 0; s < depth; ++s) {
    const auto [data, first] = ObjectStreamData({{s + 10, "42"}});
    file.RawStream(100'000 + s,
                   "/Type /ObjStm /N 1 /First " + std::to_string(first) + " /Length " +
                       std::to_string(s + 11) + " 0 R",
                   data);
    file.SetEntry(s + 10, {2, static_cast<uint64_t>(100'000 + s), 0});
  }
  const std::string bytes = file.Finish();
  EXPECT_EQ(WithDocument(ctx, bytes,
                         [](PdfDocument& document) { return Describe(document, {10}); }),
            "error 4");
}

// A source whose reads let the other tasks run first, as reads of a file that arrives
// slowly do.
class YieldingSource final : public DataSource {
 public:
  YieldingSource(EngineContext& ctx, const std::string& bytes)
      : ctx_(ctx),
        inner_(MakeCounted<MemoryDataSource>(
            ctx, ctx, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {}
  BlockHandle GetBlock(uint64_t offset) override {
    if (!ctx_.Scheduler().IsOnMainTask()) ctx_.Scheduler().SwitchTask();
    return inner_->GetBlock(offset);
  }
  uint64_t Length() override { return inner_->Length(); }
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  EngineContext& ctx_;
  DataSourceHandle inner_;
};

// Two workers load the same object while reads make them wait for each other: the second
// is not taken for a load that needs itself, and the cache keeps one object.
TEST(ObjectLoadingTest, TwoWorkersLoadingOneObjectShareOneCacheEntry) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  StreamFileBuilder builder;
  builder.Object(1, "<< /Type /Catalog >>");
  builder.ObjectStream(5, {{10, "(ten)"}, {11, "(eleven)"}});
  const std::string bytes = builder.Finish();
  AccountedPtr<PdfDocument> document;
  EXPECT_NO_ENGINE_ERROR(ctx, document = MakeAccounted<PdfDocument>(
                                  ctx, ctx, MakeCounted<YieldingSource>(ctx, ctx, bytes)));
  ASSERT_TRUE(document);
  std::string seen[2];
  auto reader = [&](int index) {
    return [&, index](EngineContext& c) {
      seen[index] = Outcome(c, [&] { return DescribeObject(*document, 10); });
    };
  };
  TaskHandle first = testing::StartFunctionTask(ctx, reader(0));
  TaskHandle second = testing::StartFunctionTask(ctx, reader(1));
  while (!first->IsFinished() || !second->IsFinished()) ctx.Scheduler().SwitchTask();
  EXPECT_EQ(seen[0], "<74656e>");
  EXPECT_EQ(seen[1], "<74656e>");
  EXPECT_EQ(document->Objects().Count(), 1u);
  EXPECT_EQ(document->CachedObjectStreamCount(), 1u);
  EXPECT_EQ(document->Loads().ActiveCount(), 0u);
  EXPECT_NO_ENGINE_ERROR(ctx, document.reset());
}

// An object stream of 20 small objects, ten before a 3 MB string that nothing refers to and
// ten after it.
std::string LongObjectStreamFile(std::vector<std::pair<int, std::string>>* stored = nullptr) {
  std::vector<std::pair<int, std::string>> objects;
  for (int n = 10; n < 20; ++n) objects.emplace_back(n, "[" + std::to_string(n) + " (before)]");
  objects.emplace_back(99, "(" + std::string(size_t{3} << 20, 'x') + ")");
  for (int n = 20; n < 30; ++n) objects.emplace_back(n, "[" + std::to_string(n) + " (after)]");
  if (stored != nullptr) *stored = objects;
  StreamFileBuilder file;
  file.Object(1, "<< /Type /Catalog >>");
  file.ObjectStream(5, objects);
  return file.Finish();
}

std::string Expected(std::initializer_list<int32_t> numbers) {
  std::string text;
  for (const int32_t n : numbers) {
    if (!text.empty()) text += " ";
    text += "[" + std::to_string(n) + " <" + (n < 20 ? "6265666f7265" : "6166746572") + ">]";
  }
  return text;
}

// The stream decodes to more than the whole budget: its objects are read without holding
// it, in any order, before and after its long middle, and again after a purge.
TEST(ObjectStreamTest, AStreamLongerThanTheBudgetIsReadWithinIt) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string bytes = LongObjectStreamFile();
  ctx.Accountant().SetLimits(LimitsForHostBudget(uint64_t{2} << 20));
  EXPECT_EQ(WithDocument(ctx, bytes,
                         [&](PdfDocument& document) {
                           std::string text = Describe(document, {29, 10, 25, 15, 20, 21, 19, 11});
                           ctx.Caches().PurgeCaches(0, true);
                           return text + " " + Describe(document, {12, 28});
                         }),
            Expected({29, 10, 25, 15, 20, 21, 19, 11, 12, 28}));
}

// Objects read in the order they are stored decode the stream once, and its data is read
// about once from the file.
TEST(ObjectStreamTest, ObjectsReadInStoredOrderDecodeALongStreamOnce) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::vector<std::pair<int, std::string>> objects;
  const std::string bytes = LongObjectStreamFile(&objects);
  int reads = -1;
  std::string seen;
  EXPECT_NO_ENGINE_ERROR(ctx, {
    CountedHandle<CountingSource> source = MakeCounted<CountingSource>(ctx, ctx, bytes, 4096);
    PdfDocument document(ctx, source);
    EXPECT_EQ(document.GetCatalog().Type(), kValueDictionary);
    const int before = source->reads;
    for (const auto& [number, body] : objects) {
      if (number == 99) continue;
      seen += (seen.empty() ? "" : " ") + DescribeObject(document, number);
    }
    reads = source->reads - before;
  });
  EXPECT_EQ(seen, Expected({10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                            27, 28, 29}));
  // The stream's data spans about 770 blocks of 4,096 bytes: read twice (once for the pair
  // list, once for the objects) it stays below 2,000 reads; once per object would be ten
  // times that.
  EXPECT_GT(reads, 700);
  EXPECT_LT(reads, 2'000);
}

// 400 objects of about 6 KB each in one stream (2.4 MB decoded), coded by `filter`: too
// long to be kept whole under the tests' budget.
std::string ManyObjectsStreamFile(const std::string& filter) {
  std::vector<std::pair<int, std::string>> objects;
  for (int n = 10; n < 410; ++n) {
    objects.emplace_back(n, "[" + std::to_string(n) + " (" +
                                std::string(6000, static_cast<char>('a' + n % 26)) + ")]");
  }
  const auto [data, first] = ObjectStreamData(objects);
  std::string coded = data;
  std::string entries = "/Type /ObjStm /N 400 /First " + std::to_string(first);
  if (filter == "flate") {
    coded = testing::DeflateText(data);
    entries += " /Filter /FlateDecode";
  } else if (filter == "hex flate") {
    coded = testing::HexText(testing::DeflateText(data));
    entries += " /Filter [/ASCIIHexDecode /FlateDecode]";
  }
  StreamFileBuilder file;
  file.Object(1, "<< /Type /Catalog >>");
  file.RawStream(5, entries, coded);
  for (int n = 10; n < 410; ++n) file.SetEntry(n, {2, 5, static_cast<uint64_t>(n - 10)});
  return file.Finish();
}

// Reads `numbers` from stream 5; counts the objects that are not [n (...)].
int WrongObjects(PdfDocument& document, ObjectStream& stream, const std::vector<int>& numbers) {
  EngineContext& ctx = document.Context();
  int wrong = 0;
  for (const int n : numbers) {
    const PdfObject object = PdfObject::FromLoaded(ctx, stream.ReadObject(ctx, n), &document);
    if (object.Type() != kValueArray || object.IntAt(0) != n) ++wrong;
  }
  return wrong;
}

// Read from the last object to the first, each object decodes from the checkpoint before
// it: about an interval per object, where decoding from the start made it about half the
// stream per object.
TEST(ObjectStreamTest, ObjectsReadBackwardsDecodeAboutAnIntervalEach) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  // (Data kept in the file unfiltered costs nothing to pass over in memory.)
  for (const std::string filter : {"flate"}) {
    const std::string bytes = ManyObjectsStreamFile(filter);
    std::vector<int> backwards;
    for (int n = 409; n >= 10; --n) backwards.push_back(n);
    int wrong = -1;
    uint64_t decoded = 0;
    bool kept_whole = true;
    EXPECT_NO_ENGINE_ERROR(ctx, {
      AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx, bytes);
      CountedHandle<ObjectStream> stream = ObjectStream::Load(*document, 5);
      kept_whole = stream->KeptWhole();
      wrong = WrongObjects(*document, *stream, backwards);
      decoded = stream->DecodedBytes();
    });
    EXPECT_EQ(wrong, 0) << filter;
    EXPECT_FALSE(kept_whole) << filter;
    // The first read decodes the whole stream (2.4 MB) and leaves the checkpoints behind.
    EXPECT_LT(decoded, 2'500'000 + 400 * (ObjectStream::kCheckpointInterval + 20'000)) << filter;
  }
}

// Reads that go back and forth between the two halves of the stream (as page-tree nodes
// stored at one end and contents at the other are read page by page) each go on where
// the last read in that half left off: the stream decodes about one and a half times, where
// each jump decoding from the checkpoint before the object made it decode up to an interval
// for every object.
TEST(ObjectStreamTest, ReadsAlternatingBetweenTwoPartsDecodeEachPartAboutOnce) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string bytes = ManyObjectsStreamFile("flate");
  std::vector<int> alternating;
  for (int n = 10; n < 210; ++n) {
    alternating.push_back(n);
    alternating.push_back(n + 200);
  }
  int wrong = -1;
  uint64_t decoded = 0;
  EXPECT_NO_ENGINE_ERROR(ctx, {
    AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx, bytes);
    CountedHandle<ObjectStream> stream = ObjectStream::Load(*document, 5);
    wrong = WrongObjects(*document, *stream, alternating);
    decoded = stream->DecodedBytes();
  });
  EXPECT_EQ(wrong, 0);
  // 2.4 MB decoded, and the first half again to reach the second one.
  EXPECT_LT(decoded, 4'000'000u);
}

// A long stream's decoders hold the decoding done to reach their places. A purge that ranks
// entries by what they cost to load against their bytes keeps the stream over the objects
// read through it, so that the reads after the purge go on where they left off: ranked by
// the pair list's load alone, the stream went first and each later read decoded it again
// from its start (a walk back and forth through 65,536 objects loaded it 16 times).
TEST(ObjectStreamTest, APurgeKeepsALongStreamOverTheObjectsReadThroughIt) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  // 2.4 MB of letters that do not compress, too long to be kept whole under the tests'
  // budget: the stream's data is read block by block as it decodes, and each read takes time.
  std::vector<std::pair<int, std::string>> objects;
  uint32_t seed = 12345;
  for (int n = 10; n < 410; ++n) {
    std::string letters(6000, ' ');
    for (char& c : letters) {
      seed = seed * 1103515245u + 12345u;
      c = static_cast<char>('a' + (seed >> 16) % 26);
    }
    objects.emplace_back(n, "[" + std::to_string(n) + " (" + letters + ")]");
  }
  const auto [data, first] = ObjectStreamData(objects);
  StreamFileBuilder file;
  file.Object(1, "<< /Type /Catalog >>");
  file.RawStream(5, "/Type /ObjStm /N 400 /First " + std::to_string(first) + " /Filter /FlateDecode",
                 testing::DeflateText(data));
  for (int n = 10; n < 410; ++n) file.SetEntry(n, {2, 5, static_cast<uint64_t>(n - 10)});
  const std::string bytes = file.Finish();
  size_t streams_after_purge = 0;
  std::string last;
  EXPECT_NO_ENGINE_ERROR(ctx, {
    CountedHandle<CountingSource> source = MakeCounted<CountingSource>(ctx, ctx, bytes, 4096);
    source->clock = &engine.clock;
    source->ticks_per_read = 1000;
    PdfDocument document(ctx, source);
    EXPECT_EQ(document.GetCatalog().Type(), kValueDictionary);
    for (int n = 10; n < 210; ++n) {
      DescribeObject(document, n);
      DescribeObject(document, n + 200);
    }
    ctx.Caches().PurgeCaches(ctx.Caches().CachedBytes() / 2, true);
    streams_after_purge = document.CachedObjectStreamCount();
    last = DescribeObject(document, 409).substr(0, 5);
  });
  EXPECT_EQ(streams_after_purge, 1u);
  EXPECT_EQ(last, "[409 ");
}

// In any order, after the checkpoints were purged, and through filters that cannot resume
// (which start over instead), every object reads right.
TEST(ObjectStreamTest, ObjectsReadInAnyOrderAcrossPurgesAndFilters) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::vector<int> shuffled;
  for (int n = 10; n < 410; n += 7) shuffled.push_back(n);
  std::reverse(shuffled.begin() + 20, shuffled.end());
  std::rotate(shuffled.begin(), shuffled.begin() + 13, shuffled.end());
  for (const std::string filter : {"flate", "none", "hex flate"}) {
    const std::string bytes = ManyObjectsStreamFile(filter);
    int wrong = -1;
    EXPECT_NO_ENGINE_ERROR(ctx, {
      AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx, bytes);
      CountedHandle<ObjectStream> stream = ObjectStream::Load(*document, 5);
      wrong = WrongObjects(*document, *stream, shuffled);
      ctx.Caches().PurgeCaches(0, true);
      wrong += WrongObjects(*document, *stream, {409, 10, 222, 221, 300, 11});
    });
    EXPECT_EQ(wrong, 0) << filter;
  }
}

// Where the cache budget is large, a stream far longer than a small machine could hold is
// kept decoded whole.
TEST(ObjectStreamTest, ALargeBudgetKeepsALongStreamWhole) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string bytes = ManyObjectsStreamFile("flate");
  ctx.Accountant().SetLimits(LimitsForHostBudget(uint64_t{1} << 30));
  bool kept_whole = false;
  int wrong = -1;
  EXPECT_NO_ENGINE_ERROR(ctx, {
    AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx, bytes);
    CountedHandle<ObjectStream> stream = ObjectStream::Load(*document, 5);
    kept_whole = stream->KeptWhole();
    wrong = WrongObjects(*document, *stream, {409, 10, 200});
  });
  EXPECT_TRUE(kept_whole);
  EXPECT_EQ(wrong, 0);
}

// Two workers read objects of one long stream while reads make them wait for each other:
// one reads through the kept decoder, the other decodes on its own; both get their object.
TEST(ObjectStreamTest, TwoWorkersReadingOneLongStreamBothGetTheirObjects) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string bytes = LongObjectStreamFile();
  AccountedPtr<PdfDocument> document;
  EXPECT_NO_ENGINE_ERROR(ctx, document = MakeAccounted<PdfDocument>(
                                  ctx, ctx, MakeCounted<YieldingSource>(ctx, ctx, bytes)));
  ASSERT_TRUE(document);
  // The object stream is loaded first, so that both workers find it.
  EXPECT_EQ(Outcome(ctx, [&] { return DescribeObject(*document, 10); }), Expected({10}));
  std::string seen[2];
  const int32_t numbers[2] = {28, 12};
  auto reader = [&](int index) {
    return [&, index](EngineContext& c) {
      seen[index] = Outcome(c, [&] { return DescribeObject(*document, numbers[index]); });
    };
  };
  TaskHandle first = testing::StartFunctionTask(ctx, reader(0));
  TaskHandle second = testing::StartFunctionTask(ctx, reader(1));
  while (!first->IsFinished() || !second->IsFinished()) ctx.Scheduler().SwitchTask();
  EXPECT_EQ(seen[0], Expected({28}));
  EXPECT_EQ(seen[1], Expected({12}));
  EXPECT_EQ(document->Loads().ActiveCount(), 0u);
  EXPECT_NO_ENGINE_ERROR(ctx, document.reset());
}

}  // namespace
}  // namespace scryva
