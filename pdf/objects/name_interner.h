#pragma once
// Names that one object's parse has already placed on its arena, handed out again.

#include <cstddef>
#include <string_view>

#include "pdf/objects/pdf_value.h"

namespace scryva {

// A page's resources repeat a few keys (CA, ca, LW, Type, Subtype) in every one of
// thousands of small dictionaries, and each copy of a name would cost an arena cell of its
// own. While one object is parsed, the interner remembers the names recently placed on the
// object's arena, so that a repeated name points at the first copy; names are never changed
// once parsed, so sharing one is invisible to readers.
//
// Only names on the arena of the object being parsed may be remembered, and only while it
// is parsed: a content stream's arena rolls back between operators, so content scans take
// no interner. The table is direct-mapped by a hash of the bytes: a name that lands on a
// taken slot replaces the name there, so the table's fixed size bounds its memory and a
// run of unique names (the keys of one large dictionary) costs only their misses.
class NameInterner {
 public:
  // Longer names are never looked up: they are rarely repeated.
  static constexpr size_t kMaxLength = 32;
  static constexpr size_t kSlots = 32;

  // The slot of a name with these bytes (at most kMaxLength): it holds that name, another
  // name, or null. The caller stores the name it placed on the arena after a miss.
  const PdfName*& SlotFor(std::string_view text);
  // Whether the slot's name has exactly these bytes.
  static bool Holds(const PdfName* name, std::string_view text);

 private:
  const PdfName* slots_[kSlots] = {};
};

}  // namespace scryva
