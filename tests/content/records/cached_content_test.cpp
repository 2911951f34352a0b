#include "content/records/cached_content.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/records/cached_appearance_content.h"
#include "content/records/page_content.h"
#include "content/replay/display_list_replay.h"
#include "pdf/io/view_provider.h"
#include "runtime/cache_registry.h"
#include "tests/content/content_test_document.h"
#include "tests/content/replay/logging_consumer.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

// Counts every block the content hands out and every opening.
struct ReadCounts {
  int openings = 0;
  int blocks = 0;
  int scopes_alive = 0;
  // Each block handed out moves this clock on, as content that is slow to read would.
  platform::ManualClock* clock = nullptr;
  uint64_t ticks_per_block = 0;
  // Runs before each block is handed out, with the count of blocks so far.
  std::function<void(int)> on_block;
};

// Counts for content that takes `ticks_per_block` of `clock` to read each block.
ReadCounts SlowReadCounts(platform::ManualClock& clock, uint64_t ticks_per_block) {
  ReadCounts counts;
  counts.clock = &clock;
  counts.ticks_per_block = ticks_per_block;
  return counts;
}

class SpyProvider final : public BlockProvider {
 public:
  SpyProvider(EngineContext& ctx, const std::string& content, ReadCounts& counts)
      : inner_(MakeCounted<ViewProvider>(ctx, ctx, reinterpret_cast<const uint8_t*>(content.data()),
                                          content.size(), 64)),
        counts_(counts) {}
  BlockHandle NextBlock() override {
    ++counts_.blocks;
    if (counts_.clock != nullptr) counts_.clock->Advance(counts_.ticks_per_block);
    if (counts_.on_block) counts_.on_block(counts_.blocks);
    return inner_->NextBlock();
  }
  void Rewind() override { inner_->Rewind(); }
  bool IsAtEnd() const override { return inner_->IsAtEnd(); }
  size_t MemorySize() const override { return sizeof(*this) + inner_->MemorySize(); }

 private:
  CountedHandle<ViewProvider> inner_;
  ReadCounts& counts_;
};

// A page scope whose content comes from a spy.
class SpyScope final : public ContentScope {
 public:
  SpyScope(ContentScopeHandle page, std::string content, ReadCounts& counts)
      : page_(std::move(page)), content_(std::move(content)), counts_(counts) {
    ++counts_.scopes_alive;
  }
  ~SpyScope() override { --counts_.scopes_alive; }
  ProviderHandle OpenContents() const override {
    ++counts_.openings;
    EngineContext& ctx = page_->SourceObject().Context();
    return MakeCounted<SpyProvider>(ctx, ctx, content_, counts_);
  }
  const PdfObject& SourceObject() const override { return page_->SourceObject(); }
  const OptionalObject& Resources() const override { return page_->Resources(); }
  const OptionalObject& PageResources() const override { return page_->PageResources(); }
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  ContentScopeHandle page_;
  std::string content_;
  ReadCounts& counts_;
};

// Many chunks: every q, Q and painted path ends one.
std::string LongContent() {
  std::string content;
  for (int i = 0; i < 200; ++i) content += "q 0 0 m 10 " + std::to_string(i) + " l S Q ";
  return content;
}

class CachedContentTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  void Replay(CachedContent& record) {
    InitialGraphicsState start(ctx(), kIdentityMatrix, IntRect{0, 0, 100, 100},
                               record.ListParameter());
    testing::LoggingConsumer consumer(ctx(), start, &record.List().Scope());
    RunContentStream(record.List(), consumer);
  }

  testing::TestEngine engine;
  DocumentColorContext colors;
};

