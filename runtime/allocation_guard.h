#pragma once
// Holding a fresh allocation until its owner has taken it.

#include "runtime/engine_error.h"

namespace scryva {

class EngineContext;
class Task;

// Frees a fresh accounted block if an error unwinds before Commit, after the half-built
// object's own members have been released. At most kMaxAllocationGuards may be open at once
// on one task; opening one more throws runtime code 1 (and frees the block).
class AllocationGuard {
 public:
  AllocationGuard(EngineContext& ctx, void* block);
  AllocationGuard(const AllocationGuard&) = delete;
  AllocationGuard& operator=(const AllocationGuard&) = delete;
  ~AllocationGuard();

  // The owner has taken the block: it is no longer freed.
  void Commit() { block_ = nullptr; }

  static constexpr int kMaxAllocationGuards = 12;

 private:
  EngineContext& ctx_;
  Task& task_;
  void* block_;
};

}  // namespace scryva
