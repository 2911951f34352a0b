// Resources looked up through a scope's memo: a large category is walked once for all its
// names, and every answer is the one the plain lookup gives.

#include "pdf/objects/resource_memo.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/objects/content_scope.h"
#include "pdf/objects/resource_lookup.h"
#include "runtime/try_frame.h"
#include "tests/pdf/objects/test_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

// `count` entries /G0 << /N 0 >> ... with `extra` written after them (inside the dictionary).
std::string Entries(int count, const std::string& extra = "") {
  std::string text = "<<";
  for (int i = 0; i < count; ++i) text += " /G" + std::to_string(i) + " << /N " + std::to_string(i) + " >>";
  return text + " " + extra + " >>";
}

class ResourceMemoTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  // A form whose Resources (object 2) hold `category_text` as ExtGState, directly or (with
  // `indirect`) through object 3.
  ContentScopeHandle Scope(const std::string& category_text, bool indirect = false) {
    testing::TestPdfWriter writer;
    writer.AddObject(1, "<< /Resources 2 0 R >>");
    writer.AddObject(2, indirect ? "<< /ExtGState 3 0 R >>" : "<< /ExtGState " + category_text + " >>");
    writer.AddObject(3, category_text);
    document = std::make_unique<testing::TestDocument>(ctx(), writer);
    return MakeObjectScope(document->Object(ctx(), 1));
  }
  // What a lookup answers: the entry's N, "null", or "error C".
  template <class Lookup>
  std::string Outcome(const Lookup& lookup) {
    std::string text;
    const std::optional<ErrorRecord> error = TryRun(ctx(), [&] {
      const OptionalObject found = lookup();
      text = found ? std::to_string(found->GetInt("N")) : "null";
    });
    return error ? "error " + std::to_string(error->code) : text;
  }

  testing::TestEngine engine;
  std::unique_ptr<testing::TestDocument> document;
};

TEST_F(ResourceMemoTest, ALargeCategoryIsWalkedOnceForAllItsNames) {
  RunInEngine(ctx(), [&] {
    for (const bool indirect : {false, true}) {
      const ContentScopeHandle scope = Scope(Entries(2000), indirect);
      for (int i = 1999; i >= 0; --i) {
        const PdfObject found =
            LookupResourceDictionary(ctx(), *scope, "ExtGState", "G" + std::to_string(i));
        ASSERT_EQ(found.GetInt("N"), i);
      }
      EXPECT_EQ(scope->Memo().IndexWalks(), 1u);
      EXPECT_GT(scope->Memo().MemorySize(), 2000 * sizeof(void*));
      // The index holds an entry number per slot, not pointers: a page's thirty thousand
      // graphics states take a fraction of a handheld's budget.
      EXPECT_LE(scope->Memo().MemorySize(), 2000 * 12);
    }
  });
}

TEST_F(ResourceMemoTest, SmallCategoriesAreNotIndexed) {
  RunInEngine(ctx(), [&] {
    const ContentScopeHandle scope = Scope(Entries(ResourceMemo::kIndexedEntries));
    EXPECT_EQ(LookupResource(ctx(), *scope, "ExtGState", "G3").GetInt("N"), 3);
    EXPECT_EQ(scope->Memo().IndexWalks(), 0u);
    // The category kept, without an index.
    EXPECT_EQ(scope->Memo().MemorySize(), sizeof(ResourceMemo::Category));
  });
}

