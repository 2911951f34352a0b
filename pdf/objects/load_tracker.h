#pragma once
// The loads in progress on each task, so that a load which needs itself fails instead of
// recursing until the stack runs out.

#include <cstdint>

#include "runtime/heap_vector.h"

namespace scryva {

class EngineContext;
class Task;

// What is being loaded: an object, an object stream's index, a cross-reference section, or
// a block of a section's entries.
enum class LoadKind : uint32_t { kObject, kObjectStream, kSection, kEntryBlock };

// Loading one thing may load others (a stream's Length, an object stream and its Length, a
// section's entries through its own stream), and a damaged file can make that chain come
// back to where it started: an object stream whose Length lies inside itself, an object
// stream listed as stored in itself, a cross-reference stream whose W is a reference into
// the same section. Every load marks itself here for its duration; a second mark of the
// same thing on the same task is runtime code 2.
//
// Marks are per task: another task that loads the same object meanwhile (while this one
// waits for the file) is not recursion, and the caches keep exactly one of the two results.
class LoadTracker {
 public:
  explicit LoadTracker(EngineContext& ctx) : marks_(ctx) {}

  // Holds one mark for as long as it lives.
  class Mark {
   public:
    Mark(LoadTracker& tracker, LoadKind kind, uint64_t key, uint64_t detail = 0);
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;
    ~Mark();

   private:
    LoadTracker& tracker_;
    const Task* task_;
    LoadKind kind_;
    uint64_t key_;
    uint64_t detail_;
  };

  size_t ActiveCount() const { return marks_.Size(); }

 private:
  struct Entry {
    const Task* task;
    LoadKind kind;
    uint64_t key;
    uint64_t detail;
  };

  EngineContext& Context() const { return marks_.Context(); }

  // Chains of loads are short (a handful even in odd files), so a plain list does.
  HeapVector<Entry> marks_;
};

}  // namespace scryva
