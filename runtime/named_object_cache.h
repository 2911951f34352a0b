#pragma once
// The context's caches of objects looked up by name: named CMaps and fonts.

#include <string_view>

#include "runtime/cache_map.h"
#include "runtime/counted_handle.h"

namespace scryva {

// Keyed by the name's bytes; the values are of any class derived from CountedObject (its
// destructor is virtual), which their users downcast to what they stored.
class NamedObjectCache final : public CacheMap<std::string_view, CountedObject> {
 public:
  using CacheMap::CacheMap;
};

}  // namespace scryva
