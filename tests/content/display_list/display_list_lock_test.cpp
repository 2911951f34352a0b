// Two tasks that ask one list for more record one chunk at a time.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/display_list/display_list.h"
#include "pdf/io/block_provider.h"
#include "pdf/io/memory_block.h"
#include "pdf/objects/content_scope.h"
#include "runtime/task_event.h"
#include "runtime/task_handle.h"
#include "runtime/try_frame.h"
#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

// Hands out its bytes in one block, after `gate` is set.
class GatedProvider final : public BlockProvider {
 public:
  GatedProvider(EngineContext& ctx, const std::string& bytes, TaskEvent& gate)
      : ctx_(ctx), bytes_(bytes), gate_(gate) {}
  BlockHandle NextBlock() override {
    gate_.Wait();
    const size_t length = done_ ? 0 : bytes_.size();
    done_ = true;
    return MakeMemoryBlockCopy(ctx_, reinterpret_cast<const uint8_t*>(bytes_.data()), length);
  }
  void Rewind() override { done_ = false; }
  bool IsAtEnd() const override { return done_; }
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  EngineContext& ctx_;
  const std::string& bytes_;
  TaskEvent& gate_;
  bool done_ = false;
};

class GatedScope final : public ContentScope {
 public:
  GatedScope(ContentScopeHandle page, std::string content, TaskEvent& gate)
      : page_(std::move(page)), content_(std::move(content)), gate_(gate) {}
  ProviderHandle OpenContents() const override {
    EngineContext& ctx = page_->SourceObject().Context();
    return MakeCounted<GatedProvider>(ctx, ctx, content_, gate_);
  }
  const PdfObject& SourceObject() const override { return page_->SourceObject(); }
  const OptionalObject& Resources() const override { return page_->Resources(); }
  const OptionalObject& PageResources() const override { return page_->PageResources(); }
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  ContentScopeHandle page_;
  std::string content_;
  TaskEvent& gate_;
};

TEST(DisplayListLockTest, TasksRecordOneChunkAtATime) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  TaskScheduler& scheduler = ctx.Scheduler();
  auto run_all = [&] {
    while (!scheduler.OnlyMainTaskRunnable()) scheduler.SwitchTask();
  };
  testing::RunInEngine(ctx, [&] {
    TaskEvent gate(ctx, /*manual_reset=*/true);
    testing::PageSpec spec;
    testing::ContentTestDocument document(ctx, spec);
    DisplayList list(ctx, MakeCounted<GatedScope>(ctx, document.Scope(), "q 1 w Q", gate));
    std::vector<std::string> log;
    auto chunk = [&](const std::string& name) {
      return testing::StartFunctionTask(ctx, [&, name](EngineContext& task_ctx) {
        const auto error = TryRun(task_ctx, [&] { list.RecordMore(); });
        log.push_back(name + (error ? " error" : "") + " " + std::to_string(list.Opcodes().Count()));
      });
    };
    TaskHandle first = chunk("first");
    TaskHandle second = chunk("second");
    run_all();
    // The first waits for the data inside its chunk; the second for the recording lock.
    EXPECT_TRUE(log.empty());
    gate.Set();
    run_all();
    EXPECT_EQ(log, (std::vector<std::string>{"first 1", "second 3"}));
    EXPECT_TRUE(list.IsComplete());
    EXPECT_EQ(testing::ListText(list), "q\n1 w\nQ\n");
  });
}

}  // namespace
}  // namespace scryva
