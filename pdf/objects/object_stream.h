#pragma once
// An object stream, decoded once and indexed, so that each of its objects is read without
// decoding the stream again.

#include <cstddef>
#include <cstdint>

#include "pdf/objects/loaded_object.h"
#include "runtime/counted_handle.h"
#include "runtime/heap_vector.h"
#include "runtime/typed_buffer.h"

namespace scryva {

class PdfDocument;
class PdfObject;

// The decoded bytes of an object stream and the list of {object number, offset} pairs at
// their start. The document caches it by stream number, and memory purging may drop it like
// any cached value: a stream of n objects is then decoded once for all of them instead of
// once for each (which made reading every object of a large stream take time quadratic in
// its size).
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
  // object stream), its object a stream with an integer N. Decoded data longer than
  // kMaxDecodedBytes is runtime code 1.
  static CountedHandle<ObjectStream> Load(PdfDocument& document, int32_t number);

  // A new object holding the value stored for `number` (the null object when no pair
  // names it). Runtime code 2 when the pair list is malformed before a pair naming it, when
  // First is missing or not an integer, when the value would start before the end of its
  // pair, when the value is malformed or is itself a stream.
  CountedHandle<LoadedObject> ReadObject(EngineContext& ctx, int32_t number) const;

  int32_t Number() const { return number_; }
  size_t PairCount() const { return pairs_.Size(); }
  size_t MemorySize() const {
    return sizeof(*this) + data_.CapacityBytes() + pairs_.Capacity() * sizeof(Pair);
  }

  // A limit on what one object stream may decode to (object streams hold no stream data;
  // real ones stay far below this), so that a small compressed stream cannot demand
  // unbounded memory.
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

  void ReadData(const PdfObject& dictionary);
  void ReadPairs(int32_t stated_count);

  int32_t number_;
  ByteBuffer data_;
  size_t length_ = 0;
  // Sorted by number, then by order.
  HeapVector<Pair> pairs_;
  // A pair could not be read: lookups of numbers not found before it fail.
  bool pairs_malformed_ = false;
  bool has_first_ = false;
  int32_t first_ = 0;
};

}  // namespace scryva
