#pragma once
// Cooperative tasks: the unit that owns a clean-up chain, try frames and a transient arena.

#include <cstddef>

#include "runtime/arena.h"
#include "runtime/unwind_guard.h"

namespace scryva {

class EngineContext;
class TryFrame;

// Every piece of engine work runs on a task. A task keeps its own clean-up chain, innermost
// try frame, count of open allocation guards and arena, so that an error on one task never
// touches another's.
class Task {
 public:
  Task(EngineContext& ctx, size_t arena_block_size, size_t arena_large_threshold);
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  virtual ~Task();

  // The task's work. Runs inside the task's entry frame, which takes every error.
  virtual void Run(EngineContext& ctx) = 0;

  EngineContext& Context() const { return ctx_; }
  CleanupChain& Chain() { return chain_; }
  TryFrame* InnermostFrame() const { return innermost_frame_; }
  void SetInnermostFrame(TryFrame* frame) { innermost_frame_ = frame; }
  int OpenAllocationGuards() const { return open_allocation_guards_; }
  void AdjustOpenAllocationGuards(int delta) { open_allocation_guards_ += delta; }
  Arena& TransientArena() { return arena_; }

 private:
  EngineContext& ctx_;
  CleanupChain chain_;
  TryFrame* innermost_frame_ = nullptr;
  int open_allocation_guards_ = 0;
  Arena arena_;
};

// The task of the process's own stack: it drives the others and is the only one that calls
// the host. Its Run does nothing.
class MainTask final : public Task {
 public:
  explicit MainTask(EngineContext& ctx) : Task(ctx, kArenaBlockSize, kArenaLargeThreshold) {}
  void Run(EngineContext&) override {}

  static constexpr size_t kArenaBlockSize = 4096;
  static constexpr size_t kArenaLargeThreshold = 1024;
};

}  // namespace scryva
