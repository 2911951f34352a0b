#include "runtime/arena.h"

#include <algorithm>
#include <cassert>

#include "runtime/accounted_memory.h"
#include "runtime/engine_context.h"
#include "runtime/memory_accountant.h"

namespace scryva {

// Every block starts with this header; the usable bytes follow it.
struct ArenaCheckpoint::Block {
  size_t usable;
  Block* next;

  std::byte* Data() { return reinterpret_cast<std::byte*>(this) + kHeader; }
  // A multiple of the alignment, so that the usable bytes stay aligned.
  static constexpr size_t kHeader = 16;
};

namespace {

// The destructor of one object committed into an arena; lives in the arena itself.
class CommittedDestructor final : public UnwindGuard {
 public:
  CommittedDestructor(void* object, void (*destroy)(void*)) : object_(object), destroy_(destroy) {}

 protected:
  void Unwind() override { destroy_(object_); }

 private:
  void* object_;
  void (*destroy_)(void*);
};

size_t RoundUp(size_t n) { return (n + Arena::kAlignment - 1) & ~(Arena::kAlignment - 1); }

}  // namespace

ArenaCheckpoint::ArenaCheckpoint(Arena& arena)
    : arena_(arena),
      saved_in_use_(arena.in_use_),
      saved_large_(arena.large_),
      saved_cursor_(arena.cursor_),
      saved_remaining_(arena.remaining_),
      previous_(arena.innermost_) {
  arena.innermost_ = this;
}

void ArenaCheckpoint::RollBack() {
  if (!active_) return;
  assert(arena_.innermost_ == this && "checkpoints roll back innermost first");
  // Destructors first, while their objects' memory is still in place.
  committed_.RunAll();
  while (arena_.in_use_ != saved_in_use_) {
    Block* block = arena_.in_use_;
    arena_.in_use_ = block->next;
    block->next = arena_.free_;
    arena_.free_ = block;
  }
  arena_.FreeSpareBlocks();
  while (arena_.large_ != saved_large_) {
    Block* block = arena_.large_;
    arena_.large_ = block->next;
    arena_.KeepOrFreeLargeBlock(block);
  }
  arena_.cursor_ = saved_cursor_;
  arena_.remaining_ = saved_remaining_;
  arena_.innermost_ = previous_;
  active_ = false;
}

Arena::Arena(EngineContext& ctx, size_t block_size, size_t large_threshold)
    : ctx_(ctx),
      block_size_(RoundUp(block_size)),
      large_threshold_(large_threshold),
      base_(*this) {
  assert(large_threshold <= block_size);
  ctx_.Accountant().LinkSpareMemory(*this);
}

Arena::~Arena() {
  assert(innermost_ == &base_ && "every nested checkpoint is rolled back before its arena goes");
  base_.RollBack();
  ReleaseSpareBlocks();
  ctx_.Accountant().UnlinkSpareMemory(*this);
}

void Arena::ReleaseSpareBlocks() {
  while (free_ != nullptr) {
    Block* block = free_;
    free_ = block->next;
    FreeBlock(block);
  }
  FreeSpareLargeBlocks();
}

void Arena::Clear() {
  assert(innermost_ == &base_);
  base_.RollBack();
  ReleaseSpareBlocks();
  // Take the base checkpoint again over the now empty arena.
  base_.saved_in_use_ = nullptr;
  base_.saved_large_ = nullptr;
  base_.saved_cursor_ = nullptr;
  base_.saved_remaining_ = 0;
  base_.previous_ = nullptr;
  base_.active_ = true;
  innermost_ = &base_;
}

void Arena::FreeSpareBlocks() {
  // Keep at most two ordinary blocks: a loop of checkpoint, allocation and rollback that stays
  // within two blocks then calls the heap only in its first pass.
  size_t count = FreeBlockCount();
  while (count >= 3) {
    Block* block = free_;
    free_ = block->next;
    FreeBlock(block);
    --count;
  }
}

size_t Arena::SpareLargeLimit() const {
  const MemoryLimits& limits = ctx_.Accountant().Limits();
  if (limits.hard_limit == MemoryLimits::kNoHardLimit) return kSpareLargeBytes;
  return std::min<size_t>(kSpareLargeBytes, limits.hard_limit / 4);
}

void Arena::KeepOrFreeLargeBlock(Block* block) {
  const size_t bytes = Block::kHeader + block->usable;
  if (SpareLargeBlockCount() >= kSpareLargeBlocks ||
      spare_large_bytes_ + bytes > SpareLargeLimit()) {
    FreeBlock(block);
    return;
  }
  block->next = spare_large_;
  spare_large_ = block;
  spare_large_bytes_ += bytes;
}

Arena::Block* Arena::TakeSpareLargeBlock(size_t n) {
  // The tightest spare that serves the request.
  Block** best = nullptr;
  for (Block** link = &spare_large_; *link != nullptr; link = &(*link)->next) {
    const size_t usable = (*link)->usable;
    if (usable < n || usable - n > std::max(n, kSpareSlack)) continue;
    if (best == nullptr || usable < (*best)->usable) best = link;
  }
  if (best == nullptr) {
    if (n >= kSpareReleaseRequest) FreeSpareLargeBlocks();
    return nullptr;
  }
  Block* block = *best;
  *best = block->next;
  spare_large_bytes_ -= Block::kHeader + block->usable;
  return block;
}

void Arena::FreeSpareLargeBlocks() {
  while (spare_large_ != nullptr) {
    Block* block = spare_large_;
    spare_large_ = block->next;
    FreeBlock(block);
  }
  spare_large_bytes_ = 0;
}

Arena::Block* Arena::NewBlock(size_t usable) {
  // Memory is short: what is only kept for speed goes first, and the request is made once more.
  // The accountant's purge may already have released the spares while the request failed.
  const bool held_spares = spare_large_ != nullptr;
  void* memory = ctx_.Accountant().Allocate(Block::kHeader + usable);
  if (memory == nullptr && held_spares) {
    FreeSpareLargeBlocks();
    memory = ctx_.Accountant().Allocate(Block::kHeader + usable);
  }
  if (memory == nullptr) return nullptr;
  total_ += Block::kHeader + usable;
  return ::new (memory) Block{usable, nullptr};
}

void Arena::FreeBlock(Block* block) {
  total_ -= Block::kHeader + block->usable;
  FreeAccounted(ctx_, block);
}

void* Arena::AllocateRounded(size_t n) {
  if (n <= remaining_) {
    std::byte* result = cursor_;
    cursor_ += n;
    remaining_ -= n;
    return result;
  }
  if (n >= large_threshold_) {
    // A block of its own; the current block goes on serving smaller requests.
    Block* block = TakeSpareLargeBlock(n);
    if (block == nullptr) block = NewBlock(n);
    if (block == nullptr) return nullptr;
    block->next = large_;
    large_ = block;
    return block->Data();
  }
  Block* block = free_;
  if (block != nullptr) {
    free_ = block->next;
  } else {
    block = NewBlock(block_size_);
    if (block == nullptr) return nullptr;
  }
  block->next = in_use_;
  in_use_ = block;
  cursor_ = block->Data() + n;
  remaining_ = block->usable - n;
  return block->Data();
}

void* Arena::TryAllocate(size_t n) {
  if (n > SIZE_MAX - kAlignment) return nullptr;
  return AllocateRounded(RoundUp(n));
}

void* Arena::Allocate(size_t n) {
  void* result = TryAllocate(n);
  if (result == nullptr) ThrowRuntimeError(ctx_, kOutOfMemory);
  return result;
}

void* Arena::AllocateDestructorRecord() { return Allocate(sizeof(CommittedDestructor)); }

void Arena::CommitDestructor(void* record, void* object, void (*destroy)(void*)) {
  auto* guard = ::new (record) CommittedDestructor(object, destroy);
  guard->Register(innermost_->committed_);
}

size_t Arena::FreeBlockCount() const {
  size_t count = 0;
  for (const Block* block = free_; block != nullptr; block = block->next) ++count;
  return count;
}

size_t Arena::SpareLargeBlockCount() const {
  size_t count = 0;
  for (const Block* block = spare_large_; block != nullptr; block = block->next) ++count;
  return count;
}

size_t Arena::LargeBlockCount() const {
  size_t count = 0;
  for (const Block* block = large_; block != nullptr; block = block->next) ++count;
  return count;
}

}  // namespace scryva
