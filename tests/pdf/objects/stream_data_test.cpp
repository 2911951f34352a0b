#include "pdf/objects/stream_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/io/memory_block.h"
#include "runtime/engine_error.h"
#include "tests/pdf/filters/jbig2_test_stream.h"
#include "tests/pdf/objects/stream_encoders.h"
#include "tests/pdf/objects/test_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/external_tools.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Some text long enough to span several blocks once decoded.
std::string Sample(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i) text += "line " + std::to_string(i * 7919 % 1000) + "\n";
  text.resize(size);
  return text;
}

class StreamDataTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  // A document whose object 1 is the stream `dictionary` + data and whose object 2 is `other`.
  testing::TestDocument& Document(const std::string& dictionary, const std::string& data,
                                  const std::string& other = "null", size_t block = 4096) {
    testing::TestPdfWriter writer;
    writer.AddStream(1, dictionary, data);
    writer.AddObject(2, other);
    document = std::make_unique<testing::TestDocument>(ctx(), writer, block);
    return *document;
  }
  std::string Decode(const std::string& dictionary, const std::string& data,
                     bool abbreviations = false, size_t block = 4096) {
    Document(dictionary, data, "null", block);
    ProviderHandle provider = OpenStreamData(document->Object(ctx(), 1), abbreviations);
    const std::vector<uint8_t> bytes = testing::ReadAllBlocks(*provider);
    testing::ExpectExactRewind(*provider, bytes);
    return Text(bytes);
  }
  std::optional<ErrorRecord> OpenError(const std::string& dictionary, const std::string& data,
                                       bool abbreviations = false,
                                       const std::string& other = "null") {
    Document(dictionary, data, other);
    return testing::CaptureError(ctx(), [&] {
      ProviderHandle provider = OpenStreamData(document->Object(ctx(), 1), abbreviations);
      testing::ReadAllBlocks(*provider);
    });
  }

  testing::TestEngine engine;
  std::unique_ptr<testing::TestDocument> document;
};

