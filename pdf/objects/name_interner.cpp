#include "pdf/objects/name_interner.h"

#include <cstdint>
#include <cstring>

namespace scryva {

const PdfName*& NameInterner::SlotFor(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (const char c : text) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  return slots_[(hash ^ (hash >> 16)) % kSlots];
}

bool NameInterner::Holds(const PdfName* name, std::string_view text) {
  return name != nullptr && static_cast<size_t>(name->length) == text.size() &&
         (text.empty() || std::memcmp(name->Bytes(), text.data(), text.size()) == 0);
}

}  // namespace scryva
