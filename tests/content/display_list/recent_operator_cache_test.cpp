// What the recorder's lookups in the recent-operator cache cost: counted in the entries whose
// operands a lookup compares with the looked-up ones.

#include "content/display_list/recent_operator_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "content/display_list/display_list_format.h"
#include "runtime/chunked_sequence.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

struct LookupCase {
  const char* what;
  // Operators looked up; operator i is Tf of font name `F(i % distinct)` at size 3.
  int operators;
  int distinct;
  // Lookups that find their operator, and entries compared in all.
  int hits;
  int compared;
};

// A page that sets many fonts in turn fills the cache with Tf operators that differ only in
// their names: a miss compares no entry's operands (each compared every Tf of the cache, some
// 200 entries a lookup), and a hit compares only its own.
TEST(RecentOperatorCacheTest, LookupsCompareOnlyTheEntryTheyFind) {
  const LookupCase cases[] = {
      {"a thousand fonts, each set once", 1000, 1000, 0, 0},
      {"six fonts set in turn", 1000, 6, 994, 994},
      {"more fonts in turn than the cache holds", 1000, 300, 0, 0},
  };
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunInEngine(ctx, [&] {
      ChunkedSequence<uint8_t> bytes(ctx, 4096);
      ChunkedSequence<uint32_t> words(ctx, 1024);
      RecentOperatorCache cache(ctx);
      int hits = 0;
      for (int i = 0; i < c.operators; ++i) {
        const RecentOperatorCache::BytePosition bytes_at = bytes.end();
        const RecentOperatorCache::WordPosition words_at = words.end();
        const std::string name = "F" + std::to_string(i % c.distinct);
        for (const char ch : name) bytes.PushBack(static_cast<uint8_t>(ch));
        words.PushBack(3u << 16);
        if (FindOrAddRecentOperator(cache, kOpFont, bytes_at, name.size(), words_at, 1) >= 0) {
          ++hits;
        }
      }
      EXPECT_EQ(hits, c.hits);
      EXPECT_EQ(cache.OperandComparisons(), static_cast<uint64_t>(c.compared));
    });
  }
}

}  // namespace
}  // namespace scryva
