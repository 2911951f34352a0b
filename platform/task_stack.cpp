#include "platform/task_stack.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#include <valgrind/valgrind.h>

#include <utility>

#include "platform/sanitizer.h"

namespace scryva::platform {

size_t PageSize() {
  const long size = sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<size_t>(size) : 4096;
}

TaskStack::TaskStack(TaskStack&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)),
      mapping_size_(std::exchange(other.mapping_size_, 0)),
      low_(std::exchange(other.low_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      debugger_id_(std::exchange(other.debugger_id_, 0)) {}

TaskStack& TaskStack::operator=(TaskStack&& other) noexcept {
  if (this != &other) {
    Release();
    mapping_ = std::exchange(other.mapping_, nullptr);
    mapping_size_ = std::exchange(other.mapping_size_, 0);
    low_ = std::exchange(other.low_, nullptr);
    size_ = std::exchange(other.size_, 0);
    debugger_id_ = std::exchange(other.debugger_id_, 0);
  }
  return *this;
}

TaskStack TaskStack::Map(size_t usable_bytes) {
  TaskStack stack;
  const size_t page = PageSize();
  if (usable_bytes == 0 || usable_bytes > (size_t{1} << 40)) return stack;
  const size_t usable = (usable_bytes + page - 1) / page * page;
  const size_t total = usable + page;
  void* mapping = mmap(nullptr, total, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED) return stack;
  // The lowest page becomes the guard: a frame that runs past the stack's end faults there.
  if (mprotect(mapping, page, PROT_NONE) != 0) {
    munmap(mapping, total);
    return stack;
  }
  stack.mapping_ = mapping;
  stack.mapping_size_ = total;
  stack.low_ = static_cast<std::byte*>(mapping) + page;
  stack.size_ = usable;
  stack.debugger_id_ = VALGRIND_STACK_REGISTER(stack.low_, stack.low_ + usable);
  return stack;
}

void TaskStack::Release() {
  if (mapping_ == nullptr) return;
  VALGRIND_STACK_DEREGISTER(debugger_id_);
  // Frames that never returned (a task that ended, or was dropped, while suspended) leave
  // their poisoned red zones behind in the sanitizer's shadow; clear them so that whatever
  // is mapped here next starts clean.
  UnpoisonMemory(low_, size_);
  munmap(mapping_, mapping_size_);
  mapping_ = nullptr;
  mapping_size_ = 0;
  low_ = nullptr;
  size_ = 0;
  debugger_id_ = 0;
}

StackBounds CurrentThreadStackBounds() {
  StackBounds bounds;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return bounds;
  void* low = nullptr;
  size_t size = 0;
  if (pthread_attr_getstack(&attributes, &low, &size) == 0 && low != nullptr && size != 0) {
    bounds.low = static_cast<std::byte*>(low);
    bounds.high = bounds.low + size;
  }
  pthread_attr_destroy(&attributes);
  return bounds;
}

}  // namespace scryva::platform