TEST_F(CachedContentTest, NothingIsReadBeforeTheFirstReplay) {
  RunInEngine(ctx(), [&] {
    testing::ContentTestDocument document(ctx(), {});
    ReadCounts counts;
    CachedContentHandle record = CreateCachedContent(
        MakeCounted<SpyScope>(ctx(), document.Scope(), LongContent(), counts), &colors);
    EXPECT_EQ(counts.blocks, 0);
    const DisplayList& list = record->List();
    EXPECT_FALSE(list.IsComplete());
    const size_t recorder = list.RecorderMemorySize();
    EXPECT_GT(recorder, 0u);
    EXPECT_EQ(MeasureCachedContent(list), list.StreamArena().TotalBytes() + sizeof(DisplayList) +
                                              list.Scope().MemorySize() + recorder);
    Replay(*record);
    EXPECT_GT(counts.blocks, 0);
    EXPECT_TRUE(list.IsComplete());
    EXPECT_EQ(list.RecorderMemorySize(), 0u);
    EXPECT_EQ(MeasureCachedContent(list), list.StreamArena().TotalBytes() + sizeof(DisplayList) +
                                              list.Scope().MemorySize());
  });
}

// Makes a record over a spy and counts the calls.
class CountingMaker final : public CachedContentMaker {
 public:
  CountingMaker(testing::ContentTestDocument& document, ReadCounts& counts,
                DocumentColorContext& colors, std::string content)
      : document_(document), counts_(counts), colors_(colors), content_(std::move(content)) {}
  CachedContentHandle Make() override {
    ++calls;
    EngineContext& ctx = document_.Document().Context();
    if (fail) ThrowRuntimeError(ctx, kMalformed);
    return CreateCachedContent(MakeCounted<SpyScope>(ctx, document_.Scope(), content_, counts_),
                               &colors_);
  }
  int calls = 0;
  bool fail = false;

 private:
  testing::ContentTestDocument& document_;
  ReadCounts& counts_;
  DocumentColorContext& colors_;
  std::string content_;
};

TEST_F(CachedContentTest, SharedAppearanceIsMadeOnce) {
  RunInEngine(ctx(), [&] {
    testing::ContentTestDocument document(ctx(), {});
    ReadCounts counts;
    CountingMaker maker(document, counts, colors, "0 0 m 1 1 l S");
    CachedContentCache cache(ctx());
    const CachedContentRequest request{AppearanceKey(12, 0), &maker};
    CachedContentRef first = LookupCachedContent(cache, request);
    CachedContentRef second = LookupCachedContent(cache, request);
    EXPECT_EQ(maker.calls, 1);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->ReferenceCount(), 3);  // the cache and two users
    CachedContentRef other = LookupCachedContent(cache, {AppearanceKey(12, 1), &maker});
    EXPECT_EQ(maker.calls, 2);
    EXPECT_NE(other.Get(), first.Get());
    EXPECT_EQ(cache.Count(), 2u);
  });
}

TEST_F(CachedContentTest, MakerErrorCachesNothing) {
  RunInEngine(ctx(), [&] {
    testing::ContentTestDocument document(ctx(), {});
    ReadCounts counts;
    CountingMaker maker(document, counts, colors, "");
    maker.fail = true;
    CachedContentCache cache(ctx());
    EXPECT_RUNTIME_ERROR(ctx(), LookupCachedContent(cache, {AppearanceKey(3, 0), &maker}),
                         kMalformed);
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(ctx().Caches().CachedBytes(), 0u);
  });
}

// The cache's byte total follows the list's growth once: when a user lets go and the cache
// and one user remain.
TEST_F(CachedContentTest, CacheTotalChangesOncePerGrowth) {
  RunInEngine(ctx(), [&] {
    testing::ContentTestDocument document(ctx(), {});
    ReadCounts counts;
    CountingMaker maker(document, counts, colors, LongContent());
    CachedContentCache cache(ctx());
    const CachedContentRequest request{AppearanceKey(7, 0), &maker};
    // The document's own objects (the page, loaded when the maker makes its scope) are
    // cached too.
    const ContentScopeHandle loaded = document.Scope();
    const uint64_t others = ctx().Caches().CachedBytes();
    CachedContentRef slot = LookupCachedContent(cache, request);
    const uint64_t admitted = ctx().Caches().CachedBytes();
    EXPECT_EQ(admitted, others + CachedContentCost(*slot));
    {
      CachedContentRef render = LookupCachedContent(cache, request);
      Replay(*render);
      EXPECT_EQ(ctx().Caches().CachedBytes(), admitted);
    }
    const uint64_t grown = ctx().Caches().CachedBytes();
    EXPECT_NE(grown, admitted);
    EXPECT_EQ(grown, others + CachedContentCost(*slot));
    EXPECT_GE(ctx().Caches().PeakCachedBytes(), grown);
    {
      CachedContentRef render = LookupCachedContent(cache, request);
      Replay(*render);
    }
    EXPECT_EQ(ctx().Caches().CachedBytes(), grown);
  });
}

