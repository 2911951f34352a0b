#pragma once
// A list of bitmaps of fixed capacity in the decoder heap: the symbols a dictionary exports,
// the patterns of a pattern dictionary. Each entry holds a reference on its bitmap.

#include <cstdint>

#include "pdf/filters/jbig2/jbig2_bitmap.h"

namespace scryva {

class Jbig2Heap;

class Jbig2BitmapList {
 public:
  // Room for `capacity` bitmaps. The list's bytes count against the heap's bitmap limit
  // (kJbig2TooLarge beyond it): capacities come from the data.
  Jbig2BitmapList(Jbig2Heap& heap, uint64_t capacity);
  Jbig2BitmapList(const Jbig2BitmapList&) = delete;
  Jbig2BitmapList& operator=(const Jbig2BitmapList&) = delete;
  ~Jbig2BitmapList();

  uint32_t Count() const { return count_; }
  uint32_t Capacity() const { return capacity_; }
  // Adds a bitmap at the end; a full list drops it.
  void Append(Jbig2BitmapHandle bitmap);
  // Entry i < Count(); null when a null handle was appended.
  Jbig2Bitmap* Get(uint32_t i) const { return entries_[i].Get(); }
  const Jbig2BitmapHandle& Handle(uint32_t i) const { return entries_[i]; }

 private:
  Jbig2Heap& heap_;
  Jbig2BitmapHandle* entries_ = nullptr;
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
};

}  // namespace scryva
