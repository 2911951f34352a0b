#pragma once
// The engine's growable sequence: elements in a chain of fixed-size blocks.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/container_storage.h"
#include "runtime/engine_error.h"
#include "runtime/size_checks.h"

namespace scryva {

// One block of a ChunkedSequence: its links and its element slots [begin, end). The header
// and the slots are one allocation.
template <class T>
struct ChunkBlock {
  ChunkBlock* previous = nullptr;
  ChunkBlock* next = nullptr;
  T* begin = nullptr;
  T* end = nullptr;
};

// A position in a ChunkedSequence. It never rests on a block's end: stepping onto it moves
// to the first slot of the next block, so the sequence's end is the slot where the next
// element will go. Advancing by n walks the blocks, which is cheap because sequences are
// mostly walked in order.
template <class E>
class ChunkedIterator {
  using Block = ChunkBlock<std::remove_const_t<E>>;

 public:
  using iterator_category = std::bidirectional_iterator_tag;
  using value_type = std::remove_const_t<E>;
  using difference_type = std::ptrdiff_t;
  using pointer = E*;
  using reference = E&;

  ChunkedIterator() = default;
  ChunkedIterator(E* element, Block* block) : element_(element), block_(block) {}
  // Iterators convert to const iterators.
  template <class U>
    requires(std::is_same_v<U, const E> && !std::is_const_v<E>)
  operator ChunkedIterator<U>() const {
    return {element_, block_};
  }

  E& operator*() const { return *element_; }
  E* operator->() const { return element_; }
  ChunkedIterator& operator++() {
    if (++element_ == block_->end) {
      // A sequence's end lies strictly inside its end block, so a block that is stepped out
      // of always has a next one.
      block_ = block_->next;
      element_ = block_->begin;
    }
    return *this;
  }
  ChunkedIterator operator++(int) {
    ChunkedIterator before = *this;
    ++*this;
    return before;
  }
  ChunkedIterator& operator--() {
    if (element_ == block_->begin) {
      block_ = block_->previous;
      element_ = block_->end;
    }
    --element_;
    return *this;
  }
  ChunkedIterator operator--(int) {
    ChunkedIterator before = *this;
    --*this;
    return before;
  }
  // Moves n elements forward (n > 0) or back (n < 0), block by block.
  ChunkedIterator& Advance(std::ptrdiff_t n) {
    if (n > 0) {
      while (n >= block_->end - element_) {
        n -= block_->end - element_;
        block_ = block_->next;
        element_ = block_->begin;
      }
    } else {
      while (-n > element_ - block_->begin) {
        n += element_ - block_->begin;
        block_ = block_->previous;
        element_ = block_->end;
      }
    }
    element_ += n;
    return *this;
  }
  // The number of elements from `earlier` to `later`; `earlier` must not be after `later`.
  friend std::ptrdiff_t Distance(ChunkedIterator later, ChunkedIterator earlier) {
    std::ptrdiff_t distance = 0;
    while (later.block_ != earlier.block_) {
      distance += later.element_ - later.block_->begin;
      later.block_ = later.block_->previous;
      later.element_ = later.block_->end;
    }
    return distance + (later.element_ - earlier.element_);
  }
  friend bool operator==(const ChunkedIterator& a, const ChunkedIterator& b) {
    return a.element_ == b.element_;
  }

  E* Element() const { return element_; }
  Block* BlockOf() const { return block_; }

 private:
  E* element_ = nullptr;
  Block* block_ = nullptr;
};

// Elements of type T stored `per_block` to a block in a chain of blocks from the accountant
// (heap sequences) or a transient arena (arena sequences). Appending never moves an element,
// so references to elements stay valid until the element is popped; only EraseRange moves
// elements. Popped blocks are kept and reused by later appends, so a sequence that grows and
// shrinks allocates only at its high-water mark; heap blocks are freed when the sequence is
// destroyed, arena blocks go with their arena (which must outlive the sequence when the
// elements have destructors).
//
// Invariants: the slot for the next element (the end) lies in the end block, strictly before
// the block's end, so pushing into a block's last slot first adds the next block; every block
// before the end block is full, every block after it is empty. A sequence has its first
// block from construction on (a moved-from sequence has none until its next append).
template <class T>
class ChunkedSequence {
  static_assert(alignof(T) <= alignof(std::max_align_t), "blocks align to max_align_t");
  using Block = ChunkBlock<T>;