TEST_F(CachedContentTest, PurgeWhileHeldKeepsTheRecord) {
  RunInEngine(ctx(), [&] {
    testing::ContentTestDocument document(ctx(), {});
    ReadCounts counts;
    CountingMaker maker(document, counts, colors, LongContent());
    CachedContentCache cache(ctx());
    CachedContentRef held = LookupCachedContent(cache, {AppearanceKey(5, 0), &maker});
    // The registry does not evict what a user holds.
    ctx().Caches().PurgeCaches(0, true);
    EXPECT_EQ(cache.Count(), 1u);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(counts.scopes_alive, 1);
    Replay(*held);
    EXPECT_TRUE(held->List().IsComplete());
    held.Release();
    EXPECT_EQ(counts.scopes_alive, 0);
    // Unheld records are evicted.
    CachedContentRef again = LookupCachedContent(cache, {AppearanceKey(5, 0), &maker});
    again.Release();
    EXPECT_EQ(counts.scopes_alive, 1);
    ctx().Caches().PurgeCaches(0, true);
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(counts.scopes_alive, 0);
  });
}

// Recording a page is most of what it costs to make again: the time of every chunk is the
// entry's, so that the purge keeps the record that was slow to make and lets a cheap one go.
TEST_F(CachedContentTest, RecordingTimeIsChargedToTheEntryAndWeighedByThePurge) {
  RunInEngine(ctx(), [&] {
    testing::ContentTestDocument document(ctx(), {});
    const ContentScopeHandle loaded = document.Scope();
    ReadCounts slow_counts = SlowReadCounts(engine.clock, 1'000'000);
    ReadCounts quick_counts = SlowReadCounts(engine.clock, 10);
    CountingMaker slow_maker(document, slow_counts, colors, LongContent());
    CountingMaker quick_maker(document, quick_counts, colors, LongContent());
    CachedContentCache cache(ctx());
    // The slow record is the older one, which alone would make it the first to go.
    const RefKey slow_key = AppearanceKey(20, 0);
    const RefKey quick_key = AppearanceKey(21, 0);
    for (auto [key, maker] : {std::pair{slow_key, &slow_maker}, std::pair{quick_key, &quick_maker}}) {
      CachedContentRef render = LookupCachedContent(cache, {key, maker});
      Replay(*render);
      ASSERT_TRUE(render->List().IsComplete());
    }
    const CacheEntry* slow = cache.Map().FindEntry(slow_key);
    const CacheEntry* quick = cache.Map().FindEntry(quick_key);
    ASSERT_NE(slow, nullptr);
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(slow->byte_cost, quick->byte_cost);
    EXPECT_EQ(slow->load_time, 1'000'000u * static_cast<uint64_t>(slow_counts.blocks));
    EXPECT_EQ(quick->load_time, 10u * static_cast<uint64_t>(quick_counts.blocks));
    // Budgets a byte smaller each time, until one of the two records has to go.
    for (int pass = 0; pass < 100 && cache.Count() == 2; ++pass) {
      ctx().Caches().PurgeCaches(ctx().Caches().CachedBytes() - 1, true);
    }
    EXPECT_NE(cache.Map().FindEntry(slow_key), nullptr);
    EXPECT_EQ(cache.Map().FindEntry(quick_key), nullptr);
  });
}

