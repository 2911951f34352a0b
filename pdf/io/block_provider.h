#pragma once
// Sequential bytes that can be rewound.

#include <cstddef>

#include "pdf/io/data_block.h"
#include "pdf/io/provider_checkpoint.h"
#include "runtime/counted_handle.h"

namespace scryva {

// Produces a stream's bytes block by block: the raw bytes of a stream object, every decode
// filter, the concatenation of a page's content streams.
class BlockProvider : public CountedObject {
 public:
  // The next block; a block of length 0 at the end, and on every call after it.
  virtual BlockHandle NextBlock() = 0;
  // Starts again from the first byte; a rewound provider delivers the same bytes again.
  virtual void Rewind() = 0;
  // True when no further data will come.
  virtual bool IsAtEnd() const = 0;
  // Heap bytes held, the providers beneath included.
  virtual size_t MemorySize() const = 0;

  // A checkpoint at the current place (between the last block handed out and the next),
  // or an empty handle when this provider, or one beneath it, cannot resume (the default).
  virtual CheckpointHandle SaveCheckpoint() { return {}; }
  // Goes back (or on) to a checkpoint this provider saved: the next block starts there.
  virtual void RestoreCheckpoint(ProviderCheckpoint& /*checkpoint*/) {}
};

using ProviderHandle = CountedHandle<BlockProvider>;

}  // namespace scryva
