#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/io/decoded_stream.h"
#include "pdf/objects/inline_image_data_provider.h"
#include "pdf/objects/inline_image_filters.h"
#include "tests/pdf/io/split_provider.h"
#include "tests/pdf/objects/parse_text.h"
#include "tests/pdf/objects/stream_encoders.h"
#include "tests/support/engine_scope.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class InlineImageTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  // The content stream `content` read in blocks of `block` bytes, positioned at its start
  // (where the image data begins).
  std::unique_ptr<DecodedStream> Content(const std::string& content, size_t block = 4096) {
    return std::make_unique<DecodedStream>(MakeCounted<testing::SplitProvider>(
        ctx(), ctx(), testing::Bytes(content), std::vector<size_t>{block}));
  }
  // Decodes the image whose dictionary is `dictionary` at the start of `content`; `rest`
  // receives what the content stream holds after the provider is gone.
  std::string DecodeImage(const std::string& dictionary, const std::string& content,
                          std::string* rest = nullptr, bool abbreviations = true,
                          size_t block = 4096) {
    CountedHandle<LoadedObject> parsed = testing::ParseText(ctx(), dictionary);
    std::unique_ptr<DecodedStream> stream = Content(content, block);
    std::string decoded;
    {
      ProviderHandle provider = MakeCounted<InlineImageDataProvider>(ctx(), *stream);
      BuildInlineImageFilters(ctx(), provider, parsed->Value(), abbreviations);
      decoded = Text(testing::ReadAllBlocks(*provider));
    }
    if (rest != nullptr) {
      rest->clear();
      while (!stream->AtEnd()) rest->push_back(static_cast<char>(stream->ReadByte()));
    }
    return decoded;
  }

  testing::TestEngine engine;
};

TEST_F(InlineImageTest, PiecesEndBeforeEveryE) {
  RunInEngine(ctx(), [&] {
    std::unique_ptr<DecodedStream> stream = Content("abEcdEEfEI Q");
    InlineImageDataProvider provider(*stream);
    std::vector<std::string> pieces;
    for (;;) {
      BlockHandle block = provider.NextBlock();
      if (block->IsEmpty()) break;
      pieces.emplace_back(reinterpret_cast<const char*>(block->Data()), block->Length());
    }
    // A piece that starts with E holds at least that byte.
    EXPECT_EQ(pieces, (std::vector<std::string>{"ab", "Ecd", "E", "Ef", "EI Q"}));
    EXPECT_TRUE(provider.IsAtEnd());
  });
}

// Told to end at the image's EI, the data end at the first "EI" between white space (or a
// delimiter, when allowed), and read through every other "E" and "EI"; read in blocks of any
// size, so that the bytes around an "EI" may lie in two blocks.
TEST_F(InlineImageTest, DataToldToEndAtEIEndAtTheFirstThatStandsAsAKeyword) {
  struct Case {
    const char* content;
    uint8_t after;
    const char* data;  // what the provider hands out
    bool ended;
  };
  const Case cases[] = {
      {"ab xEI cEIx EIy E I\nEI\nQ", kClassWhitespace, "ab xEI cEIx EIy E I\n", true},
      {"ab EI(x) EI Q", kClassWhitespace, "ab EI(x) ", true},
      {"ab EI(x) EI Q", kClassTokenEnd, "ab ", true},
      // The end of the content after EI ends the data too.
      {"ab EI", kClassWhitespace, "ab ", true},
      {"EI Q", kClassWhitespace, "", true},
      {"abEI EIQ", kClassWhitespace, "abEI EIQ", false},
  };
  for (const Case& c : cases) {
    for (size_t block : {size_t{1}, size_t{2}, size_t{3}, size_t{4096}}) {
      SCOPED_TRACE(std::string(c.content) + " in blocks of " + std::to_string(block));
      RunInEngine(ctx(), [&] {
        std::unique_ptr<DecodedStream> stream = Content(c.content, block);
        InlineImageDataProvider provider(*stream);
        provider.EndAtKeyword(c.after);
        std::string data;
        for (;;) {
          BlockHandle block_read = provider.NextBlock();
          if (block_read->IsEmpty()) break;
          data.append(reinterpret_cast<const char*>(block_read->Data()), block_read->Length());
        }
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(provider.EndedAtKeyword(), c.ended);
        // An ended provider stays ended, and the content stands at its EI.
        EXPECT_TRUE(provider.NextBlock()->IsEmpty());
        std::string rest;
        while (!stream->AtEnd()) rest.push_back(static_cast<char>(stream->ReadByte()));
        EXPECT_EQ(data + rest, c.content);
      });
    }
  }
}

