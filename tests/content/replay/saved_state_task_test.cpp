#include "content/replay/saved_state_task.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/replay/display_list_replay.h"
#include "platform/sanitizer.h"
#include "runtime/task_stack_limits.h"
#include "runtime/task_event.h"
#include "runtime/task_handle.h"
#include "tests/content/content_test_document.h"
#include "tests/content/replay/logging_consumer.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::CaptureError;
using testing::LoggingConsumer;

struct DeepRun {
  std::optional<ErrorRecord> error;
  uint32_t tasks = 0;
  size_t restores = 0;
};

// Replays `content` on a worker task with a small stack: deep q nesting has to move to
// SavedStateTasks.
DeepRun ReplayOnSmallStack(testing::TestEngine& engine, const std::string& content) {
  EngineContext& ctx = engine.Context();
  // Small enough that 200 levels need several fresh stacks, large enough that they need fewer
  // than the sixteen worker stacks (the sanitizer's frames are several times larger).
  ctx.Scheduler().SetStackScale(platform::kAddressSanitizer ? 16 : kMinimumStackScale);
  testing::PageSpec spec;
  spec.content = content;
  // /Bad names a font that is no dictionary: applying it fails during the replay.
  spec.resources = "<< /ExtGState << /Bad << /Font [9 0 R 12] >> >> >>";
  spec.objects[9] = "42";
  DeepRun run;
  bool finished = false;
  TaskHandle task = testing::StartFunctionTask(ctx, [&](EngineContext& c) {
    run.error = CaptureError(c, [&] {
      testing::ContentTestDocument document(c, spec);
      ContentScopeHandle scope = document.Scope();
      DisplayList list(c, scope);
      DocumentColorContext colors;
      InitialGraphicsState start(c, kIdentityMatrix, IntRect{0, 0, 100, 100}, &colors);
      LoggingConsumer consumer(c, start, scope.Get());
      const std::optional<ErrorRecord> error =
          CaptureError(c, [&] { RunContentStream(list, consumer); });
      run.tasks = consumer.SavedStateTaskCount();
      size_t at = 0;
      while ((at = consumer.log.find("EndSavedState", at)) != std::string::npos) {
        ++run.restores;
        ++at;
      }
      if (error) ThrowError(c, *error);
    });
    finished = true;
  });
  ctx.Scheduler().DriveMainTaskUntil([&] { return finished; });
  return run;
}

std::string Nested(int depth, const std::string& inside) {
  std::string content;
  for (int i = 0; i < depth; ++i) content += "q ";
  content += inside;
  for (int i = 0; i < depth; ++i) content += " Q";
  return content;
}

TEST(SavedStateTaskTest, DeepNestingContinuesOnFreshStacks) {
  testing::TestEngine engine;
  const DeepRun run = ReplayOnSmallStack(engine, Nested(200, "2 w 0 0 m 1 1 l S"));
  EXPECT_FALSE(run.error) << run.error->code << " after " << run.tasks << " tasks";
  RecordProperty("saved_state_tasks", static_cast<int>(run.tasks));
  EXPECT_GT(run.tasks, 0u);
  EXPECT_EQ(run.restores, 200u);
  EXPECT_EQ(engine.Context().Scheduler().StacksInUse(), 0);
}

// An ExtGState whose font is no dictionary fails at the innermost level, on a
// SavedStateTask; the error reaches the replay's caller unchanged.
TEST(SavedStateTaskTest, ErrorDeepInsideReachesTheCaller) {
  testing::TestEngine engine;
  const DeepRun run = ReplayOnSmallStack(engine, Nested(200, "/Bad gs"));
  ASSERT_TRUE(run.error);
  EXPECT_STREQ(run.error->domain, kRuntimeDomain);
  EXPECT_EQ(run.error->code, kMalformed);
  EXPECT_GT(run.tasks, 0u);
  EXPECT_EQ(engine.Context().Scheduler().StacksInUse(), 0);
}

}  // namespace
}  // namespace scryva
