#pragma once
// Looking a key up in a name tree (the catalog's Dests tree of named destinations, ...).

#include <cstdint>
#include <string_view>

#include "pdf/objects/pdf_object.h"

namespace scryva {

// The value stored for the key [key, key_end) in the name tree below `node`, resolved, or the
// null object when the tree does not hold it. A node with Names is a leaf (even when it also
// has Kids): its pairs are scanned in order, the first equal key winning, so unsorted leaves
// still answer. Otherwise the first kid whose Limits hold the key (both bounds inclusive) is
// descended into and its answer is final. Keys order byte by byte as unsigned bytes, a prefix
// before its extensions, as writers sort them. Runtime code 2 for Names or Kids of the wrong
// type, a key that is not a string, a last key without a value when it is the key looked up,
// a kid that is not a dictionary or whose Limits are not two strings; runtime code 4 when the
// descent nears the end of the stack (a cyclic or absurdly deep tree).
PdfObject NameTreeLookup(const PdfObject& node, const uint8_t* key, const uint8_t* key_end);

inline PdfObject NameTreeLookup(const PdfObject& node, std::string_view key) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(key.data());
  return NameTreeLookup(node, bytes, bytes + key.size());
}

}  // namespace scryva
