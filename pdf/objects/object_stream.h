#pragma once
// An object stream: its pair list, and its objects read from the decoded data. Small streams
// are kept decoded whole; long ones are read through a kept decoder, so that memory stays
// small however long the stream decodes.

#include <cstddef>
#include <cstdint>

#include "pdf/io/block_provider.h"
#include "pdf/io/checkpointing_provider.h"
#include "pdf/io/decoded_stream.h"
#include "pdf/io/input_stream.h"
#include "pdf/objects/loaded_object.h"
#include "runtime/accounted_memory.h"
#include "runtime/counted_handle.h"
#include "runtime/heap_vector.h"
#include "runtime/typed_buffer.h"

namespace scryva {

class PdfDocument;
class PdfObject;

// The list of {object number, offset} pairs at the start of an object stream's decoded
// data, and the way to its objects. The document caches it by stream number, and memory
// purging may drop it like any cached value.
//
// A stream whose objects start within KeptWholeLimit and that decodes to at most that many
// bytes is kept decoded (its pair list read as it arrived): each of its objects is read from
// memory (decoding it again for each object made reading every object of a stream take time
// quadratic in its size). A longer one is never held whole, since it may pass a small
// machine's whole budget: an object is read through one of a few kept decoders, which leave
// checkpoints behind every kCheckpointInterval bytes of its data (each a copy of the
// decoder's state, a cache entry of its own that purging may drop, shared by the decoders).
// An object shortly after a decoder's place is decoded on to; another one from the
// checkpoint before it, so that no read decodes much more than an interval, in whatever
// order the objects are read; without a checkpoint before it (purged, or a filter that
// cannot resume), from the start. Several decoders let reads that go back and forth between
// a few parts of the data (page-tree nodes stored at one end, contents at the other) each
// go on where they left off: one decoder reads ahead past the next object of the part it
// leaves, so that the checkpoint it could leave there would be of no use.
//
// Answers are those of a forward reader that stops at the first pair naming the number: the
// first pair wins when several name one number; pairs after a malformed one are not
// reachable (a lookup that would need them fails as reading them would); an object whose
// data would start before the end of its own pair is refused, because a forward reader
// could not go back to it.
class ObjectStream final : public CountedObject {
 public:
  // The object stream numbered `number` of `document`: its cross-reference entry must be
  // an object in use (runtime code 2 otherwise, also for an object stream said to lie in an
  // object stream), its object a stream with an integer N.
  static CountedHandle<ObjectStream> Load(PdfDocument& document, int32_t number);

  // A new object holding the value stored for `number` (the null object when no pair
  // names it). Runtime code 2 when the pair list is malformed before a pair naming it, when
  // First is missing or not an integer, when the value would start before the end of its
  // pair, when the value is malformed or is itself a stream; runtime code 1 when it would
  // start beyond kMaxDecodedBytes.
  CountedHandle<LoadedObject> ReadObject(EngineContext& ctx, int32_t number) const;

  int32_t Number() const { return number_; }
  size_t PairCount() const { return pairs_.Size(); }
  // True when the decoded data is held whole.
  bool KeptWhole() const { return readers_[0].provider.Get() == nullptr; }
  size_t MemorySize() const;

  // Streams that decode to at most this many bytes are always kept decoded whole; where
  // the cache budget is large, longer ones too (see KeptWholeLimit).
  static constexpr size_t kKeptWholeBytes = size_t{1} << 20;
  // The decoded bytes between two checkpoints of a stream not kept whole. A checkpoint of
  // a Flate stream holds about 40 KB, so that a stream's checkpoints take about a sixth of
  // the bytes they save decoding, and a read decodes at most about this much.
  static constexpr uint64_t kCheckpointInterval = uint64_t{256} << 10;
  // The decoders a stream not kept whole keeps: the parts of its data that reads go back and
  // forth between (each costs a decoder's state, about 50 KB for Flate).
  static constexpr size_t kReaders = 4;
  // Streams kept whole may be this long: a sixteenth of the cache budget, and at least
  // kKeptWholeBytes.
  static size_t KeptWholeLimit(EngineContext& ctx);
  // Bytes of decoded data produced for reading objects since the stream loaded, the pair
  // list included (a measure of the work done, for tests).
  uint64_t DecodedBytes() const;
  // How far into its decoded data an object may start (object streams hold no stream data;
  // real ones stay far below this), so that a small compressed stream cannot make a read
  // decode without end.
  static constexpr size_t kMaxDecodedBytes = size_t{256} << 20;

  ObjectStream(EngineContext& ctx, int32_t number);

 private:
  struct Pair {
    int32_t number;
    int32_t offset;
    // The position of the decoded data just after the pair.
    uint64_t end;
    // The pair's place in the list: among pairs of one number, the first counts.
    uint32_t order;
  };

  // Where the last object of the pair list starts (0 without First).
  uint64_t LastStart() const;
  void ReadPairs(InputStream& stream, int32_t stated_count);
  // The object at `start` of `stream`, which lies at or before it.
  CountedHandle<LoadedObject> ReadObjectAt(EngineContext& ctx, InputStream& stream,
                                           uint64_t start) const;
  CountedHandle<LoadedObject> ReadThroughDecoder(EngineContext& ctx, uint64_t start) const;

  int32_t number_;
  ByteBuffer data_;
  size_t length_ = 0;
  // Sorted by number, then by order.
  HeapVector<Pair> pairs_;
  // A pair could not be read: lookups of numbers not found before it fail.
  bool pairs_malformed_ = false;
  bool has_first_ = false;
  int32_t first_ = 0;
  // A kept decoder over the data: its providers (the first one's also kept the pair list),
  // its place, and when a read last used it.
  struct Reader {
    CountedHandle<CheckpointingProvider> checkpointing;
    ProviderHandle provider;
    AccountedPtr<DecodedStream> stream;
    uint64_t last_use = 0;
    bool busy = false;
  };
  // The reader to read the object at `start` with: one that is shortly before it, or else
  // the one used least recently (opened first if need be), placed at or before `start`;
  // null when every reader is busy.
  Reader* ChooseReader(EngineContext& ctx, uint64_t start) const;
  // Puts `reader` at or before `start`, as near as it can.
  void PlaceReader(EngineContext& ctx, Reader& reader, uint64_t start) const;

  // A stream not kept whole: its dictionary (to open its data again), and the kept
  // decoders over its data.
  CountedHandle<LoadedObject> dictionary_;
  PdfDocument* document_ = nullptr;
  mutable CheckpointCache checkpoints_;
  mutable Reader readers_[kReaders];
  mutable uint64_t reads_ = 0;
};

}  // namespace scryva
