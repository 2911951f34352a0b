#pragma once
// What maps the character codes of shown strings to values: CMaps and the Unicode maps of
// fonts.

#include <cstddef>
#include <cstdint>

#include "runtime/counted_handle.h"

namespace scryva {

// One code's value, or the values of a destination of several units (list_begin up to
// list_end; empty for a single value).
struct CodeMappingResult {
  uint32_t value = 0;
  const uint32_t* list_begin = nullptr;
  const uint32_t* list_end = nullptr;

  bool IsList() const { return list_begin != list_end; }
};

// Shared through counted handles; read-only once built.
class CodeMapping : public CountedObject {
 public:
  // Consumes one code from the bytes at `cursor` (before `end`). `space`, when given, is
  // set when the code was the single byte 32.
  virtual CodeMappingResult Lookup(const uint8_t*& cursor, const uint8_t* end,
                                   bool* space) const = 0;
  virtual size_t MemorySize() const = 0;
  virtual bool IsVertical() const { return false; }
  // The values are UTF-16 code units (or CIDs of a CMap, which answers true as well).
  virtual bool IsUnicode() const = 0;
};

using CodeMappingHandle = CountedHandle<CodeMapping>;

}  // namespace scryva
