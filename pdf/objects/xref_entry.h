#pragma once
// What a cross-reference lookup answers for one object number.

#include <cstdint>

namespace scryva {

enum class XRefEntryKind : uint32_t {
  kNotFound = 0,    // no subsection of any section holds the number
  kFree = 1,        // listed as free: the object is null
  kInUse = 2,       // stored at a file offset
  kCompressed = 3,  // stored inside an object stream
  // Kept in a section's entry blocks only: a table line without the shape of an entry.
  // Looking the number up is runtime code 2; the lines around it read as usual.
  kUnreadable = 4,
};

struct XRefEntry {
  XRefEntryKind kind = XRefEntryKind::kNotFound;
  // Kinds 1 and 2: the generation the entry states; 0 otherwise.
  int32_t generation = 0;
  // Kind 2: the absolute file offset of the object's header (the stated offset plus the
  // offset of the "%PDF" header).
  uint64_t offset = 0;
  // Kind 3: the number of the object stream and the index the entry states within it.
  int32_t stream_number = 0;
  uint32_t index = 0;
};

}  // namespace scryva