TEST_F(StreamDataTest, FiltersApplyInListOrderWithTheirOwnParameters) {
  const std::string plain = Sample(10000);
  const std::string rows = Sample(60);  // 12 rows of 5 bytes
  struct Case {
    const char* label;
    std::string dictionary;
    std::string data;
    std::string expected;
  };
  const Case cases[] = {
      {"no filter", "<< >>", "raw bytes", "raw bytes"},
      {"Flate", "<< /Filter /FlateDecode >>", testing::DeflateText(plain), plain},
      {"a one-element list", "<< /Filter [/FlateDecode] >>", testing::DeflateText(plain), plain},
      // The first name is applied to the raw data first.
      {"hex then Flate", "<< /Filter [/ASCIIHexDecode /FlateDecode] >>",
       testing::HexText(testing::DeflateText(plain)), plain},
      {"Flate then hex", "<< /Filter [/FlateDecode /ASCIIHexDecode] >>",
       testing::DeflateText(testing::HexText(plain)), plain},
      {"ASCII85", "<< /Filter /ASCII85Decode >>", testing::Ascii85Text(plain), plain},
      {"RunLength", "<< /Filter /RunLengthDecode >>", testing::RunLengthText(plain), plain},
      {"LZW", "<< /Filter /LZWDecode >>", testing::LzwLiteralText("LZW data"), "LZW data"},
      {"three filters", "<< /Filter [/ASCII85Decode /RunLengthDecode /FlateDecode] >>",
       testing::Ascii85Text(testing::RunLengthText(testing::DeflateText(plain))), plain},
      // Only Flate gets the predictor: its parameters sit at its own index.
      {"predictor on the second filter",
       "<< /Filter [/ASCII85Decode /FlateDecode] "
       "/DecodeParms [null << /Predictor 12 /Columns 5 >>] >>",
       testing::Ascii85Text(testing::DeflateText(testing::PngUpRows(rows, 5))), rows},
      {"predictor on a lone filter",
       "<< /Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns 5 >> >>",
       testing::DeflateText(testing::PngUpRows(rows, 5)), rows},
      {"predictor after LZW", "<< /Filter /LZWDecode /DecodeParms << /Predictor 12 /Columns 5 >> >>",
       testing::LzwLiteralText(testing::PngUpRows(rows, 5)), rows},
      {"Predictor 1 builds none", "<< /Filter /FlateDecode /DecodeParms << /Predictor 1 /Columns 5 >> >>",
       testing::DeflateText(rows), rows},
      {"an empty list", "<< /Filter [] >>", "as is", "as is"},
      // A lone filter's parameters in a list of one, and a list of one filter with bare
      // parameters: read as that filter's; null stands for the defaults.
      {"a lone filter, its parameters listed",
       "<< /Filter /FlateDecode /DecodeParms [<< /Predictor 12 /Columns 5 >>] >>",
       testing::DeflateText(testing::PngUpRows(rows, 5)), rows},
      {"a lone filter, [null]", "<< /Filter /FlateDecode /DecodeParms [null] >>",
       testing::DeflateText(plain), plain},
      {"a list of one, bare parameters",
       "<< /Filter [/FlateDecode] /DecodeParms << /Predictor 12 /Columns 5 >> >>",
       testing::DeflateText(testing::PngUpRows(rows, 5)), rows},
      {"a list of one, [null]", "<< /Filter [/FlateDecode] /DecodeParms [null] >>",
       testing::DeflateText(plain), plain},
      {"Length beyond the file ends with the file", "<< /Length 1000000 >>", "tail", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RunInEngine(ctx(), [&] {
      const std::string decoded = Decode(c.dictionary, c.data);
      if (std::string(c.label).starts_with("Length beyond")) {
        // The stream's data runs on over "endstream" and the rest of the file.
        EXPECT_TRUE(decoded.starts_with("tail\nendstream\nendobj\n"));
        EXPECT_EQ(decoded.size(), document->FileBytes().size() -
                                      document->FileBytes().find("tail"));
      } else {
        EXPECT_EQ(decoded, c.expected);
      }
    });
  }
}

TEST_F(StreamDataTest, DataComesFromTheStreamSourceBlockByBlock) {
  const std::string plain = Sample(20000);
  RunInEngine(ctx(), [&] {
    // Blocks of 7 bytes put boundaries everywhere, the keyword "stream" included.
    EXPECT_EQ(Decode("<< /Filter /FlateDecode >>", testing::DeflateText(plain), false, 7), plain);
    EXPECT_EQ(Decode("<< >>", plain, false, 7), plain);
  });
}

TEST_F(StreamDataTest, LengthIsReadThroughReferencesAndMustBeANonNegativeInteger) {
  RunInEngine(ctx(), [&] {
    testing::TestPdfWriter writer;
    writer.AddObject(1, "<< /Length 2 0 R >>\nstream\nabcdef\nendstream");
    writer.AddObject(2, "4");
    testing::TestDocument doc(ctx(), writer);
    ProviderHandle provider = OpenStreamData(doc.Object(ctx(), 1));
    EXPECT_EQ(Text(testing::ReadAllBlocks(*provider)), "abcd");
  });
  const char* malformed[] = {
      "<< /Length -1 >>", "<< /Length -2147483648 >>", "<< >>", "<< /Length 4.0 >>",
      "<< /Length (4) >>", "<< /Length 2 0 R >>" /* object 2 is null */,
  };
  for (const char* dictionary : malformed) {
    SCOPED_TRACE(dictionary);
    testing::TestPdfWriter writer;
    writer.AddObject(1, std::string(dictionary) + "\nstream\nabcdef\nendstream");
    writer.AddObject(2, "null");
    testing::TestDocument doc(ctx(), writer);
    EXPECT_RUNTIME_ERROR(ctx(), OpenStreamData(doc.Object(ctx(), 1)), kMalformed);
  }
  // An integer beyond 32 bits saturates: the data ends with the file.
  RunInEngine(ctx(), [&] {
    testing::TestPdfWriter writer;
    writer.AddObject(1, "<< /Length 99999999999 >>\nstream\nabc");
    testing::TestDocument doc(ctx(), writer);
    ProviderHandle provider = OpenStreamData(doc.Object(ctx(), 1));
    EXPECT_TRUE(Text(testing::ReadAllBlocks(*provider)).starts_with("abc\nendobj"));
  });
}

TEST_F(StreamDataTest, MalformedFilterListsAreCode2AndUnknownFiltersCode5) {
  struct Case {
    const char* dictionary;
    int code;
  };
  const Case cases[] = {
      {"<< /Filter 7 >>", kMalformed},
      {"<< /Filter (FlateDecode) >>", kMalformed},
      {"<< /Filter [/FlateDecode 7] >>", kMalformed},
      {"<< /Filter [/ASCIIHexDecode null] >>", kMalformed},
      {"<< /Filter [/FlateDecode] /DecodeParms [null null] >>", kMalformed},
      {"<< /Filter [/FlateDecode /ASCIIHexDecode] /DecodeParms << /Predictor 1 >> >>",
       kMalformed},
      {"<< /Filter /FlateDecode /DecodeParms [<< /Predictor 1 >> null] >>", kMalformed},
      {"<< /Filter /FlateDecode /DecodeParms [] >>", kMalformed},
      {"<< /Filter /FlateDecode /DecodeParms [/Predictor] >>", kMalformed},
      {"<< /Filter /FlateDecode /DecodeParms << /Predictor /Up >> >>", kMalformed},
      {"<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 0 >> >>", kMalformed},
      {"<< /Filter /LZWDecode /DecodeParms << /EarlyChange true >> >>", kMalformed},
      {"<< /Filter /Unknown >>", kUnsupported},
      {"<< /Filter [/ASCIIHexDecode /Unknown] >>", kUnsupported},
      // Without a decryptor Crypt is unsupported, even as the identity.
      {"<< /Filter /Crypt >>", kUnsupported},
      {"<< /Filter [/Crypt /FlateDecode] /DecodeParms [<< /Name /Identity >> null] >>",
       kUnsupported},
      // The short names are for inline images and page contents only.
      {"<< /Filter /Fl >>", kUnsupported},
      {"<< /Filter [/AHx] >>", kUnsupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary);
    const std::optional<ErrorRecord> error = OpenError(c.dictionary, "00");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, c.code);
  }
}

