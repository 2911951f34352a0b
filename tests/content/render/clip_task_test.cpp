// Deeply nested clips drawn on a worker with a small stack: the clip work moves to fresh
// stacks (ClipTasks) instead of ending with a stack error, and errors deep inside reach the
// caller.

#include "content/render/clip_task.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "colour/document_color_context.h"
#include "content/render/page_renderer.h"
#include "content/render/render_context.h"
#include "content/replay/display_list_replay.h"
#include "platform/sanitizer.h"
#include "raster/clip_region.h"
#include "raster/group_painter.h"
#include "runtime/task_handle.h"
#include "runtime/task_scheduler.h"
#include "runtime/task_stack_limits.h"
#include "tests/content/content_test_document.h"
#include "tests/content/render/page_renderer_run.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::CaptureError;

struct DeepClips {
  std::optional<ErrorRecord> error;
  uint32_t clip_tasks = 0;
  bool red = false;  // the fill inside every clip was drawn
};

// `depth` nested clips (with `masks`, alternately a rectangle and a triangle, so that layers
// are made too) and `inside` within them all, drawn on a worker task with a small stack.
DeepClips DrawOnSmallStack(testing::TestEngine& engine, int depth, const std::string& inside,
                           bool masks = true) {
  EngineContext& ctx = engine.Context();
  ctx.Scheduler().SetStackScale(platform::kAddressSanitizer ? 16 : kMinimumStackScale);
  testing::PageSpec spec;
  // /Bad names a font that is no dictionary: applying it fails while the content draws.
  spec.resources = "<< /ExtGState << /Bad << /Font [9 0 R 12] >> >> >>";
  spec.objects[9] = "42";
  // A line width between the clips keeps each in a level of its own: clip paths that
  // directly follow one another would share one.
  for (int i = 0; i < depth; ++i) {
    spec.content += i % 2 == 0 || !masks ? "0 0 100 100 re W n " : "0 0 m 200 0 l 0 200 l h W n ";
    spec.content += "1 w ";
  }
  spec.content += inside;
  DeepClips run;
  bool finished = false;
  TaskHandle task = testing::StartFunctionTask(ctx, [&](EngineContext& c) {
    run.error = CaptureError(c, [&] {
      testing::ContentTestDocument document(c, spec);
      const std::optional<ErrorRecord> error = testing::RunPageRenderer(
          c, document, [&](PageRenderer& renderer, GroupPainter& painter) {
            run.clip_tasks = renderer.ClipTaskCount();
            const uint8_t* p = PlanePixelAddress(*painter.Buffer().StoredColor(), 20, 80);
            run.red = p[2] >= 250 && p[1] <= 5 && p[0] <= 5;
          });
      if (error) ThrowError(c, *error);
    });
    finished = true;
  });
  ctx.Scheduler().DriveMainTaskUntil([&] { return finished; });
  return run;
}

TEST(ClipTaskTest, DeepClipsContinueOnFreshStacks) {
  testing::TestEngine engine;
  const DeepClips run = DrawOnSmallStack(engine, 40, "1 0 0 rg 0 0 50 50 re f");
  ASSERT_FALSE(run.error) << run.error->code << " after " << run.clip_tasks << " tasks";
  RecordProperty("clip_tasks", static_cast<int>(run.clip_tasks));
  EXPECT_GT(run.clip_tasks, 0u);
  EXPECT_TRUE(run.red);
  EXPECT_EQ(engine.Context().Scheduler().StacksInUse(), 0);
}

TEST(ClipTaskTest, ErrorDeepInsideReachesTheCaller) {
  testing::TestEngine engine;
  const DeepClips run = DrawOnSmallStack(engine, 40, "/Bad gs");
  ASSERT_TRUE(run.error);
  EXPECT_STREQ(run.error->domain, kRuntimeDomain);
  EXPECT_EQ(run.error->code, kMalformed);
  EXPECT_GT(run.clip_tasks, 0u);
  EXPECT_EQ(engine.Context().Scheduler().StacksInUse(), 0);
}

// Past what the continuation stacks one piece of work may take can hold, the page ends with a
// clean error: no fault, and every stack is given back. The sanitizer's stacks are eight times
// the size and carry about eight times as many clips.
TEST(ClipTaskTest, NestingBeyondEveryStackEndsWithAnError) {
  testing::TestEngine engine;
  const int depth = platform::kAddressSanitizer ? 40'000 : 3'000;
  const DeepClips run = DrawOnSmallStack(engine, depth, "1 0 0 rg 0 0 50 50 re f", false);
  ASSERT_TRUE(run.error);
  EXPECT_STREQ(run.error->domain, kRuntimeDomain);
  EXPECT_EQ(engine.Context().Scheduler().StacksInUse(), 0);
}

}  // namespace
}  // namespace scryva
