#include "pdf/filters/jbig2/jbig2_bitmap_list.h"

#include <new>

#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_status.h"

namespace scryva {

Jbig2BitmapList::Jbig2BitmapList(Jbig2Heap& heap, uint64_t capacity) : heap_(heap) {
  if (capacity > UINT32_MAX) Jbig2Fail(heap.Context(), kJbig2TooLarge);
  entries_ = static_cast<Jbig2BitmapHandle*>(
      heap.AllocateWithinLimit(capacity, sizeof(Jbig2BitmapHandle)));
  for (uint64_t i = 0; i < capacity; ++i) ::new (&entries_[i]) Jbig2BitmapHandle();
  capacity_ = static_cast<uint32_t>(capacity);
}

Jbig2BitmapList::~Jbig2BitmapList() {
  for (uint32_t i = 0; i < count_; ++i) entries_[i].~Jbig2BitmapHandle();
  heap_.Free(entries_);
}

void Jbig2BitmapList::Append(Jbig2BitmapHandle bitmap) {
  if (count_ == capacity_) return;
  entries_[count_++] = std::move(bitmap);
}

}  // namespace scryva
