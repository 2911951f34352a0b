#pragma once
// Stacks for cooperative tasks, and where the running stack is.

#include <cstddef>

namespace scryva::platform {

// The memory a task runs on: anonymous pages of its own, with an inaccessible guard page just
// below them, so that an overflow faults at once instead of overwriting whatever lies below.
// Stacks grow down from High() towards Low(). Move-only; unmapped when destroyed.
class TaskStack {
 public:
  TaskStack() = default;
  TaskStack(TaskStack&& other) noexcept;
  TaskStack& operator=(TaskStack&& other) noexcept;
  TaskStack(const TaskStack&) = delete;
  TaskStack& operator=(const TaskStack&) = delete;
  ~TaskStack() { Release(); }

  // A stack of at least `usable_bytes`, rounded up to whole pages; an empty stack when the
  // system refuses the memory or the size is 0.
  static TaskStack Map(size_t usable_bytes);

  // Unmaps the stack; harmless when empty. Nothing may run on it any more.
  void Release();

  bool IsMapped() const { return mapping_ != nullptr; }
  std::byte* Low() const { return low_; }
  std::byte* High() const { return low_ + size_; }
  size_t Size() const { return size_; }

 private:
  void* mapping_ = nullptr;  // guard page included
  size_t mapping_size_ = 0;
  std::byte* low_ = nullptr;
  size_t size_ = 0;
  unsigned debugger_id_ = 0;  // the registration with the memory checker, when one runs us
};

struct StackBounds {
  std::byte* low = nullptr;   // the lowest address the stack may reach
  std::byte* high = nullptr;  // one past its highest address
  bool IsKnown() const { return low != nullptr && high != nullptr && low < high; }
};

// The stack of the calling thread as the system reports it (for the process's first thread:
// the size its stack may grow to). Unknown bounds when the system cannot tell.
StackBounds CurrentThreadStackBounds();

// The system's page size.
size_t PageSize();

// The position of the caller's stack frame: where the running stack has reached. It is the
// real machine stack also when a sanitizer keeps some locals elsewhere.
[[gnu::always_inline]] inline const std::byte* CurrentStackPosition() {
  return static_cast<const std::byte*>(__builtin_frame_address(0));
}

}  // namespace scryva::platform
