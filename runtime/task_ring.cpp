#include "runtime/task_ring.h"

#include <cassert>

#include "runtime/task.h"

namespace scryva {

bool TaskRing::Contains(const Task& task) const { return task.ring_ == this; }

bool TaskRing::HoldsOnly(const Task& task) const {
  return head_ == &task && task.ring_next_ == &task;
}

int TaskRing::Count() const {
  if (head_ == nullptr) return 0;
  int count = 1;
  for (const Task* member = head_->ring_next_; member != head_; member = member->ring_next_) {
    ++count;
  }
  return count;
}

void TaskRing::Link(Task& task, bool make_head) {
  Unlink(task);
  task.ring_ = this;
  if (head_ == nullptr) {
    task.ring_next_ = &task;
    task.ring_prev_ = &task;
    head_ = &task;
    return;
  }
  task.ring_next_ = head_;
  task.ring_prev_ = head_->ring_prev_;
  head_->ring_prev_->ring_next_ = &task;
  head_->ring_prev_ = &task;
  if (make_head) head_ = &task;
}

void TaskRing::SetHead(Task& task) {
  assert(task.ring_ == this);
  head_ = &task;
}

void TaskRing::Unlink(Task& task) {
  TaskRing* ring = task.ring_;
  if (ring == nullptr) return;
  if (task.ring_next_ == &task) {
    ring->head_ = nullptr;
  } else {
    task.ring_prev_->ring_next_ = task.ring_next_;
    task.ring_next_->ring_prev_ = task.ring_prev_;
    if (ring->head_ == &task) ring->head_ = task.ring_next_;
  }
  task.ring_ = nullptr;
  task.ring_next_ = nullptr;
  task.ring_prev_ = nullptr;
}

}  // namespace scryva
