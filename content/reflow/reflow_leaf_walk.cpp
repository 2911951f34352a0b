#include "content/reflow/reflow_leaf_walk.h"

#include "runtime/engine_error.h"
#include "runtime/key_order.h"
#include "runtime/stack_depth.h"

namespace scryva {

ReflowJob::ReflowJob(EngineContext& ctx)
    : resume(ctx, /*manual_reset=*/false), leaf_done(ctx, /*manual_reset=*/false), ctx_(ctx) {}

bool IsExtractTaskUnfinished(const ReflowJob& job) { return job.task.IsUnfinished(); }

void RenderReflowLeaves(ReflowJob& job, const ReflowTreeView& tree, const void* node) {
  CheckStackDepth(job.Owner());
  const size_t count = tree.ChildCount(node);
  if (count != 0) {
    for (size_t i = 0; i < count; ++i) RenderReflowLeaves(job, tree, tree.Child(node, i));
    return;
  }
  job.current_leaf = node;
  struct ClearLeaf {
    ReflowJob& job;
    ~ClearLeaf() { job.current_leaf = nullptr; }
  } clear{job};
  RenderReflowLeaf(job, tree);
}

namespace {

// The task must start over when the operator after its position lies beyond the leaf's
// start: what lies between would be skipped.
bool NeedsNewTask(const ReflowJob& job, const std::optional<ContentPosition>& start) {
  if (!IsExtractTaskUnfinished(job) || !start) return true;
  ContentPosition next = job.position;
  ++next.operator_count;
  next.first_counter = 0;
  next.second_counter = 0;
  next.byte = 0;
  next.flag = false;
  return CompareSixPartKeys(next.Key(), start->Key()) > 0;
}

}  // namespace

void RenderReflowLeaf(ReflowJob& job, const ReflowTreeView& tree) {
  if (NeedsNewTask(job, tree.LeafStart(job.current_leaf))) {
    // The previous task is cancelled and gone before its error is cleared: nothing it stored
    // reaches this leaf.
    job.task = job.MakeExtractTask();
    job.finished = false;
    job.error.reset();
    job.position = ContentPosition{};
    job.resume.Reset();
    job.leaf_done.Reset();
    job.task.Start();
  }
  job.resume.Set();
  job.leaf_done.Wait();
  if (job.error) {
    const ErrorRecord error = *job.error;
    job.task.Destroy();
    ThrowError(job.Owner(), error);
  }
}

}  // namespace scryva