 public:
  using Iterator = ChunkedIterator<T>;
  using ConstIterator = ChunkedIterator<const T>;

  // `per_block` elements to a block; 0 raises runtime code 1. The first block is allocated
  // now (runtime code 0 when memory is short).
  ChunkedSequence(EngineContext& ctx, size_t per_block)
      : ChunkedSequence(ContainerStorage(ctx), per_block) {}
  ChunkedSequence(Arena& arena, size_t per_block)
      : ChunkedSequence(ContainerStorage(arena), per_block) {}
  // A copy on the same storage with the same block size.
  ChunkedSequence(const ChunkedSequence& other) : ChunkedSequence(other.storage_, other.per_block_) {
    for (const T& element : other) PushBack(element);
  }
  ChunkedSequence(ChunkedSequence&& other) noexcept
      : storage_(other.storage_),
        per_block_(other.per_block_),
        first_(std::exchange(other.first_, nullptr)),
        end_block_(std::exchange(other.end_block_, nullptr)),
        cursor_(std::exchange(other.cursor_, nullptr)),
        count_(std::exchange(other.count_, 0)) {}
  ChunkedSequence& operator=(const ChunkedSequence& other) {
    if (this != &other) {
      ChunkedSequence copy(other);
      Swap(copy);
    }
    return *this;
  }
  ChunkedSequence& operator=(ChunkedSequence&& other) noexcept {
    ChunkedSequence taken(std::move(other));
    Swap(taken);
    return *this;
  }
  ~ChunkedSequence() { Destroy(); }

  size_t Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  size_t ElementsPerBlock() const { return per_block_; }
  // Blocks linked, spare ones included.
  size_t BlockCount() const {
    size_t blocks = 0;
    for (const Block* block = first_; block != nullptr; block = block->next) ++blocks;
    return blocks;
  }
  EngineContext& Context() const { return storage_.Context(); }

  Iterator begin() { return {first_ == nullptr ? nullptr : first_->begin, first_}; }
  Iterator end() { return {cursor_, end_block_}; }
  ConstIterator begin() const { return {first_ == nullptr ? nullptr : first_->begin, first_}; }
  ConstIterator end() const { return {cursor_, end_block_}; }

  template <class... Args>
  T& EmplaceBack(Args&&... args) {
    if (end_block_ == nullptr) {
      AddBlock();
    } else if (cursor_ + 1 == end_block_->end && end_block_->next == nullptr) {
      AddBlock();
    }
    // A failed construction leaves at most an empty spare block behind.
    T* slot = ::new (static_cast<void*>(cursor_)) T(std::forward<Args>(args)...);
    AdvanceEnd();
    return *slot;
  }
  T& PushBack(const T& element) { return EmplaceBack(element); }
  T& PushBack(T&& element) { return EmplaceBack(std::move(element)); }

  // Removes the last element; the sequence must not be empty.
  void PopBack() {
    if (cursor_ == end_block_->begin) {
      end_block_ = end_block_->previous;
      cursor_ = end_block_->end;
    }
    --cursor_;
    std::destroy_at(cursor_);
    --count_;
  }
  T& Back() { return *std::prev(end()); }
  const T& Back() const { return *std::prev(end()); }

  // The checked forms raise runtime code 2 on an empty sequence or an index outside
  // 0 .. Count() - 1: file data (operand stacks, array indices) reaches them.
  void PopBackChecked() {
    if (count_ == 0) ThrowRuntimeError(Context(), kMalformed);
    PopBack();
  }
  T& BackChecked() {
    if (count_ == 0) ThrowRuntimeError(Context(), kMalformed);
    return Back();
  }
  T& AtChecked(size_t index) {
    if (index >= count_) ThrowRuntimeError(Context(), kMalformed);
    return At(index);
  }
  // The element at `index`, which must be below Count(). Walks the blocks.
  T& At(size_t index) {
    Block* block = first_;
    for (size_t skip = index / per_block_; skip != 0; --skip) block = block->next;
    return block->begin[index % per_block_];
  }
  const T& At(size_t index) const { return const_cast<ChunkedSequence*>(this)->At(index); }

