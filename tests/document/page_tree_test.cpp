#include "document/page_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/objects/pdf_document.h"
#include "tests/document/page_tree_fixture.h"

namespace scryva {
namespace {

using testing::ObjectList;
using testing::RefText;
using testing::WithDocument;
using testing::WriteTree;

class PageTreeTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  // The reference of page `index`, or "error N".
  std::string RefByIndex(const std::string& file, int32_t index) {
    return WithDocument(ctx(), file, [&](PdfDocument& document) {
      return RefText(PageRefByIndex(document, index));
    });
  }
  // The index of the page `number` (generation `generation`), or "error N".
  std::string IndexOf(const std::string& file, int32_t number, int32_t generation = 0) {
    return WithDocument(ctx(), file, [&](PdfDocument& document) {
      return std::to_string(PageIndexFromRef(document, ObjectRef{number, generation}));
    });
  }

  testing::TestEngine engine;
};

// A Pages node holding the three pages 10, 11 and 12.
const ObjectList kThreePages = {
    {2, "<< /Type /Pages /Kids [10 0 R 11 0 R 12 0 R] /Count 3 >>"},
    {10, "<< /Type /Page /Parent 2 0 R >>"},
    {11, "<< /Type /Page /Parent 2 0 R >>"},
    {12, "<< /Type /Page /Parent 2 0 R >>"},
};

TEST_F(PageTreeTest, IndexesOfAThreePageTree) {
  const std::string file = WriteTree(kThreePages);
  const struct {
    int32_t index;
    const char* expected;
  } cases[] = {{-1, "error 2"}, {0, "10 0"}, {1, "11 0"}, {2, "12 0"}, {3, "error 2"}};
  for (const auto& c : cases) {
    EXPECT_EQ(RefByIndex(file, c.index), c.expected) << "index " << c.index;
  }
  EXPECT_EQ(IndexOf(file, 10), "0");
  EXPECT_EQ(IndexOf(file, 12), "2");
}

TEST_F(PageTreeTest, GetPageByIndexAnswersThePageDictionary) {
  ObjectList objects = kThreePages;
  objects.push_back({13, "<< /Type /Pages /Kids [14 0 R] /Count 1 >>"});
  objects.push_back({14, "[/Not /A /Dictionary]"});
  objects[0].second = "<< /Type /Pages /Kids [10 0 R 11 0 R 12 0 R 13 0 R] /Count 4 >>";
  objects[2].second = "<< /Type /Page /Parent 2 0 R /Marker 11 >>";
  const std::string file = WriteTree(objects);
  EXPECT_EQ(WithDocument(ctx(), file,
                         [](PdfDocument& document) {
                           return std::to_string(GetPageByIndex(document, 1).GetInt("Marker"));
                         }),
            "11");
  // A leaf that is found but is no dictionary: the kid check refuses it already.
  EXPECT_EQ(WithDocument(ctx(), file,
                         [](PdfDocument& document) {
                           GetPageByIndex(document, 3);
                           return std::string("found");
                         }),
            "error 2");
}

// Each tree is walked by index for every page, and every page's index comes back from its
// reference: the two walks agree on every shape.
TEST_F(PageTreeTest, KidKindsAndRoundTrips) {
  const struct {
    const char* name;
    ObjectList objects;
    std::vector<int> pages;  // in order
  } trees[] = {
      {"a kid of another Type counts for nothing, whatever its Count",
       {{2, "<< /Type /Pages /Kids [10 0 R 13 0 R 11 0 R 14 0 R 12 0 R] /Count 3 >>"},
        {10, "<< /Type /Page /Parent 2 0 R >>"},
        {11, "<< /Type /Page /Parent 2 0 R >>"},
        {12, "<< /Type /Page /Parent 2 0 R >>"},
        {13, "<< /Type /Other >>"},
        {14, "<< /Type /Template /Count 5 >>"}},
       {10, 11, 12}},
      {"no Type: a Count makes an intermediate node, none a page",
       {{2, "<< /Type /Pages /Kids [10 0 R 20 0 R 11 0 R] /Count 4 >>"},
        {10, "<< /Parent 2 0 R >>"},
        {11, "<< /Type /Page /Parent 2 0 R >>"},
        {20, "<< /Count 2 /Kids [21 0 R 22 0 R] /Parent 2 0 R >>"},
        {21, "<< /Parent 20 0 R >>"},
        {22, "<< /Parent 20 0 R >>"}},
       {10, 21, 22, 11}},
      {"two four-page kids",
       {{2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 8 >>"},
        {3, "<< /Type /Pages /Kids [10 0 R 11 0 R 12 0 R 13 0 R] /Count 4 /Parent 2 0 R >>"},
        {4, "<< /Type /Pages /Kids [14 0 R 15 0 R 16 0 R 17 0 R] /Count 4 /Parent 2 0 R >>"},
        {10, "<< /Type /Page /Parent 3 0 R >>"},
        {11, "<< /Type /Page /Parent 3 0 R >>"},
        {12, "<< /Type /Page /Parent 3 0 R >>"},
        {13, "<< /Type /Page /Parent 3 0 R >>"},
        {14, "<< /Type /Page /Parent 4 0 R >>"},
        {15, "<< /Type /Page /Parent 4 0 R >>"},
        {16, "<< /Type /Page /Parent 4 0 R >>"},
        {17, "<< /Type /Page /Parent 4 0 R >>"}},
       {10, 11, 12, 13, 14, 15, 16, 17}},
      {"an empty Pages kid and pages at three depths; Kids may be indirect",
       {{2, "<< /Type /Pages /Kids [3 0 R 10 0 R 4 0 R] /Count 4 >>"},
        {3, "<< /Type /Pages /Kids [] /Count 0 /Parent 2 0 R >>"},
        {4, "<< /Type /Pages /Kids 6 0 R /Count 3 /Parent 2 0 R >>"},
        {5, "<< /Type /Pages /Kids [12 0 R 13 0 R] /Count 2 /Parent 4 0 R >>"},
        {6, "[11 0 R 5 0 R]"},
        {10, "<< /Type /Page /Parent 2 0 R >>"},
        {11, "<< /Type /Page /Parent 4 0 R >>"},
        {12, "<< /Type /Page /Parent 5 0 R >>"},
        {13, "<< /Type /Page /Parent 5 0 R >>"}},
       {10, 11, 12, 13}},
  };
  for (const auto& tree : trees) {
    SCOPED_TRACE(tree.name);
    const std::string file = WriteTree(tree.objects);
    const int32_t count = static_cast<int32_t>(tree.pages.size());
    for (int32_t i = 0; i < count; ++i) {
      const int number = tree.pages[static_cast<size_t>(i)];
      EXPECT_EQ(RefByIndex(file, i), std::to_string(number) + " 0") << "index " << i;
      EXPECT_EQ(IndexOf(file, number), std::to_string(i)) << "page " << number;
    }
    EXPECT_EQ(RefByIndex(file, count), "error 2");
  }
}

TEST_F(PageTreeTest, PageWithoutParentIsPageZero) {
  const std::string file = WriteTree({{2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>"},
                                      {10, "<< /Type /Page >>"}});
  EXPECT_EQ(IndexOf(file, 10), "0");
}

TEST_F(PageTreeTest, MalformedTreesAreCode2) {
  const struct {
    const char* name;
    ObjectList objects;
    int32_t index;
  } cases[] = {
      {"Kids missing", {{2, "<< /Type /Pages /Count 1 >>"}}, 0},
      {"Kids not an array", {{2, "<< /Type /Pages /Kids 10 0 R /Count 1 >>"},
                             {10, "<< /Type /Page >>"}}, 0},
      {"a kid that is no reference",
       {{2, "<< /Type /Pages /Kids [<< /Type /Page >>] /Count 1 >>"}}, 0},
      {"a kid that is no dictionary",
       {{2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>"}, {10, "42"}}, 0},
      {"a kid that is missing", {{2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>"}}, 0},
      {"a kid of another generation",
       {{2, "<< /Type /Pages /Kids [10 1 R] /Count 1 >>"}, {10, "<< /Type /Page >>"}}, 0},
      {"a Type that is no name",
       {{2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>"}, {10, "<< /Type (Page) >>"}}, 0},
      {"an intermediate kid without Count",
       {{2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Pages /Kids [10 0 R] >>"},
        {10, "<< /Type /Page >>"}}, 0},
      {"an intermediate kid with a Count that is no integer",
       {{2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Kids [10 0 R] /Count 1.0 >>"},
        {10, "<< /Type /Page >>"}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RefByIndex(WriteTree(c.objects), c.index), "error 2");
  }
  // The walk stops at the page: what follows it is not looked at.
  EXPECT_EQ(RefByIndex(WriteTree({{2, "<< /Type /Pages /Kids [10 0 R 11 0 R] /Count 2 >>"},
                                  {10, "<< /Type /Page >>"}, {11, "(x)"}}), 0),
            "10 0");
  // No Pages dictionary in the catalog.
  EXPECT_EQ(RefByIndex(WriteTree({}, "<< /Type /Catalog >>"), 0), "error 2");
  EXPECT_EQ(RefByIndex(WriteTree({{2, "[10 0 R]"}}), 0), "error 2");
}

TEST_F(PageTreeTest, MalformedParentsAreCode2) {
  const struct {
    const char* name;
    ObjectList objects;
  } cases[] = {
      {"a parent whose Kids do not hold the page",
       {{2, "<< /Type /Pages /Kids [11 0 R] /Count 1 >>"},
        {10, "<< /Type /Page /Parent 2 0 R >>"}, {11, "<< /Type /Page /Parent 2 0 R >>"}}},
      {"a Parent that is no reference",
       {{2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>"},
        {10, "<< /Type /Page /Parent << /Kids [10 0 R] >> >>"}}},
      {"a Parent that is no dictionary",
       {{2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>"},
        {10, "<< /Type /Page /Parent 3 0 R >>"}, {3, "[10 0 R]"}}},
      {"a parent without Kids",
       {{2, "<< /Type /Pages /Count 1 >>"}, {10, "<< /Type /Page /Parent 2 0 R >>"}}},
      {"a page that is no dictionary", {{10, "(page)"}}},
      {"a kid before the page that is malformed",
       {{2, "<< /Type /Pages /Kids [3 0 R 10 0 R] /Count 2 >>"},
        {3, "<< /Type /Pages /Kids [] >>"},
        {10, "<< /Type /Page /Parent 2 0 R >>"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IndexOf(WriteTree(c.objects), 10), "error 2");
  }
}

}  // namespace
}  // namespace scryva
