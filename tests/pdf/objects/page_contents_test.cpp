#include "pdf/objects/page_contents.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/pdf/objects/stream_encoders.h"
#include "tests/pdf/objects/test_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

class PageContentsTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  // Object 1 is a page with the given Contents entry; objects 10 to 13 are streams.
  std::string Contents(const std::string& entry) {
    testing::TestPdfWriter writer;
    writer.AddObject(1, "<< /Type /Page " + entry + " >>");
    writer.AddStream(10, "<< >>", "0 0 m");
    writer.AddStream(11, "<< /Filter /FlateDecode >>", testing::DeflateText("10 10 l"));
    // Page contents may use the short names of inline images.
    writer.AddStream(12, "<< /F /AHx >>", testing::HexText("S"));
    writer.AddStream(13, "<< >>", "");
    writer.AddObject(14, "[10 0 R 11 0 R]");
    writer.AddObject(15, "(not a stream)");
    testing::TestDocument document(ctx(), writer, 5);
    ProviderHandle provider = OpenPageContents(document.Object(ctx(), 1));
    const std::vector<uint8_t> bytes = testing::ReadAllBlocks(*provider);
    testing::ExpectExactRewind(*provider, bytes);
    return std::string(bytes.begin(), bytes.end());
  }

  testing::TestEngine engine;
};

TEST_F(PageContentsTest, ContentsReadAsOneStream) {
  RunInEngine(ctx(), [&] {
    EXPECT_EQ(Contents("/Contents 10 0 R"), "0 0 m");
    EXPECT_EQ(Contents("/Contents 12 0 R"), "S");
    EXPECT_EQ(Contents("/Contents [11 0 R]"), "10 10 l");
    EXPECT_EQ(Contents("/Contents [10 0 R 11 0 R 12 0 R]"), "0 0 m 10 10 l S");
    // An empty stream in the middle still brings its separators.
    EXPECT_EQ(Contents("/Contents [10 0 R 13 0 R 12 0 R]"), "0 0 m  S");
    EXPECT_EQ(Contents("/Contents 14 0 R"), "0 0 m 10 10 l");
    EXPECT_EQ(Contents(""), "");
    EXPECT_EQ(Contents("/Contents null"), "");
    EXPECT_EQ(Contents("/Contents []"), "");
  });
}

TEST_F(PageContentsTest, ContentsOfAnotherTypeAreMalformed) {
  for (const char* entry : {"/Contents 3", "/Contents 15 0 R", "/Contents [10 0 R 15 0 R]",
                            "/Contents [10 0 R 7]", "/Contents [15 0 R]", "/Contents << >>"}) {
    SCOPED_TRACE(entry);
    EXPECT_RUNTIME_ERROR(ctx(), Contents(entry), kMalformed);
  }
}

}  // namespace
}  // namespace scryva
