#pragma once
// Circular lists of tasks.

namespace scryva {

class Task;

// A circular doubly linked list of tasks through their ring links, with a head word that
// points at one member (null when empty). A task is in at most one ring; linking it into
// another takes it out of the first. The scheduler's runnable ring has the current task at
// its head and runs the others in ring order from there; the waiters of an event or a
// semaphore form a ring with the longest waiting task at its head.
class TaskRing {
 public:
  TaskRing() = default;
  TaskRing(const TaskRing&) = delete;
  TaskRing& operator=(const TaskRing&) = delete;

  Task* Head() const { return head_; }
  bool IsEmpty() const { return head_ == nullptr; }
  bool Contains(const Task& task) const;
  // True when `task` is the only member.
  bool HoldsOnly(const Task& task) const;
  int Count() const;

  // Takes the task out of its ring and puts it just in front of the head, that is last in
  // ring order; with `make_head` the head word then points at it. Into an empty ring the
  // task goes as its only member and head.
  void Link(Task& task, bool make_head);
  // Points the head word at a member.
  void SetHead(Task& task);
  // Takes the task out of whatever ring holds it; a head word that pointed at it moves to
  // its next member. Nothing when the task is in no ring.
  static void Unlink(Task& task);

 private:
  Task* head_ = nullptr;
};

}  // namespace scryva