TEST_F(StreamDataTest, AbbreviationsCountOnlyWhenAllowed) {
  const std::string plain = Sample(3000);
  const std::string rows = Sample(40);
  RunInEngine(ctx(), [&] {
    EXPECT_EQ(Decode("<< /Filter /Fl >>", testing::DeflateText(plain), true), plain);
    EXPECT_EQ(Decode("<< /F [/AHx /Fl] >>", testing::HexText(testing::DeflateText(plain)), true),
              plain);
    // DP for DecodeParms, BPC for BitsPerComponent.
    EXPECT_EQ(Decode("<< /F /Fl /DP << /Predictor 12 /Columns 2 /Colors 2 /BPC 8 >> >>",
                     testing::DeflateText(testing::PngUpRows(rows, 4)), true),
              rows);
    // Without the flag F is not Filter: the data stays raw.
    EXPECT_EQ(Decode("<< /F /Fl >>", "raw", false), "raw");
  });
  // BPC counts as BitsPerComponent only with the flag: 4 bits make rows of 2 bytes.
  const std::string predicted = testing::DeflateText(testing::PngUpRows(rows, 2));
  const std::string dictionary =
      "<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 2 /Colors 2 /BPC 4 >> >>";
  RunInEngine(ctx(), [&] { EXPECT_EQ(Decode(dictionary, predicted, true), rows); });
  std::string without;
  const std::optional<ErrorRecord> error =
      testing::CaptureError(ctx(), [&] { without = Decode(dictionary, predicted, false); });
  EXPECT_TRUE(error.has_value() || without != rows);
}

// Group 4 rows of 16 white pixels: each row is the vertical-mode code V0 (the bit 1); then
// the end-of-block code (two end-of-line codes).
std::string WhiteFaxRows(int rows) {
  std::string bits(static_cast<size_t>(rows), '1');
  bits += "000000000001000000000001";
  while (bits.size() % 8 != 0) bits += '0';
  std::string out;
  for (size_t at = 0; at < bits.size(); at += 8) {
    out += static_cast<char>(std::stoi(bits.substr(at, 8), nullptr, 2));
  }
  return out;
}

