#pragma once
// A saved place in a provider's output, from which it can go on.

#include <cstddef>
#include <cstdint>

#include "runtime/counted_handle.h"

namespace scryva {

// What a provider needs to hand out the same bytes again from a place between two of its
// blocks without producing the bytes before it: a raw provider's offset; a decoder's state,
// its input still unread and its upstream's checkpoint. Only the provider that saved it
// (after any number of other blocks, rewinds or restores) may restore it.
class ProviderCheckpoint : public CountedObject {
 public:
  // Heap bytes held, the upstream's checkpoints included.
  virtual size_t MemorySize() const = 0;

  // The bytes handed out before the checkpoint, for whoever keeps count of them.
  uint64_t position = 0;
};

using CheckpointHandle = CountedHandle<ProviderCheckpoint>;

}  // namespace scryva
