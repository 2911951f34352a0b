// The document's page-content cache: one record per page object, shared by every user, made
// again after the purge, not cached for a page that is no indirect object, and made once
// when two tasks miss the same page together.

#include "viewer/document/page_content_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/cache_registry.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_pdf_writer.h"
#include "tests/support/test_task.h"
#include "viewer/document/document_cache_set.h"

namespace scryva {
namespace {

std::string TwoPages() {
  testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  writer.AddObject(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

// Makes page records through the real maker, but lets the other tasks run first: a record
// that takes long to make.
class YieldingMaker final : public CachedContentMaker {
 public:
  YieldingMaker(const PdfObject& page, DocumentColorContext& colors)
      : ctx_(page.Context()), inner_(page, colors) {}
  CachedContentHandle Make() override {
    ++calls;
    CachedContentHandle record = inner_.Make();
    made = record.Get();
    ctx_.Scheduler().SwitchTask();
    return record;
  }
  int calls = 0;
  CachedContent* made = nullptr;

 private:
  EngineContext& ctx_;
  PageRecordMaker inner_;
};

class PageContentCacheTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine_.Context(); }
  void Open() {
    bytes_ = TwoPages();
    source_ = MakeCounted<MemoryDataSource>(ctx(), ctx(),
                                            reinterpret_cast<const uint8_t*>(bytes_.data()),
                                            bytes_.size());
    document_ = MakeAccounted<PdfDocument>(ctx(), ctx(), source_);
    caches_ = MakeAccounted<DocumentCacheSet>(ctx(), ctx());
  }

  testing::TestEngine engine_;
  std::string bytes_;
  DataSourceHandle source_;
  AccountedPtr<PdfDocument> document_;
  AccountedPtr<DocumentCacheSet> caches_;
};

TEST_F(PageContentCacheTest, TwoLookupsShareOneRecordUntilThePurge) {
  testing::RunInEngine(ctx(), [&] {
    Open();
    PageContentHandle first = LookupPageCacheByIndex(*caches_, *document_, 1);
    PageContentHandle second = LookupPageCacheByIndex(*caches_, *document_, 1);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->ReferenceCount(), 3);  // the cache and two users
    EXPECT_EQ(first->ListParameter(), &caches_->colors);
    PageContentHandle other = LookupPageCacheByIndex(*caches_, *document_, 0);
    EXPECT_NE(other.Get(), first.Get());
    EXPECT_EQ(caches_->page_contents.Count(), 2u);
    first.Release();
    second.Release();
    other.Release();
    ctx().Caches().PurgeCaches(0, true);
    EXPECT_EQ(caches_->page_contents.Count(), 0u);
    PageContentHandle again = LookupPageCacheByIndex(*caches_, *document_, 1);
    EXPECT_TRUE(again);
    EXPECT_EQ(caches_->page_contents.Count(), 1u);
    EXPECT_RUNTIME_ERROR(ctx(), LookupPageCacheByIndex(*caches_, *document_, 2), kMalformed);
  });
}

TEST_F(PageContentCacheTest, APageThatIsNoIndirectObjectIsNotCached) {
  testing::RunInEngine(ctx(), [&] {
    Open();
    const PdfObject page = document_->GetObject({3, 0}).AsDictionary();
    PageContentHandle first = LookupPageCache(*caches_, page, std::nullopt);
    PageContentHandle second = LookupPageCache(*caches_, page, std::nullopt);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(first->ReferenceCount(), 1);
    EXPECT_EQ(caches_->page_contents.Count(), 0u);
  });
}

TEST_F(PageContentCacheTest, TwoTasksMissingOnePageLeaveOneEntry) {
  testing::RunInEngine(ctx(), [&] {
    Open();
    const PdfObject page = document_->GetObject({4, 0}).AsDictionary();
    YieldingMaker first_maker(page, caches_->colors);
    YieldingMaker second_maker(page, caches_->colors);
    PageContentHandle first_result;
    PageContentHandle second_result;
    bool done = false;
    TaskHandle second = testing::StartFunctionTask(ctx(), [&](EngineContext&) {
      second_result = LookupPageCache(caches_->page_contents, second_maker, ObjectRef{4, 0});
      done = true;
    });
    first_result = LookupPageCache(caches_->page_contents, first_maker, ObjectRef{4, 0});
    while (!done) ctx().Scheduler().SwitchTask();
    EXPECT_EQ(first_maker.calls, 1);
    EXPECT_EQ(second_maker.calls, 1);
    EXPECT_EQ(caches_->page_contents.Count(), 1u);
    EXPECT_EQ(first_result.Get(), second_result.Get());
    // The loser's record went; the winner's is held by the cache and both users.
    EXPECT_EQ(first_result->ReferenceCount(), 3);
  });
}

}  // namespace
}  // namespace scryva