TEST_F(StreamDataTest, FaxDataTakesItsParameters) {
  RunInEngine(ctx(), [&] {
    // White is 1 unless BlackIs1.
    EXPECT_EQ(Decode("<< /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 16 /Rows 8 >> >>",
                     WhiteFaxRows(8)),
              std::string(16, '\xFF'));
    EXPECT_EQ(Decode("<< /Filter [/ASCIIHexDecode /CCITTFaxDecode] /DecodeParms [null "
                     "<< /K -1 /Columns 16 /Rows 3 /BlackIs1 true >>] >>",
                     testing::HexText(WhiteFaxRows(3))),
              std::string(6, '\0'));
    EXPECT_EQ(Decode("<< /F /CCF /DP << /K -1 /Columns 16 /Rows 2 >> >>", WhiteFaxRows(2), true),
              std::string(4, '\xFF'));
  });
  for (const char* parms : {"<< /K -1 /Columns 0 >>", "<< /K -1 /Columns 16 /BlackIs1 1 >>",
                            "<< /K -1.5 /Columns 16 >>"}) {
    SCOPED_TRACE(parms);
    const std::optional<ErrorRecord> error =
        OpenError(std::string("<< /Filter /CCITTFaxDecode /DecodeParms ") + parms + " >>",
                  WhiteFaxRows(2));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, kMalformed);
  }
}

// A 4 x 1 page whose refinement region refers to a region that only the globals hold.
struct Jbig2Fixture {
  std::string globals;
  std::string page;
};
Jbig2Fixture MakeJbig2Fixture() {
  std::vector<uint8_t> region = testing::RegionInfo(4, 1, 0, 0);
  region.push_back(0x01);
  const auto rows = testing::MmrEncode({{1, 0, 0, 1}});
  region.insert(region.end(), rows.begin(), rows.end());
  const std::vector<uint8_t> globals = testing::Stream({{0, 36, {}, 0, region}});
  std::vector<uint8_t> refinement = testing::RegionInfo(4, 1, 0, 0);
  for (uint8_t b : {0x01, 0x00, 0xFF, 0xAC}) refinement.push_back(b);
  const std::vector<uint8_t> page =
      testing::Stream({{1, 48, {}, 1, testing::PageInfo(4, 1)}, {2, 42, {0}, 1, refinement}});
  return {std::string(globals.begin(), globals.end()), std::string(page.begin(), page.end())};
}

TEST_F(StreamDataTest, Jbig2GlobalsAreAStreamOfTheirOwn) {
  const Jbig2Fixture fixture = MakeJbig2Fixture();
  RunInEngine(ctx(), [&] {
    // The globals stream has filters of its own.
    testing::TestPdfWriter writer;
    writer.AddStream(1, "<< /Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 2 0 R >> >>",
                     fixture.page);
    writer.AddStream(2, "<< /Filter /FlateDecode >>", testing::DeflateText(fixture.globals));
    testing::TestDocument doc(ctx(), writer);
    ProviderHandle provider = OpenStreamData(doc.Object(ctx(), 1));
    EXPECT_EQ(testing::ReadAllBlocks(*provider).size(), 1u);
  });
  // Without the globals the page refers to a segment that is not there.
  const std::optional<ErrorRecord> missing =
      OpenError("<< /Filter /JBIG2Decode >>", fixture.page);
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->code, kOutOfRange);
  const std::optional<ErrorRecord> not_a_stream =
      OpenError("<< /Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 2 0 R >> >>", fixture.page,
                false, "(not a stream)");
  ASSERT_TRUE(not_a_stream.has_value());
  EXPECT_EQ(not_a_stream->code, kMalformed);
}

TEST_F(StreamDataTest, OnlyStreamsHaveData) {
  RunInEngine(ctx(), [&] {
    testing::TestPdfWriter writer;
    writer.AddObject(1, "<< /Length 3 >>");
    writer.AddObject(2, "[1 2 3]");
    testing::TestDocument doc(ctx(), writer);
    EXPECT_RUNTIME_ERROR(ctx(), OpenStreamData(doc.Object(ctx(), 1)), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), OpenStreamData(doc.Object(ctx(), 2)), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), OpenStreamData(PdfObject(ctx())), kMalformed);
  });
}

TEST_F(StreamDataTest, AStreamWithoutAStreamSourceIsRefused) {
  RunInEngine(ctx(), [&] {
    const char text[] = "<< /Length 3 >> stream\nabc\nendstream";
    CountedHandle<LoadedObject> object =
        ParseObjectFromBytes(ctx(), reinterpret_cast<const uint8_t*>(text), sizeof text - 1);
    EXPECT_RUNTIME_ERROR(ctx(), OpenStreamData(PdfObject::FromLoaded(ctx(), object, nullptr)),
                         kMalformed);
  });
}

