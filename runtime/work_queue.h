#pragma once
// The queue of work that feeds one task.

#include "runtime/accounted_memory.h"
#include "runtime/queue_item.h"
#include "runtime/task_event.h"
#include "runtime/task_handle.h"

namespace scryva {

class EngineContext;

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

  // For the serving task: waits until woken, then runs every queued item, oldest first, and
  // clears the running flag; for ever, until the task is cancelled. An item's error ends only
  // that item; a cancel of the task ends the loop.
  [[noreturn]] void Serve();
  // Runs every queued item, oldest first; an item's error ends only that item. Runtime code 3
  // when the serving task is cancelled while an item runs.
  void RunQueuedItems();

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
};

}  // namespace scryva
