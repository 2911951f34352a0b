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

// One block of a ChunkedSequence: its links and its element slots [Begin(), End()). The
// header and the slots are one allocation, the slots right after the header.
//
// Blocks are numbered from 0 (`ordinal`), and each has a `jump` link back to an earlier block
// besides `previous`, laid out so that any earlier block is reached in a number of steps
// logarithmic in the distance from the first (the links of a skew-binary random access list:
// a block jumps two jumps of its predecessor when those two span equal distances, else to its
// predecessor). That is what makes indexed reads of long sequences cheap without a directory
// that would have to grow; the header stays four words.
template <class T>
struct ChunkBlock {
  ChunkBlock* previous = nullptr;
  ChunkBlock* next = nullptr;
  ChunkBlock* jump = nullptr;
  uint32_t ordinal = 0;
  uint32_t capacity = 0;

  // The header's size keeps the slots that follow it aligned for any element.
  static constexpr size_t HeaderBytes() {
    return (sizeof(ChunkBlock) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
           alignof(std::max_align_t);
  }
  T* Begin() { return reinterpret_cast<T*>(reinterpret_cast<std::byte*>(this) + HeaderBytes()); }
  T* End() { return Begin() + capacity; }
};

// The block numbered `ordinal`, found from `from` (numbered at least `ordinal`) by the jump
// and previous links; `steps` counts the links taken.
template <class T>
ChunkBlock<T>* SeekChunkBlock(ChunkBlock<T>* from, uint32_t ordinal, size_t& steps) {
  ChunkBlock<T>* block = from;
  while (block->ordinal > ordinal) {
    block = block->jump->ordinal >= ordinal ? block->jump : block->previous;
    ++steps;
  }
  return block;
}

// A position in a ChunkedSequence. It never rests on a block's end: stepping onto it moves
// to the first slot of the next block, so the sequence's end is the slot where the next
// element will go. Advancing by n walks the blocks one by one (forward, there are only next
// links): reads by index go through ChunkedSequence::At, which jumps.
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
    if (++element_ == block_->End()) {
      // A sequence's end lies strictly inside its end block, so a block that is stepped out
      // of always has a next one.
      block_ = block_->next;
      element_ = block_->Begin();
    }
    return *this;
  }
  ChunkedIterator operator++(int) {
    ChunkedIterator before = *this;
    ++*this;
    return before;
  }
  ChunkedIterator& operator--() {
    if (element_ == block_->Begin()) {
      block_ = block_->previous;
      element_ = block_->End();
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
      while (n >= block_->End() - element_) {
        n -= block_->End() - element_;
        block_ = block_->next;
        element_ = block_->Begin();
      }
    } else {
      while (-n > element_ - block_->Begin()) {
        n += element_ - block_->Begin();
        block_ = block_->previous;
        element_ = block_->End();
      }
    }
    element_ += n;
    return *this;
  }
  // The number of elements from `earlier` to `later`; `earlier` must not be after `later`.
  // Blocks are numbered and all of one size, so this costs no walk.
  friend std::ptrdiff_t Distance(ChunkedIterator later, ChunkedIterator earlier) {
    if (later.block_ == earlier.block_) return later.element_ - earlier.element_;
    const auto blocks = static_cast<std::ptrdiff_t>(later.block_->ordinal) -
                        static_cast<std::ptrdiff_t>(earlier.block_->ordinal);
    return blocks * static_cast<std::ptrdiff_t>(later.block_->capacity) +
           (later.element_ - later.block_->Begin()) - (earlier.element_ - earlier.block_->Begin());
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

  // `per_block` elements to a block; 0 (or more than a block can number) raises runtime
  // code 1. The first block is allocated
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

  Iterator begin() { return {first_ == nullptr ? nullptr : first_->Begin(), first_}; }
  Iterator end() { return {cursor_, end_block_}; }
  ConstIterator begin() const { return {first_ == nullptr ? nullptr : first_->Begin(), first_}; }
  ConstIterator end() const { return {cursor_, end_block_}; }

  template <class... Args>
  T& EmplaceBack(Args&&... args) {
    if (end_block_ == nullptr) {
      AddBlock();
    } else if (cursor_ + 1 == end_block_->End() && end_block_->next == nullptr) {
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
    if (cursor_ == end_block_->Begin()) {
      end_block_ = end_block_->previous;
      cursor_ = end_block_->End();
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
  // The element at `index`, which must be below Count(). It takes a number of block links
  // logarithmic in the count (see ChunkBlock), whatever the order of the reads.
  T& At(size_t index) {
    size_t steps = 0;
    return BlockOfIndex(index, steps)->Begin()[index % per_block_];
  }
  const T& At(size_t index) const { return const_cast<ChunkedSequence*>(this)->At(index); }
  // The block links that At(index) takes: the work of an indexed read, for checks of it.
  size_t LinksToIndex(size_t index) const {
    size_t steps = 0;
    const_cast<ChunkedSequence*>(this)->BlockOfIndex(index, steps);
    return steps;
  }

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
    // The answer's block is the first whose last used element's key is greater than
    // `value`: a binary search over the used blocks, each found by its number.
    const auto used_blocks = static_cast<uint32_t>((count_ - 1) / per_block_ + 1);
    uint32_t low_block = 0;
    uint32_t high_block = used_blocks;  // past the last: none is greater
    while (low_block < high_block) {
      const uint32_t middle = low_block + (high_block - low_block) / 2;
      size_t steps = 0;
      Block* block = SeekChunkBlock(end_block_, middle, steps);
      T* used_end = block == end_block_ ? cursor_ : block->End();
      if (value < key_of(used_end[-1])) {
        high_block = middle;
      } else {
        low_block = middle + 1;
      }
    }
    if (low_block == used_blocks) return std::prev(end());
    size_t steps = 0;
    Block* block = SeekChunkBlock(end_block_, low_block, steps);
    // The answer lies in this block: binary search its used part.
    T* low = block->Begin();
    T* high = (block == end_block_ ? cursor_ : block->End()) - 1;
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
  static constexpr size_t kHeaderBytes = Block::HeaderBytes();

  ChunkedSequence(const ContainerStorage& storage, size_t per_block)
      : storage_(storage), per_block_(per_block) {
    if (per_block_ == 0 || per_block_ > UINT32_MAX) ThrowRuntimeError(storage_.Context(), kOutOfRange);
    AddBlock();
  }

  // The block that holds the element at `index` (below Count()). Every used block is the end
  // block or before it, so the search starts there.
  Block* BlockOfIndex(size_t index, size_t& steps) {
    return SeekChunkBlock(end_block_, static_cast<uint32_t>(index / per_block_), steps);
  }

  // Links a new empty block after the end block (the end block has no next one), or makes
  // it the first block. Memory is taken before anything is linked, so a failure changes
  // nothing.
  void AddBlock() {
    const uint32_t ordinal = end_block_ == nullptr ? 0 : end_block_->ordinal + 1;
    if (end_block_ != nullptr && ordinal == 0) ThrowRuntimeError(Context(), kOutOfRange);
    const uint64_t slots = MultiplySizeOrThrow64(Context(), per_block_, sizeof(T),
                                                 SIZE_MAX - kHeaderBytes);
    void* memory = storage_.Allocate(kHeaderBytes + static_cast<size_t>(slots));
    Block* block = ::new (memory) Block;
    block->capacity = static_cast<uint32_t>(per_block_);
    block->ordinal = ordinal;
    if (end_block_ == nullptr) {
      block->jump = block;
      first_ = block;
      end_block_ = block;
      cursor_ = block->Begin();
    } else {
      Block* previous = end_block_;
      Block* previous_jump = previous->jump;
      // Two equal spans behind the predecessor make one twice as long (and one more than
      // twice plus one, counting the step to the predecessor): the skew-binary layout.
      const bool equal_spans = previous->ordinal - previous_jump->ordinal ==
                               previous_jump->ordinal - previous_jump->jump->ordinal;
      block->jump = equal_spans ? previous_jump->jump : previous;
      block->previous = previous;
      previous->next = block;
    }
  }

  void AdvanceEnd() {
    ++count_;
    if (++cursor_ == end_block_->End()) {
      end_block_ = end_block_->next;
      cursor_ = end_block_->Begin();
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
