#include "document/page_boxes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pdf/objects/pdf_document.h"
#include "tests/document/page_tree_fixture.h"

namespace scryva {
namespace {

using testing::WithDocument;
using testing::WriteTree;

std::string Number(Fixed value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value / 65536.0);
  return text;
}

class PageBoxesTest : public ::testing::Test {
 protected:
  // Page 10 under the root Pages node 2: "x0 y0 x1 y1 rotation", or "error N". Object 3 is
  // the number 90, for indirect entries.
  std::string Boxes(const std::string& page_entries, const std::string& root_entries = "") {
    const std::string file =
        WriteTree({{2, "<< /Type /Pages /Kids [10 0 R] /Count 1 " + root_entries + " >>"},
                   {3, "90"},
                   {10, "<< /Type /Page /Parent 2 0 R " + page_entries + " >>"}});
    return WithDocument(engine.Context(), file, [&](PdfDocument& document) {
      FixedRect box;
      int32_t rotation = -1;
      ReadPageBoxes(document.Context(), document.GetObject({10, 0}), box, rotation);
      return Number(box.x0) + " " + Number(box.y0) + " " + Number(box.x1) + " " +
             Number(box.y1) + " " + std::to_string(rotation);
    });
  }

  testing::TestEngine engine;
};

TEST_F(PageBoxesTest, VisibleBox) {
  const struct {
    const char* page;
    const char* root;
    const char* expected;
  } cases[] = {
      {"", "", "0 0 612 792 0"},
      {"", "/MediaBox [0 0 595 842]", "0 0 595 842 0"},
      {"/MediaBox [10 20 300 400]", "/MediaBox [0 0 595 842]", "10 20 300 400 0"},
      {"/MediaBox [612 792 0 0]", "", "0 0 612 792 0"},
      {"/MediaBox [0 0 595.5 841.75 99]", "", "0 0 595.5 841.75 0"},
      {"/MediaBox [0 0 612 792] /CropBox [-10 -10 300 900]", "", "0 0 300 792 0"},
      {"/MediaBox [0 0 612 792]", "/CropBox [100 100 200 200]", "100 100 200 200 0"},
      // Wholly outside: no width and no height left, at the larger low edges.
      {"/MediaBox [0 0 612 792] /CropBox [700 800 900 1000]", "", "700 800 700 800 0"},
      {"/MediaBox [0 0 612 792] /CropBox [700 0 900 500]", "", "700 0 700 500 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Boxes(c.page, c.root), c.expected) << c.page << " | " << c.root;
  }
}

TEST_F(PageBoxesTest, Rotation) {
  const struct {
    const char* page;
    const char* root;
    const char* expected;
  } cases[] = {
      {"/Rotate 90", "", "0 0 612 792 90"},
      {"/Rotate -90", "", "0 0 612 792 270"},
      {"/Rotate 450", "", "0 0 612 792 90"},
      {"/Rotate -450", "", "0 0 612 792 270"},
      {"/Rotate 720", "", "0 0 612 792 0"},
      {"", "/Rotate 180", "0 0 612 792 180"},
      {"/Rotate 0", "/Rotate 180", "0 0 612 792 0"},
      {"/Rotate 3 0 R", "", "0 0 612 792 90"},
      // A real with a whole value is that integer.
      {"/Rotate 90.0", "", "0 0 612 792 90"},
      {"/Rotate -270.0", "", "0 0 612 792 90"},
      {"", "/Rotate 270.0", "0 0 612 792 270"},
      {"/Rotate 45", "", "error 2"},
      {"/Rotate 90.5", "", "error 2"},
      {"/Rotate 45.0", "", "error 2"},
      {"/Rotate /R90", "", "error 2"},
      {"/Rotate (90)", "", "error 2"},
      {"/Rotate [90]", "", "error 2"},
      {"/Rotate true", "", "error 2"},
      {"/Rotate 99999999999", "", "error 2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Boxes(c.page, c.root), c.expected) << c.page << " | " << c.root;
  }
}

TEST_F(PageBoxesTest, MalformedBoxesAreCode2) {
  for (const char* entries : {"/MediaBox [0 0 612]", "/MediaBox 5", "/MediaBox [0 0 (a) 5]",
                              "/MediaBox << >>", "/CropBox /Letter", "/CropBox [0 0 1]"}) {
    EXPECT_EQ(Boxes(entries), "error 2") << entries;
  }
  EXPECT_EQ(Boxes("", "/MediaBox [0 0 1 /X]"), "error 2");
}

// A failure leaves the caller's box and rotation as they were.
TEST_F(PageBoxesTest, NothingIsStoredOnFailure) {
  testing::TestEngine local;
  EngineContext& ctx = local.Context();
  const std::string file = WriteTree(
      {{2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>"},
       {10, "<< /Type /Page /Parent 2 0 R /MediaBox [1 2 3 4] /Rotate 45 >>"}});
  FixedRect box{7, 7, 7, 7};
  int32_t rotation = 7;
  EXPECT_EQ(WithDocument(ctx, file,
                         [&](PdfDocument& document) {
                           ReadPageBoxes(ctx, document.GetObject({10, 0}), box, rotation);
                           return std::string("read");
                         }),
            "error 2");
  EXPECT_EQ(box.x0, 7);
  EXPECT_EQ(box.y1, 7);
  EXPECT_EQ(rotation, 7);
}

}  // namespace
}  // namespace scryva
