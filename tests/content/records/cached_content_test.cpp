#include "content/records/cached_content.h"

#include <gtest/gtest.h>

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
};

class SpyProvider final : public BlockProvider {
 public:
  SpyProvider(EngineContext& ctx, const std::string& content, ReadCounts& counts)
      : inner_(MakeCounted<ViewProvider>(ctx, ctx, reinterpret_cast<const uint8_t*>(content.data()),
                                          content.size(), 64)),
        counts_(counts) {}
  BlockHandle NextBlock() override {
    ++counts_.blocks;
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
