#pragma once
// The queue of work that feeds one task.

#include "runtime/accounted_memory.h"
#include "runtime/queue_item.h"
#include "runtime/task_event.h"
#include "runtime/task_handle.h"

namespace scryva {

class EngineContext;
struct ErrorRecord;

// What the owner of a queue adds to its serving loop.
class WorkQueueHooks {
 public:
  // Runs on the serving task each time it is woken, before the queued items: the owner's
  // pending values (a move, a resize) and its own upkeep. An error ends only this pass.
  virtual void IdlePass(EngineContext& ctx) = 0;
  // An error that ended an idle pass or an item (never a cancel, which ends the task).
  virtual void ReportError(EngineContext& ctx, const ErrorRecord& error) = 0;

 protected:
  ~WorkQueueHooks() = default;
};

// Work items for one serving task (a document view's task, for instance). Posting appends an
// item and wakes the task, which runs the items oldest first. The queue owns its items (built
// with NewAccounted) and its task; destroying the queue deletes the items still queued,
// cancels the task and tells every TargetLink to the queue that it is gone.
//
// The queue is idle when no item is queued, none is being run and its running flag is clear.
// The flag stands for a pass of the task that was asked for without an item (Wake).
class WorkQueue {
 public:
  explicit WorkQueue(EngineContext& ctx) : ctx_(ctx), event_(ctx, /*manual_reset=*/false) {}
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;
  ~WorkQueue();

  // Takes the item from its holder, which is left empty, appends it and wakes the task.
  template <class Item>
  void Post(AccountedPtr<Item>& holder) {
    QueueItem* item = holder.release();
    items_.LinkAtEnd(*item);
    event_.Set();
  }
  // Sets the running flag and wakes the task for a pass with nothing queued.
  void Wake();

  // For the serving task, for ever, until the task is cancelled: while nothing is queued,
  // waits until woken, runs the hooks' idle pass and clears the running flag; then runs every
  // queued item, oldest first. Each pass and each item runs in a frame of its own with the
  // task's arena rolled back after it: its error ends only that pass or item and goes to the
  // hooks; a cancel of the task ends the loop.
  [[noreturn]] void Serve();
  // Runs every queued item, oldest first; an item's error ends only that item (and goes to
  // the hooks). Runtime code 3 when the serving task is cancelled while an item runs.
  void RunQueuedItems();

  // The owner's idle pass and error report; none: woken passes only run the items and
  // errors are dropped.
  void SetHooks(WorkQueueHooks* hooks) { hooks_ = hooks; }

  bool IsIdle() const { return items_.IsEmpty() && item_being_run_ == nullptr && !running_; }
  bool IsRunning() const { return running_; }
  const QueueItem* ItemBeingRun() const { return item_being_run_; }
  size_t QueuedCount() const { return items_.Count(); }

  // The serving task, owned by the queue.
  void SetTask(TaskHandle task) { task_ = std::move(task); }
  TaskHandle& TaskOwned() { return task_; }

  TaskEvent& Event() { return event_; }
  // The links to the queue (TargetLink<WorkQueue>).
  QueueList& Links() { return links_; }

 private:
  EngineContext& ctx_;
  QueueList links_;
  TaskEvent event_;
  TaskHandle task_;
  QueueList items_;  // oldest first
  QueueItem* item_being_run_ = nullptr;
  bool running_ = false;
  WorkQueueHooks* hooks_ = nullptr;

  // A cancel goes on; any other error goes to the hooks.
  void PassError(const ErrorRecord& error);
};

}  // namespace scryva
