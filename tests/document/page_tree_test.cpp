#include "document/page_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_document.h"
#include "tests/document/page_tree_fixture.h"
#include "tests/support/provider_checks.h"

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

// Only the path to the page and the kids before it on each level are loaded.
TEST_F(PageTreeTest, OnlyThePathAndTheKidsBeforeItAreLoaded) {
  const std::string file = WriteTree({
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 >>"},
      {3, "<< /Type /Pages /Kids [10 0 R 11 0 R] /Count 2 /Parent 2 0 R >>"},
      {4, "<< /Type /Pages /Kids [12 0 R 13 0 R] /Count 2 /Parent 2 0 R >>"},
      {10, "<< /Type /Page /Parent 3 0 R >>"},
      {11, "<< /Type /Page /Parent 3 0 R >>"},
      {12, "<< /Type /Page /Parent 4 0 R >>"},
      {13, "<< /Type /Page /Parent 4 0 R >>"},
  });
  const auto loaded_after = [&](int32_t index) {
    return WithDocument(ctx(), file, [&](PdfDocument& document) {
      PageRefByIndex(document, index);
      std::string numbers;
      document.Objects().ForEach([&](int32_t number, const LoadedObject&) {
        numbers += (numbers.empty() ? "" : " ") + std::to_string(number);
      });
      return numbers;
    });
  };
  EXPECT_EQ(loaded_after(0), "1 2 3 10");
  EXPECT_EQ(loaded_after(1), "1 2 3 10 11");
  EXPECT_EQ(loaded_after(2), "1 2 3 4 12");
}

// The pages of one Pages node that holds them all (a flat tree), read in order as the text
// of every page or a search reads them: each lookup must start where the one before went
// down, not resolve every kid before its page again (which made reading all pages
// quadratic in the number of kids).
TEST_F(PageTreeTest, PagesOfAFlatTreeReadInOrderResolveEachKidAboutOnce) {
  constexpr int kPages = 2'000;
  ObjectList objects;
  std::string kids;
  for (int i = 0; i < kPages; ++i) {
    objects.push_back({10 + i, "<< /Type /Page /Parent 2 0 R >>"});
    kids += std::to_string(10 + i) + " 0 R ";
  }
  objects.push_back({2, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                            std::to_string(kPages) + " >>"});
  const std::string file = WriteTree(objects);
  const std::string result = WithDocument(ctx(), file, [&](PdfDocument& document) {
    PageRefByIndex(document, 0);  // the catalog and the root, loaded once
    const uint64_t before = document.ObjectFetches();
    for (int32_t i = 0; i < kPages; ++i) {
      if (PageRefByIndex(document, i).number != 10 + i) return "page " + std::to_string(i);
    }
    // Per page: the catalog's Pages, the kid itself, and a step back for the finger.
    return "fetches per page " + std::to_string((document.ObjectFetches() - before) / kPages);
  });
  EXPECT_EQ(result, "fetches per page 3");
}

// Lookups that start where an earlier one went down find the page that a walk from the first
// kid finds, in any order of lookups, also past kids with a Count of 0 or a negative Count
// (a malformed tree, where the pages before a kid are not ascending).
TEST_F(PageTreeTest, LookupsInAnyOrderAgreeWithAWalkFromTheFirstKid) {
  const ObjectList trees[] = {
      // Leaves and intermediate nodes side by side at the root, an empty node among them.
      {{2, "<< /Type /Pages /Kids [10 0 R 3 0 R 11 0 R 5 0 R 4 0 R 12 0 R] /Count 7 >>"},
       {3, "<< /Type /Pages /Kids [13 0 R 14 0 R] /Count 2 /Parent 2 0 R >>"},
       {4, "<< /Type /Pages /Kids [15 0 R 6 0 R] /Count 2 /Parent 2 0 R >>"},
       {5, "<< /Type /Pages /Kids [] /Count 0 /Parent 2 0 R >>"},
       {6, "<< /Type /Pages /Kids [16 0 R] /Count 1 /Parent 4 0 R >>"},
       {10, "<< /Type /Page >>"}, {11, "<< /Type /Page >>"}, {12, "<< /Type /Page >>"},
       {13, "<< /Type /Page >>"}, {14, "<< /Type /Page >>"}, {15, "<< /Type /Page >>"},
       {16, "<< /Type /Page >>"}},
      // A negative Count makes the pages before the later kids go back.
      {{2, "<< /Type /Pages /Kids [10 0 R 3 0 R 11 0 R 12 0 R 13 0 R] /Count 2 >>"},
       {3, "<< /Type /Pages /Kids [] /Count -2 /Parent 2 0 R >>"},
       {10, "<< /Type /Page >>"}, {11, "<< /Type /Page >>"}, {12, "<< /Type /Page >>"},
       {13, "<< /Type /Page >>"}},
  };
  const std::vector<int32_t> orders[] = {{0, 1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1, 0},
                                         {3, 0, 5, 1, 6, 2, 4, 4, 0}};
  for (size_t t = 0; t < std::size(trees); ++t) {
    const std::string file = WriteTree(trees[t]);
    for (const std::vector<int32_t>& order : orders) {
      std::string expected;
      std::string found;
      for (const int32_t index : order) {
        expected += WithDocument(ctx(), file, [&](PdfDocument& document) {
          return RefText(FindPageInTree(document.GetCatalog().GetDictionary("Pages"), index));
        }) + "; ";
      }
      found = WithDocument(ctx(), file, [&](PdfDocument& document) {
        std::string refs;
        for (const int32_t index : order) {
          refs += testing::Outcome(ctx(), [&] { return RefText(PageRefByIndex(document, index)); }) +
                  "; ";
        }
        return refs;
      });
      EXPECT_EQ(found, expected) << "tree " << t;
    }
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

// A page found by index reads its contents through its content scope, in every form.
TEST_F(PageTreeTest, ContentsOfAPageFoundByIndex) {
  const struct {
    const char* contents;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"/Contents 20 0 R", "q"},
      {"/Contents [21 0 R]", "Q"},
      {"/Contents [20 0 R 21 0 R]", "q Q"},
      {"/Contents []", ""},
      {"/Contents 5", "error 2"},
  };
  for (const auto& c : cases) {
    testing::TestPdfWriter writer;
    writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    writer.AddObject(2, "<< /Type /Pages /Kids [10 0 R 11 0 R] /Count 2 >>");
    writer.AddObject(10, "<< /Type /Page /Parent 2 0 R >>");
    writer.AddObject(11, "<< /Type /Page /Parent 2 0 R " + std::string(c.contents) + " >>");
    writer.AddStream(20, "<< >>", "q");
    writer.AddStream(21, "<< >>", "Q", /*flate=*/true);
    writer.SetTrailer("/Root 1 0 R");
    EXPECT_EQ(WithDocument(ctx(), writer.Finish(),
                           [](PdfDocument& document) {
                             const PageContentScope scope(GetPageByIndex(document, 1));
                             ProviderHandle provider = scope.OpenContents();
                             const std::vector<uint8_t> bytes = testing::ReadAllBlocks(*provider);
                             return std::string(bytes.begin(), bytes.end());
                           }),
              c.expected)
        << c.contents;
  }
}

}  // namespace
}  // namespace scryva
