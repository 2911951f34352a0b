#pragma once
// The walk that draws a reflowed page leaf by leaf. A page's content can only be replayed
// from its beginning, in content order, while the reflow needs its pieces in reading order.
// So a text-extraction task replays the content and stops at the end of each leaf; the walk
// and the task take turns through two events. A leaf that lies after where the task stopped
// is served by the same task; one that lies before it gets a fresh task from the top.
//
// The walk's records are declared here and filled in above: the job (which knows how to make
// its extraction task) and a view of the layout tree.

#include <cstddef>
#include <optional>

#include "content/consumer/content_position.h"
#include "runtime/error_record.h"
#include "runtime/task_event.h"
#include "runtime/task_handle.h"

namespace scryva {

class EngineContext;

// A layout tree as the walk sees it: nodes with children, leaves with a start position.
class ReflowTreeView {
 public:
  virtual size_t ChildCount(const void* node) const = 0;
  virtual const void* Child(const void* node, size_t index) const = 0;
  // Where the leaf's content starts; nothing when it has no start.
  virtual std::optional<ContentPosition> LeafStart(const void* leaf) const = 0;

 protected:
  ~ReflowTreeView() = default;
};

// What the walk and the extraction task share. The task suspends by setting `leaf_done` and
// waiting on `resume`; it stores its error in `error` before it ends.
class ReflowJob {
 public:
  explicit ReflowJob(EngineContext& ctx);
  virtual ~ReflowJob() = default;
  ReflowJob(const ReflowJob&) = delete;
  ReflowJob& operator=(const ReflowJob&) = delete;

  EngineContext& Owner() const { return ctx_; }

  // The leaf being served; null outside the walk.
  const void* current_leaf = nullptr;
  // Where the task last stopped.
  ContentPosition position;
  TaskHandle task;
  // Set by the task when its replay has reached the content's end.
  bool finished = false;
  TaskEvent resume;
  TaskEvent leaf_done;
  std::optional<ErrorRecord> error;

  // A new extraction task for this job, not started.
  virtual TaskHandle MakeExtractTask() = 0;

 private:

  EngineContext& ctx_;
};

// True while the job holds a task that has not finished.
bool IsExtractTaskUnfinished(const ReflowJob& job);

// Walks the tree depth first; each leaf is the job's current leaf while it is produced.
void RenderReflowLeaves(ReflowJob& job, const ReflowTreeView& tree, const void* node);

// Produces the job's current leaf: the task is resumed (made anew when none runs, the leaf has
// no start, or the next operator after the task's position lies beyond the leaf's start) and
// the walk waits until the task has done the leaf. An error of the task is raised here.
void RenderReflowLeaf(ReflowJob& job, const ReflowTreeView& tree);

}  // namespace scryva
