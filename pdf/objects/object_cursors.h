#pragma once
// Walking the elements of an array and the entries of a dictionary in order.

#include <cstddef>
#include <string_view>

#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_object.h"

namespace scryva {

// A position among an array's elements; the cursor keeps the array's block alive.
class ArrayCursor {
 public:
  // Runtime code 2 unless `array` is an array.
  explicit ArrayCursor(const PdfObject& array);

  bool AtEnd() const { return position_ == end_; }
  // The element at the cursor (not at the end): resolved, or as stored.
  PdfObject Get() const { return ResolveReference(Wrap()); }
  PdfObject GetUnresolved() const { return Wrap(); }
  // As stored, sharing the array's block.
  PdfObject Wrap() const { return container_.WrapValue(position_); }
  // Steps to the next element; the cursor must not be at the end.
  ArrayCursor& operator++() {
    ++position_;
    return *this;
  }

 private:
  PdfObject container_;
  const PdfValue* position_ = nullptr;
  const PdfValue* end_ = nullptr;
};

// A dictionary entry: the key's text (valid while the dictionary's cursor or another handle
// on it lives) and the value, resolved.
struct DictEntry {
  std::string_view key;
  PdfObject value;
};

// A position among a dictionary's entries, stepping over key and value together.
class DictCursor {
 public:
  // Runtime code 2 unless `dictionary` is a dictionary.
  explicit DictCursor(const PdfObject& dictionary);

  bool AtEnd() const { return index_ >= count_; }
  // The value n positions after the cursor (keys and values counted alike), as stored;
  // runtime code 2 past the end.
  PdfObject ValueAt(size_t n) const;
  // The entry at the cursor: runtime code 2 when the key is not a name or has no value.
  DictEntry GetEntry() const;
  // The entry i entries after the cursor.
  DictEntry EntryAt(size_t i) const;
  // Steps to the next entry; the cursor must not be at the end.
  DictCursor& operator++();

 private:
  PdfObject container_;
  const PdfValue* position_ = nullptr;
  size_t index_ = 0;  // of the key at the cursor, counting values
  size_t count_ = 0;
};

}  // namespace scryva