TEST_F(InlineImageTest, DataHoldingEAndEIIsDecodedCompletelyAndTheContentGoesOnAtEI) {
  // The run-length data holds "E", "EI" and "EI " before the image's real end.
  const std::string image = "AEI BE EI C";
  for (size_t block : {size_t{1}, size_t{2}, size_t{3}, size_t{4096}}) {
    SCOPED_TRACE(block);
    RunInEngine(ctx(), [&] {
      std::string rest;
      EXPECT_EQ(DecodeImage("<< /W 11 /H 1 /F /RL >>", testing::RunLengthText(image) + "\nEI Q",
                            &rest, true, block),
                image);
      EXPECT_EQ(rest, "EI Q");
    });
  }
}

TEST_F(InlineImageTest, FaxDataEndsAtItsEndOfBlockAndTheContentGoesOnAtEI) {
  // An 84 x 84 group 4 glyph bitmap as a font's glyph procedure holds it: the end-of-block
  // code is followed by the content's "EI", which the decoder must leave unread.
  const std::string fax(
      "\x26\xa0\x78\x68\x82\x5a\x74" + std::string(78, '\xb4') +
      std::string("\xa2\xa4\xd5\x28\x00\x80\x08", 7));
  for (size_t block : {size_t{1}, size_t{7}, size_t{4096}}) {
    SCOPED_TRACE(block);
    RunInEngine(ctx(), [&] {
      std::string rest;
      const std::string rows =
          DecodeImage("<< /W 84 /H 84 /IM true /F /CCF /DP << /K -1 /Columns 84 >> >>",
                      fax + "\nEI Q Q", &rest, true, block);
      EXPECT_EQ(rows.size(), size_t{84 * 11});
      EXPECT_EQ(rest, "EI Q Q");
    });
  }
}

TEST_F(InlineImageTest, FiltersAndParametersComeFromTheRawDictionary) {
  const std::string rows = "0123456789abcdefghij";  // 5 rows of 4 bytes
  const std::string predicted = testing::DeflateText(testing::PngUpRows(rows, 4));
  struct Case {
    const char* dictionary;
    std::string data;
    bool abbreviations;
    std::string expected;
  };
  const Case cases[] = {
      {"<< /W 1 >>", "raw", true, "raw EI"},
      {"<< /F /AHx >>", "41 42>", true, "AB"},
      {"<< /Filter /ASCIIHexDecode >>", "41 42>", false, "AB"},
      {"<< /F [/A85 /Fl] /DP [null << /Predictor 12 /Columns 2 /Colors 2 >>] >>",
       testing::Ascii85Text(predicted), true, rows},
      {"<< /F /Fl /DP << /Predictor 12 /Columns 1 /Colors 2 /BPC 16 >> >>", predicted, true,
       rows},
      {"<< /F /LZW /DP << /EarlyChange 1 >> >>", testing::LzwLiteralText("lzw"), true, "lzw"},
      {"<< /F /RL >>", testing::RunLengthText("rl"), true, "rl"},
      // Without abbreviations F is not a filter key: the bytes come as they are.
      {"<< /F /AHx >>", "41>", false, "41> EI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary);
    RunInEngine(ctx(), [&] {
      EXPECT_EQ(DecodeImage(c.dictionary, c.data + " EI", nullptr, c.abbreviations), c.expected);
    });
  }
}

TEST_F(InlineImageTest, BadFilterListsAreRefused) {
  struct Case {
    const char* dictionary;
    int code;
  };
  const Case cases[] = {
      {"<< /F /JBIG2Decode >>", kMalformed},
      {"<< /F 3 >>", kMalformed},
      {"<< /F [/AHx 3] >>", kMalformed},
      {"<< /F [/AHx /RL] /DP [null] >>", kMalformed},
      {"<< /F [/AHx] /DP << >> >>", kMalformed},
      // A reference in an operand is not resolved: it is a value of the wrong type.
      {"<< /F /Fl /DP << /Predictor 4 0 R >> >>", kMalformed},
      {"<< /F /Crypt >>", kUnsupported},
      {"<< /F /Unknown >>", kUnsupported},
      {"<< /F [/AHx /Unknown] >>", kUnsupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary);
    CountedHandle<LoadedObject> parsed;
    std::unique_ptr<DecodedStream> stream;
    RunInEngine(ctx(), [&] {
      parsed = testing::ParseText(ctx(), c.dictionary);
      stream = Content("00 EI");
    });
    ProviderHandle provider = MakeCounted<InlineImageDataProvider>(ctx(), *stream);
    EXPECT_RUNTIME_ERROR(ctx(), BuildInlineImageFilters(ctx(), provider, parsed->Value(), true),
                         c.code);
  }
}

TEST_F(InlineImageTest, ARewindAfterTheFirstPieceBreaksTheData) {
  RunInEngine(ctx(), [&] {
    std::unique_ptr<DecodedStream> stream = Content("abcEdef");
    InlineImageDataProvider provider(*stream);
    // Nothing handed out yet: a rewind changes nothing.
    provider.Rewind();
    EXPECT_EQ(provider.NextBlock()->Length(), 3u);
    provider.Rewind();
    EXPECT_RUNTIME_ERROR(ctx(), provider.NextBlock(), kMalformed);
  });
}

}  // namespace
}  // namespace scryva
