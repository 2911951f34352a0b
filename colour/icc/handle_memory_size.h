#pragma once
// What a counted handle adds to its holder's memory charge.

#include <cstddef>

#include "runtime/counted_handle.h"

namespace scryva {

// The handle's own size, plus the held object's MemorySize when this handle is its only
// holder: an object shared with others is charged to none of them, so that it is never
// counted twice and a cache entry never claims memory that its eviction would not free.
template <class T>
size_t HandleMemorySize(const CountedHandle<T>& handle) {
  size_t bytes = sizeof(handle);
  if (handle && handle->ReferenceCount() == 1) bytes += handle->MemorySize();
  return bytes;
}

}  // namespace scryva
