#include "document/name_tree.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/objects/pdf_document.h"
#include "tests/document/page_tree_fixture.h"

namespace scryva {
namespace {

using testing::DescribeValue;
using testing::ObjectList;
using testing::WithDocument;

class NameTreeTest : public ::testing::Test {
 protected:
  // The value of `key` in the tree whose root is object 2 (described exactly), "null", or
  // "error N".
  std::string Lookup(const ObjectList& objects, const std::string& key) {
    const std::string file = testing::WriteTree(objects, "<< /Type /Catalog >>");
    return WithDocument(engine.Context(), file, [&](PdfDocument& document) {
      return DescribeValue(NameTreeLookup(document.GetObject({2, 0}), key).Value());
    });
  }

  testing::TestEngine engine;
};

TEST_F(NameTreeTest, Leaves) {
  const ObjectList sorted = {{2, "<< /Names [(A) 1 (B) 2] >>"}};
  EXPECT_EQ(Lookup(sorted, "B"), "2");
  EXPECT_EQ(Lookup(sorted, "A"), "1");
  EXPECT_EQ(Lookup(sorted, "C"), "null");
  EXPECT_EQ(Lookup(sorted, ""), "null");
  EXPECT_EQ(Lookup(sorted, "AB"), "null");
  // The scan does not rely on order; the first equal key wins.
  const ObjectList unsorted = {{2, "<< /Names [(B) 2 (A) 1 (A) 3] >>"}};
  EXPECT_EQ(Lookup(unsorted, "A"), "1");
  // Values are resolved, keys may be indirect; Names itself may be indirect.
  const ObjectList indirect = {{2, "<< /Names 3 0 R >>"},
                               {3, "[4 0 R 5 0 R (B) 6 0 R]"},
                               {4, "(A)"},
                               {5, "/Five"},
                               {6, "[1 2]"}};
  EXPECT_EQ(Lookup(indirect, "A"), "/Five");
  EXPECT_EQ(Lookup(indirect, "B"), "[1 2]");
  // Names makes a leaf even beside Kids.
  const ObjectList both = {{2, "<< /Names [(A) 1] /Kids [3 0 R] >>"},
                           {3, "<< /Limits [(A) (Z)] /Names [(B) 2] >>"}};
  EXPECT_EQ(Lookup(both, "B"), "null");
  // A key without a value is damage only when it is the key asked for.
  const ObjectList dangling = {{2, "<< /Names [(A)] >>"}};
  EXPECT_EQ(Lookup(dangling, "A"), "error 2");
  EXPECT_EQ(Lookup(dangling, "B"), "null");
}

TEST_F(NameTreeTest, KidsAreChosenByTheirLimits) {
  const ObjectList tree = {{2, "<< /Kids [3 0 R 4 0 R] >>"},
                           {3, "<< /Limits [(A) (M)] /Names [(A) 1 (AA) 11 (M) 13] >>"},
                           {4, "<< /Limits [(N) (Z)] /Kids [5 0 R] >>"},
                           {5, "<< /Limits [(N) (Z)] /Names [(P) 16 (Z) 26] >>"}};
  const struct {
    const char* key;
    const char* expected;
  } cases[] = {
      {"P", "16"}, {"AA", "11"}, {"A", "1"}, {"M", "13"}, {"Z", "26"},  // bounds are inclusive
      {"N", "null"}, {"0", "null"}, {"ZZ", "null"}, {"MA", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(Lookup(tree, c.key), c.expected) << c.key;
}

// The first kid whose Limits hold the key decides, even when it does not hold the key.
TEST_F(NameTreeTest, OverlappingLimitsStopAtTheFirstKid) {
  const ObjectList tree = {{2, "<< /Kids [3 0 R 4 0 R] >>"},
                           {3, "<< /Limits [(A) (M)] /Names [(B) 2] >>"},
                           {4, "<< /Limits [(K) (Z)] /Names [(L) 12 (N) 14] >>"}};
  EXPECT_EQ(Lookup(tree, "L"), "null");
  EXPECT_EQ(Lookup(tree, "N"), "14");
}

// Writers sort keys by unsigned bytes: "A\xE9" orders after "AZ", and a tree sorted so finds
// it in the kid after the one that ends at "AZ".
TEST_F(NameTreeTest, KeysOrderAsUnsignedBytes) {
  const ObjectList tree = {{2, "<< /Kids [3 0 R 4 0 R 5 0 R] >>"},
                           {3, "<< /Limits [(A) (AZ)] /Names [(AA) 1 (AZ) 2] >>"},
                           {4, "<< /Limits [<41E9> <41FF>] /Names [<41E9> 3 <41FF> 4] >>"},
                           {5, "<< /Limits [<E9> <FFFF>] /Names [<E974E9> 5] >>"}};
  EXPECT_EQ(Lookup(tree, "A\xE9"), "3");
  EXPECT_EQ(Lookup(tree, "A\xFF"), "4");
  EXPECT_EQ(Lookup(tree, "\xE9t\xE9"), "5");
  EXPECT_EQ(Lookup(tree, "AZ"), "2");
  EXPECT_EQ(Lookup(tree, "A\x80"), "null");
}

TEST_F(NameTreeTest, MalformedTreesAreCode2) {
  const struct {
    const char* name;
    ObjectList objects;
  } cases[] = {
      {"Names not an array", {{2, "<< /Names (A) >>"}}},
      {"a key that is no string", {{2, "<< /Names [/A 1] >>"}}},
      {"neither Names nor Kids", {{2, "<< >>"}}},
      {"Kids not an array", {{2, "<< /Kids 5 >>"}}},
      {"a kid that is no dictionary", {{2, "<< /Kids [3 0 R] >>"}, {3, "[(A) 1]"}}},
      {"a kid without Limits", {{2, "<< /Kids [3 0 R] >>"}, {3, "<< /Names [(A) 1] >>"}}},
      {"Limits of one string",
       {{2, "<< /Kids [3 0 R] >>"}, {3, "<< /Limits [(A)] /Names [(A) 1] >>"}}},
      {"Limits that are no strings",
       {{2, "<< /Kids [3 0 R] >>"}, {3, "<< /Limits [/A /Z] /Names [(A) 1] >>"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lookup(c.objects, "A"), "error 2") << c.name;
}

}  // namespace
}  // namespace scryva
