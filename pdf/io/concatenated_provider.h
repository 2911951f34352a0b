#pragma once
// Several streams read one after the other as one provider.

#include <cstddef>

#include "pdf/io/block_provider.h"
#include "pdf/io/stream_opener.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/heap_vector.h"

namespace scryva {

// A page whose Contents is an array of streams is read as the concatenation of its streams.
// Each stream is opened when the reading reaches it; with the separator flag one space
// stands between neighbours (an empty stream in the middle still brings its two spaces), so
// that a token split over two streams never fuses with its neighbour. Nothing follows the
// last stream. A provider that owns its opener may derive from it and from the opener.
class ConcatenatedProvider : public BlockProvider {
 public:
  // The opener must outlive the provider.
  ConcatenatedProvider(EngineContext& ctx, StreamOpener& opener, bool separator);

  // Appends a stream, opened later with `abbreviations` passed on to the opener.
  void AddStream(const PdfObject& stream, bool abbreviations);

  BlockHandle NextBlock() override;
  // No stream is current any more: reading starts again with the first.
  void Rewind() override;
  bool IsAtEnd() const override;
  size_t MemorySize() const override;

 private:
  struct Entry {
    PdfObject stream;
    bool abbreviations;
  };

  void OpenCurrent();

  EngineContext& ctx_;
  StreamOpener& opener_;
  HeapVector<Entry> entries_;
  // The entry being read; entries_.Size() when none is current yet.
  size_t current_;
  bool separator_;
  bool separator_due_ = true;
  // The current stream has handed out its last block.
  bool current_ended_ = false;
  ProviderHandle provider_;
};

}  // namespace scryva
