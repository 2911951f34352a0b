#pragma once
// The loaded objects of a document, by object number.

#include <cstdint>

#include "pdf/objects/loaded_object.h"
#include "runtime/cache_map.h"

namespace scryva {

// Keyed by the object number alone: the generation is stored in the object and compared by
// whoever resolves a reference. An entry may be evicted when the cache holds the only
// reference; values handed out stay valid through their own references.
using ObjectCache = CacheMap<int32_t, LoadedObject>;

}  // namespace scryva