// A chunk that fails, whether its error is stored in the list or passed on (a cancelled read),
// has still taken its time.
TEST_F(CachedContentTest, AFailedChunkStillChargesItsTime) {
  RunInEngine(ctx(), [&] {
    testing::ContentTestDocument document(ctx(), {});
    const ContentScopeHandle loaded = document.Scope();
    {
      ReadCounts counts = SlowReadCounts(engine.clock, 500);
      // An inline image that never ends: the recording ends there with the error stored.
      CountingMaker maker(document, counts, colors, LongContent() + "BI /W 1 /H 1 /BPC 8 /CS /G ID X");
      CachedContentCache cache(ctx());
      CachedContentRef render = LookupCachedContent(cache, {AppearanceKey(30, 0), &maker});
      EXPECT_RUNTIME_ERROR(ctx(), Replay(*render), kMalformed);
      ASSERT_TRUE(render->List().StoredError().has_value());
      EXPECT_EQ(cache.Map().FindEntry(AppearanceKey(30, 0))->load_time,
                500u * static_cast<uint64_t>(counts.blocks));
    }
    {
      ReadCounts counts = SlowReadCounts(engine.clock, 700);
      counts.on_block = [&](int blocks) {
        if (blocks == 3) ThrowRuntimeError(ctx(), kCancelled);
      };
      CountingMaker maker(document, counts, colors, LongContent());
      CachedContentCache cache(ctx());
      CachedContentRef render = LookupCachedContent(cache, {AppearanceKey(31, 0), &maker});
      EXPECT_RUNTIME_ERROR(ctx(), Replay(*render), kCancelled);
      EXPECT_FALSE(render->List().IsComplete());
      EXPECT_EQ(cache.Map().FindEntry(AppearanceKey(31, 0))->load_time, 3u * 700u);
    }
  });
}

// The entry may go while a chunk records (a purge, the cache cleared): the time is then
// nobody's, and a record cached anew under the key is not charged for the old one.
TEST_F(CachedContentTest, AnEntryGoneWhileAChunkRecordsIsChargedNothing) {
  RunInEngine(ctx(), [&] {
    testing::ContentTestDocument document(ctx(), {});
    const ContentScopeHandle loaded = document.Scope();
    CachedContentCache cache(ctx());
    const RefKey key = AppearanceKey(40, 0);
    ReadCounts fresh_counts;
    CountingMaker fresh_maker(document, fresh_counts, colors, "0 0 m 1 1 l S");
    ReadCounts counts = SlowReadCounts(engine.clock, 100);
    counts.on_block = [&](int blocks) {
      if (blocks != 2) return;
      EXPECT_TRUE(cache.Map().Remove(key));
      LookupCachedContent(cache, {key, &fresh_maker});
    };
    CountingMaker maker(document, counts, colors, LongContent());
    CachedContentRef render = LookupCachedContent(cache, {key, &maker});
    Replay(*render);
    EXPECT_TRUE(render->List().IsComplete());
    const CacheEntry* entry = cache.Map().FindEntry(key);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->value, render.Get());
    EXPECT_EQ(entry->load_time, 0u);
    render.Release();
    cache.Clear();
  });
}

TEST_F(CachedContentTest, PageRecordRecordsOnFirstReplay) {
  RunInEngine(ctx(), [&] {
    testing::PageSpec spec;
    spec.content = "1 w 0 0 m 5 5 l S";
    testing::ContentTestDocument document(ctx(), spec);
    InitResourceMapSet(colors);
    PageContentFactory factory(colors);
    CachedContentHandle record = factory.Create(document.Page());
    EXPECT_EQ(record->List().Opcodes().Count(), 0u);
    EXPECT_EQ(record->ListParameter(), &colors);
    Replay(*record);
    EXPECT_EQ(record->List().Opcodes().Count(), 2u);
  });
}

}  // namespace
}  // namespace scryva
