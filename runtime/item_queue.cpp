#include "runtime/item_queue.h"

#include "runtime/arena.h"

namespace scryva {

void ItemQueue::Push(int32_t value, const Payload& payload, uint8_t kind) {
  Item* item = free_;
  if (item != nullptr) {
    free_ = item->next;
  } else {
    item = arena_.New<Item>();
  }
  item->value = value;
  item->payload = payload;
  item->kind = kind;
  item->next = nullptr;
  if (last_ != nullptr) {
    last_->next = item;
  } else {
    first_ = item;
  }
  last_ = item;
  ++count_;
}

const ItemQueue::Item* ItemQueue::PopFront() {
  Item* item = first_;
  if (item == nullptr) return nullptr;
  first_ = item->next;
  if (first_ == nullptr) last_ = nullptr;
  item->next = free_;
  free_ = item;
  --count_;
  return item;
}

void ItemQueue::PushSentinel5() { Push(-1, Payload{}, 5); }

void ItemQueue::PushSentinel3() {
  if (last_ != nullptr && (last_->kind & 2) != 0) return;
  Push(-1, Payload{}, 3);
}

}  // namespace scryva
