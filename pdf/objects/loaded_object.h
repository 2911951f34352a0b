#pragma once
// One parsed indirect object: its value and everything the value points to.

#include <cstddef>
#include <cstdint>

#include "pdf/objects/pdf_value.h"
#include "runtime/arena.h"
#include "runtime/chunked_sequence.h"
#include "runtime/counted_handle.h"

namespace scryva {

class ObjectDecryptor;

// Owns the arena that holds an object's names, strings, containers and cells, and the
// parse stack whose top value is the object's value. Counted: the object cache holds one
// reference, every PdfObject into it another, so values stay valid while any handle lives
// even after the cache has let the object go. Once parsed an object never changes, so any
// number of tasks may read it.
class LoadedObject final : public CountedObject {
 public:
  // A fresh arena and a parse stack holding one null value, so that an object whose body
  // yields nothing is null. Runtime code 0 when memory is short.
  explicit LoadedObject(EngineContext& ctx);

  // The object's value: the top of the parse stack.
  const PdfValue& Value() const { return stack_.Back(); }
  Arena& ValueArena() { return arena_; }
  ChunkedSequence<PdfValue>& ParseStack() { return stack_; }

  // Decrypts the object's strings while it is parsed; null when there is none. The
  // decryptor must outlive the object (it normally lives on the object's own arena).
  const ObjectDecryptor* Decryptor() const { return decryptor_; }
  void SetDecryptor(const ObjectDecryptor* decryptor) { decryptor_ = decryptor; }
  // The generation read from the object's header (0 when read without one).
  int32_t Generation() const { return generation_; }
  void SetGeneration(int32_t generation) { generation_ = generation; }

  // Heap bytes held, for the object cache's accounting.
  size_t MemorySize() const { return sizeof(*this) + arena_.TotalBytes(); }

  static constexpr size_t kArenaBlockSize = 1024;
  static constexpr size_t kArenaLargeThreshold = 256;

 private:
  Arena arena_;
  ChunkedSequence<PdfValue> stack_;
  const ObjectDecryptor* decryptor_ = nullptr;
  int32_t generation_ = 0;
};

}  // namespace scryva
