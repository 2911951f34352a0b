#pragma once
// A first-in first-out queue of small items on a transient arena, nodes recycled.

#include <array>
#include <cstddef>
#include <cstdint>

namespace scryva {

class Arena;

// The character queue of the text search. Nodes come from the arena and go back to the
// queue's free list when popped, so a queue that stays short allocates only a few nodes.
class ItemQueue {
 public:
  static constexpr size_t kPayloadBytes = 20;
  using Payload = std::array<uint8_t, kPayloadBytes>;

  struct Item {
    int32_t value = 0;
    Payload payload{};
    uint8_t kind = 0;
    Item* next = nullptr;
  };

  explicit ItemQueue(Arena& arena) : arena_(arena) {}
  ItemQueue(const ItemQueue&) = delete;
  ItemQueue& operator=(const ItemQueue&) = delete;

  // Appends an item; a new node raises runtime code 0 when the arena is out of memory.
  void Push(int32_t value, const Payload& payload, uint8_t kind);
  // Takes the first item off; null when the queue is empty. The item stays readable until
  // the next Push reuses its node.
  const Item* PopFront();
  // Appends {-1, zero payload, kind 5}.
  void PushSentinel5();
  // Appends {-1, zero payload, kind 3}, unless the last item's kind has bit 2 set (a
  // sentinel of kind 2 or 3 already ends the queue).
  void PushSentinel3();

  size_t Count() const { return count_; }
  const Item* Front() const { return first_; }
  const Item* Back() const { return last_; }

 private:
  Arena& arena_;
  size_t count_ = 0;
  Item* free_ = nullptr;
  Item* first_ = nullptr;
  Item* last_ = nullptr;
};

}  // namespace scryva
