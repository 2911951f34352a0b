// Prev and XRefStm read from the bytes of a plain trailer: every trailer read so must read
// alike when parsed as an object; any other is declined.

#include "pdf/objects/plain_trailer.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/object_parser.h"
#include "tests/pdf/objects/document_test_support.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

std::string Describe(const PlainTrailerOffsets& offsets) {
  std::string text;
  text += offsets.has_prev ? std::to_string(offsets.prev) : "-";
  text += " ";
  text += offsets.has_hidden_stream ? std::to_string(offsets.hidden_stream) : "-";
  return text;
}

// The same entries as the object parser reads them: an integer, "-" when absent, "other".
std::string ParsedEntries(EngineContext& ctx, const std::string& text) {
  const CountedHandle<LoadedObject> object =
      ParseObjectFromBytes(ctx, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  std::string answer;
  for (const char* key : {"Prev", "XRefStm"}) {
    const PdfValue* value = DictLookup(ctx, object->Value(), key);
    if (!answer.empty()) answer += " ";
    if (value->type == kValueNull) {
      answer += "-";
    } else if (value->type == kValueInteger) {
      answer += std::to_string(value->payload.integer);
    } else {
      answer += "other";
    }
  }
  return answer;
}

TEST(PlainTrailerTest, ReadsPlainTrailersAsTheParserDoesAndDeclinesTheRest) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  struct Case {
    const char* text;
    const char* expected;  // "declined", or Prev and XRefStm ("-" when absent)
  } cases[] = {
      {"<< /Size 12 /Root 1 0 R /Prev 4567 >>\nstartxref", "4567 -"},
      {"<</Size 12/Root 1 0 R/Prev 4567/XRefStm 890>>", "4567 890"},
      {"<< /Prev 007 /ID [<0A1b 2c> <>] /Info 3 0 R /Type /XRef >>", "7 -"},
      {"<< /Size 3 >>", "- -"},
      {"<< /Prev 999999999 >>", "999999999 -"},
      {"<< /Prev 1000000000 >>", "declined"},  // may pass 32 bits: the parser decides
      {"<< /Prev -5 >>", "declined"},
      {"<< /Prev +5 >>", "declined"},
      {"<< /Prev 5.0 >>", "declined"},
      {"<< /Prev 5x >>", "declined"},
      {"<< /Prev 5 0 R >>", "declined"},  // resolved by the parser's reader
      {"<< /Prev /Name >>", "declined"},
      {"<< /Prev 5 /Prev 6 >>", "declined"},
      {"<< /Pr#65v 5 >>", "declined"},
      {"<< /Prev 5 /A 1 2 >>", "declined"},
      {"<< /A [1 0 R] /Prev 5 >>", "declined"},
      {"<< /A [[1]] /Prev 5 >>", "declined"},
      {"<< /A << /B 1 >> /Prev 5 >>", "declined"},
      {"<< /A (text) /Prev 5 >>", "declined"},
      {"<< /A true /Prev 5 >>", "declined"},
      {"<< /A <4x> /Prev 5 >>", "declined"},
      {"<< % note\n /Prev 5 >>", "declined"},
      {"<< / 1 /Prev 5 >>", "declined"},
      {"<< /Prev 5 >> stream\n", "declined"},
      {"<< /Prev 5 > >", "declined"},
      {"<< /Prev 5", "declined"},
      {"5 0 R", "declined"},
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    PlainTrailerOffsets offsets;
    const bool read = ReadPlainTrailer(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                       /*data_ends=*/true, offsets);
    EXPECT_EQ(read ? Describe(offsets) : "declined", c.expected) << text;
    if (read) {
      EXPECT_EQ(testing::Outcome(ctx, [&] { return ParsedEntries(ctx, text); }), Describe(offsets))
          << text;
    }
  }
}

// Bytes that stop inside a trailer, or before what follows it shows there is no "stream"
// keyword, are declined while the data goes on.
TEST(PlainTrailerTest, DeclinesBytesCutShortBeforeTheDataEnds) {
  for (const std::string text : {"<< /Prev 5", "<< /Prev 5 >>", "<< /Prev 5 >> str",
                                 "<< /Prev 5 0", "<< /A /B"}) {
    PlainTrailerOffsets offsets;
    EXPECT_FALSE(ReadPlainTrailer(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                  /*data_ends=*/false, offsets))
        << text;
  }
  const std::string whole = "<< /Prev 5 >> startxref";
  PlainTrailerOffsets offsets;
  EXPECT_TRUE(ReadPlainTrailer(reinterpret_cast<const uint8_t*>(whole.data()), whole.size(),
                               /*data_ends=*/false, offsets));
}

}  // namespace
}  // namespace scryva