// Stands in for the security handler: "decrypts" by adding 1 to every byte, and records
// the crypt filters asked for.
class AddOneDecryptor final : public ObjectDecryptor {
 public:
  class AddOneProvider final : public BlockProvider {
   public:
    AddOneProvider(EngineContext& ctx, ProviderHandle upstream) : ctx_(ctx), upstream_(upstream) {}
    BlockHandle NextBlock() override {
      BlockHandle block = upstream_->NextBlock();
      BlockHandle copy = MakeMemoryBlockCopy(ctx_, block->Data(), block->Length());
      auto* bytes = const_cast<uint8_t*>(copy->Data());
      for (size_t i = 0; i < copy->Length(); ++i) ++bytes[i];
      return copy;
    }
    void Rewind() override { upstream_->Rewind(); }
    bool IsAtEnd() const override { return upstream_->IsAtEnd(); }
    size_t MemorySize() const override { return sizeof(*this); }

   private:
    EngineContext& ctx_;
    ProviderHandle upstream_;
  };

  std::optional<Rc4> MakeStringCipher() const override { return std::nullopt; }
  void WrapStream(EngineContext& ctx, ProviderHandle& provider) const override {
    ++wrapped;
    provider = MakeCounted<AddOneProvider>(ctx, ctx, provider);
  }
  void WrapNamedFilter(EngineContext&, ProviderHandle&, const PdfObject& parms) const override {
    named += parms.IsNull() ? std::string("none") : std::string(parms.GetName("Name").NameText());
  }
  mutable int wrapped = 0;
  mutable std::string named;
};

std::string MinusOne(std::string text) {
  for (char& c : text) --c;
  return text;
}

TEST_F(StreamDataTest, TheDecryptorWrapsTheRawDataUnlessTheListPlacesCrypt) {
  const std::string plain = Sample(5000);
  struct Case {
    const char* dictionary;
    std::string data;
    std::string expected;
    int wrapped;
    const char* named;
  };
  const Case cases[] = {
      {"<< >>", MinusOne("secret"), "secret", 1, ""},
      // Decrypted before inflating.
      {"<< /Filter /FlateDecode >>", MinusOne(testing::DeflateText(plain)), plain, 1, ""},
      {"<< /Filter [/ASCIIHexDecode /FlateDecode] >>",
       MinusOne(testing::HexText(testing::DeflateText(plain))), plain, 1, ""},
      // A list that names Crypt is not decrypted otherwise.
      {"<< /Filter [/Crypt /FlateDecode] /DecodeParms [<< /Name /Identity >> null] >>",
       testing::DeflateText(plain), plain, 0, "Identity"},
      {"<< /Filter /Crypt >>", "as is", "as is", 0, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary);
    AddOneDecryptor decryptor;
    RunInEngine(ctx(), [&] {
      testing::TestPdfWriter writer;
      writer.AddStream(1, c.dictionary, c.data);
      testing::TestDocument doc(ctx(), writer);
      doc.decryptor = &decryptor;
      ProviderHandle provider = OpenStreamData(doc.Object(ctx(), 1));
      EXPECT_EQ(Text(testing::ReadAllBlocks(*provider)), c.expected);
    });
    EXPECT_EQ(decryptor.wrapped, c.wrapped);
    EXPECT_EQ(decryptor.named, c.named);
  }
}

TEST_F(StreamDataTest, ADecryptorWithoutStreamSupportIsUnsupported) {
  class StringsOnly final : public ObjectDecryptor {
   public:
    std::optional<Rc4> MakeStringCipher() const override { return std::nullopt; }
  } decryptor;
  for (const char* dictionary : {"<< >>", "<< /Filter /Crypt >>"}) {
    testing::TestPdfWriter writer;
    writer.AddStream(1, dictionary, "x");
    testing::TestDocument doc(ctx(), writer);
    doc.decryptor = &decryptor;
    EXPECT_RUNTIME_ERROR(ctx(), OpenStreamData(doc.Object(ctx(), 1)), kUnsupported);
  }
}