  // Removes [first, last): the later elements move down by move assignment, then the
  // surplus at the end is popped (and destroyed).
  void EraseRange(Iterator first, Iterator last) {
    if (first == last) return;
    const std::ptrdiff_t erased = Distance(last, first);
    Iterator stop = end();
    while (last != stop) {
      *first = std::move(*last);
      ++first;
      ++last;
    }
    for (std::ptrdiff_t i = 0; i < erased; ++i) PopBack();
  }

  // For a sequence sorted by key_of(element): the first element whose key is greater than
  // `value`, or the last element when none is (the last element is the catch-all entry of
  // such tables). end() for an empty sequence.
  template <class Key, class KeyOf>
  Iterator UpperBound(const Key& value, KeyOf key_of) {
    if (count_ == 0) return end();
    for (Block* block = first_;; block = block->next) {
      const bool is_end_block = block == end_block_;
      T* used_end = is_end_block ? cursor_ : block->end;
      if (used_end != block->begin && value < key_of(used_end[-1])) {
        // The answer lies in this block: binary search its used part.
        T* low = block->begin;
        T* high = used_end - 1;
        while (low < high) {
          T* middle = low + (high - low) / 2;
          if (value < key_of(*middle)) {
            high = middle;
          } else {
            low = middle + 1;
          }
        }
        return {low, block};
      }
      if (is_end_block) break;
    }
    return std::prev(end());
  }

  // Pops every element; the blocks stay for reuse.
  void Clear() {
    while (count_ != 0) PopBack();
  }

  void Swap(ChunkedSequence& other) noexcept {
    std::swap(storage_, other.storage_);
    std::swap(per_block_, other.per_block_);
    std::swap(first_, other.first_);
    std::swap(end_block_, other.end_block_);
    std::swap(cursor_, other.cursor_);
    std::swap(count_, other.count_);
  }

 private:
  // The header's size keeps the slots that follow it aligned for any element.
  static constexpr size_t kHeaderBytes =
      (sizeof(Block) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
      alignof(std::max_align_t);

  ChunkedSequence(const ContainerStorage& storage, size_t per_block)
      : storage_(storage), per_block_(per_block) {
    if (per_block_ == 0) ThrowRuntimeError(storage_.Context(), kOutOfRange);
    AddBlock();
  }

  // Links a new empty block after the end block (the end block has no next one), or makes
  // it the first block. Memory is taken before anything is linked, so a failure changes
  // nothing.
  void AddBlock() {
    const uint64_t slots = MultiplySizeOrThrow64(Context(), per_block_, sizeof(T),
                                                 SIZE_MAX - kHeaderBytes);
    void* memory = storage_.Allocate(kHeaderBytes + static_cast<size_t>(slots));
    Block* block = ::new (memory) Block;
    block->begin = reinterpret_cast<T*>(static_cast<std::byte*>(memory) + kHeaderBytes);
    block->end = block->begin + per_block_;
    if (end_block_ == nullptr) {
      first_ = block;
      end_block_ = block;
      cursor_ = block->begin;
    } else {
      block->previous = end_block_;
      end_block_->next = block;
    }
  }

  void AdvanceEnd() {
    ++count_;
    if (++cursor_ == end_block_->end) {
      end_block_ = end_block_->next;
      cursor_ = end_block_->begin;
    }
  }

  void Destroy() {
    if constexpr (!std::is_trivially_destructible_v<T>) Clear();
    if (!storage_.IsArena()) {
      Block* block = first_;
      while (block != nullptr) storage_.Free(std::exchange(block, block->next));
    }
    first_ = nullptr;
    end_block_ = nullptr;
    cursor_ = nullptr;
    count_ = 0;
  }

  ContainerStorage storage_;
  size_t per_block_;
  Block* first_ = nullptr;
  Block* end_block_ = nullptr;
  T* cursor_ = nullptr;
  size_t count_ = 0;
};

}  // namespace scryva