// Large dictionaries answer as the plain lookup does: the first of equal keys, missing and
// null names, and keys past a malformed key (which the plain walk fails at).
TEST_F(ResourceMemoTest, AnswersAreThoseOfThePlainLookup) {
  struct Case {
    const char* extra;
    const char* name;
  };
  const Case cases[] = {
      {"/G5 << /N 99 >>", "G5"},          // a repeated key: the first wins
      {"/Late << /N 7 >>", "Late"},        // the last entry
      {"", "Missing"},                     // missing
      {"/Nothing null", "Nothing"},        // null is missing
      {"/Dangling 9 0 R", "Dangling"},     // a reference to nothing
      {"/Bad 1 5 << /N 1 >>", "G40"},      // before a malformed key
      {"/Bad 1 5 << /N 1 >> /After << /N 2 >>", "After"},  // past it
      {"/Bad 1 5 << /N 1 >>", "Missing"},  // missing, with a malformed key
      {"/Odd", "Missing"},                 // a key without a value
      {"/Odd", "G1"},
  };
  RunInEngine(ctx(), [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.extra) + " " + c.name);
      const ContentScopeHandle scope = Scope(Entries(50, c.extra));
      const OptionalObject& resources = scope->Resources();
      // The memo's answers, asked twice (the second from the index), beside the plain ones.
      for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Outcome([&] {
                    return OptionalObject(LookupResource(ctx(), *scope, "ExtGState", c.name));
                  }),
                  Outcome([&] {
                    return OptionalObject(LookupResource(ctx(), resources, "ExtGState", c.name));
                  }));
        EXPECT_EQ(Outcome([&] { return LookupOptionalEntryIn(*scope, "ExtGState", c.name); }),
                  Outcome([&] { return LookupOptionalEntryIn(resources, "ExtGState", c.name); }));
      }
    }
  });
}

// Where a name stands among its category's entries, in small dictionaries (walked) and large
// ones (indexed) alike: the entry the lookups answer with, and nothing where its place is
// unknown.
TEST_F(ResourceMemoTest, EntryPlacesAreThoseOfTheEntriesFound) {
  struct Case {
    const char* extra;
    const char* name;
    int number;  // past the entries G0 ...: `count` + this - 1000; -1: no place
    size_t extra_entries;
  };
  constexpr int kAfter = 1000;
  const Case cases[] = {
      {"/G3 << /N 99 >>", "G3", 3, 1},                // a repeated key: the first
      {"/Late << /N 7 >>", "Late", kAfter, 1},        // the last entry
      {"", "Missing", -1, 0},
      {"/Nothing null", "Nothing", kAfter, 1},        // there, though no lookup finds it
      {"/Bad 1 5 << /N 1 >>", "G3", 3, 2},            // before a malformed key
      {"/Bad 1 5 << /N 1 >> /After << /N 2 >>", "After", -1, 3},  // past it: unknown
      {"/Odd", "G1", 1, 0},                           // a key without a value is no entry
      {"/Odd", "Odd", -1, 0},
  };
  RunInEngine(ctx(), [&] {
    for (const int count : {5, 50}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(count) + " " + c.extra + " " + c.name);
        const ContentScopeHandle scope = Scope(Entries(count, c.extra));
        for (int round = 0; round < 2; ++round) {
          const std::optional<ResourceEntryPlace> place =
              FindResourceEntryPlace(*scope, "ExtGState", c.name);
          if (c.number < 0) {
            EXPECT_FALSE(place.has_value());
            continue;
          }
          ASSERT_TRUE(place.has_value());
          const int expected = c.number >= kAfter ? count + c.number - kAfter : c.number;
          EXPECT_EQ(place->number, static_cast<uint32_t>(expected));
          EXPECT_EQ(place->count, static_cast<size_t>(count) + c.extra_entries);
        }
      }
    }
    EXPECT_FALSE(FindResourceEntryPlace(*Scope(Entries(3)), "Pattern", "G1").has_value());
  });
}

TEST_F(ResourceMemoTest, MissingOrMistypedCategories) {
  RunInEngine(ctx(), [&] {
    testing::TestPdfWriter writer;
    writer.AddObject(1, "<< /Resources << /ExtGState 7 /Pattern null >> >>");
    document = std::make_unique<testing::TestDocument>(ctx(), writer);
    const ContentScopeHandle scope = MakeObjectScope(document->Object(ctx(), 1));
    for (const char* category : {"ExtGState", "Pattern", "Font"}) {
      SCOPED_TRACE(category);
      const auto plain = [&] {
        return OptionalObject(LookupResource(ctx(), scope->Resources(), category, "G1"));
      };
      const auto memo = [&] {
        return OptionalObject(LookupResource(ctx(), *scope, category, "G1"));
      };
      EXPECT_EQ(Outcome(memo), Outcome(plain));
      EXPECT_EQ(Outcome([&] { return LookupOptionalEntryIn(*scope, category, "G1"); }),
                Outcome([&] { return LookupOptionalEntryIn(scope->Resources(), category, "G1"); }));
    }
  });
}

}  // namespace
}  // namespace scryva