TEST_F(StreamDataTest, DctHandsOutItsDecoderInfo) {
  if (!testing::ToolAvailable("cjpeg")) GTEST_SKIP() << "cjpeg is not installed";
  std::string pgm = "P5\n16 8\n255\n";
  for (int i = 0; i < 16 * 8; ++i) pgm += static_cast<char>(i * 2);
  const auto jpeg = testing::RunWithInput("cjpeg -quality 95", std::vector<uint8_t>(pgm.begin(), pgm.end()));
  ASSERT_TRUE(jpeg.has_value());
  const std::string data(jpeg->begin(), jpeg->end());
  RunInEngine(ctx(), [&] {
    Document("<< /Filter [/ASCIIHexDecode /DCTDecode] >>", testing::HexText(data));
    ImageDecoderInfo* info = nullptr;
    ProviderHandle provider = OpenStreamData(document->Object(ctx(), 1), false, &info);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->StartDecoding(2), 2);
    // Reduced by 2: 8 rows of 16 become 4 rows of 8.
    EXPECT_EQ(testing::ReadAllBlocks(*provider).size(), 8u * 4u);
  });
}

TEST_F(StreamDataTest, ReadWholeStreamTakesExactlyTheLengthAskedFor) {
  const std::string plain = Sample(9000);
  RunInEngine(ctx(), [&] {
    Document("<< /Filter /FlateDecode >>", testing::DeflateText(plain));
    const PdfObject stream = document->Object(ctx(), 1);
    for (size_t length : {size_t{0}, size_t{1}, size_t{4096}, size_t{8999}, size_t{9000}}) {
      const ByteBuffer bytes = ReadWholeStream(stream, length);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()),
                plain.substr(0, length));
    }
    EXPECT_RUNTIME_ERROR(ctx(), ReadWholeStream(stream, 9001), kMalformed);
  });
}

TEST_F(StreamDataTest, ReadProviderWholeGathersEveryBlock) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{100000}}) {
    SCOPED_TRACE(size);
    const std::string plain = Sample(size);
    RunInEngine(ctx(), [&] {
      Document("<< /Filter /FlateDecode >>", testing::DeflateText(plain));
      ProviderHandle provider = OpenStreamData(document->Object(ctx(), 1));
      const ProviderBytes bytes = ReadProviderWhole(ctx(), *provider);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.buffer.Data()), bytes.length),
                plain);
      EXPECT_GE(bytes.buffer.Size(), bytes.length);
    });
  }
}

TEST_F(StreamDataTest, IndexedLookupTablesHoldHivalPlusOneEntries) {
  RunInEngine(ctx(), [&] {
    Document("<< >>", "0123456789abc");
    const PdfObject stream = document->Object(ctx(), 1);
    const ByteBuffer table = ReadIndexedLookupTable(stream, 3, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(table.Data()), table.Size()), "0123456789ab");
    EXPECT_RUNTIME_ERROR(ctx(), ReadIndexedLookupTable(stream, 4, 3), kMalformed);  // 15 > 13
    EXPECT_RUNTIME_ERROR(ctx(), ReadIndexedLookupTable(stream, 256, 1), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), ReadIndexedLookupTable(stream, -1, 1), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), ReadIndexedLookupTable(stream, 0, 0), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), ReadIndexedLookupTable(stream, 0, 33), kMalformed);
  });
}

TEST_F(StreamDataTest, EveryAllocationFailureIsCleanAndLeavesNothingBehind) {
  const std::string plain = Sample(6000);
  Document("<< /Filter [/ASCII85Decode /FlateDecode] >>",
           testing::Ascii85Text(testing::DeflateText(plain)));
  const uint64_t before = ctx().Accountant().BytesInUse();
  bool completed = false;
  int failures = 0;
  for (int fail_at = 0; !completed && fail_at < 200; ++fail_at) {
    engine.heap.FailAfter(fail_at);
    const std::optional<ErrorRecord> error = testing::CaptureError(ctx(), [&] {
      ProviderHandle provider = OpenStreamData(document->Object(ctx(), 1));
      const ProviderBytes bytes = ReadProviderWhole(ctx(), *provider);
      EXPECT_EQ(bytes.length, plain.size());
    });
    engine.heap.ClearFailures();
    if (!error) {
      completed = true;
    } else {
      ++failures;
      EXPECT_EQ(error->code, kOutOfMemory);
    }
    EXPECT_EQ(ctx().Accountant().BytesInUse(), before);
  }
  EXPECT_TRUE(completed);
  // The source, the raw provider, both filters, zlib's state and the blocks each failed.
  EXPECT_GT(failures, 8);
}

}  // namespace
}  // namespace scryva
