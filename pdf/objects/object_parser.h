#pragma once
// Parsing one object body into a loaded object.

#include <cstddef>
#include <cstdint>

#include "pdf/objects/loaded_object.h"
#include "runtime/counted_handle.h"

namespace scryva {

class InputStream;

// Parses one value of object syntax at the stream's position onto the object's parse stack
// (whose top is then the object's value), decrypting strings with the object's decryptor.
// A body that is an indirect reference ("8 0 R") is read as that reference.
// The stream stands after the value (and after "stream" and its end of line when a stream
// dictionary was read). Runtime code 2 for malformed syntax or data that ends inside the
// value, code 4 for nesting too deep, code 0 when memory runs out. `base_position` is added
// to the stream positions recorded in containers; `caller_word` tags them.
void ParseObjectBody(LoadedObject& object, InputStream& stream, int64_t base_position = 0,
                     uint32_t caller_word = 0);

// A new object parsed from the bytes of one value (tests, tools, built-in data).
CountedHandle<LoadedObject> ParseObjectFromBytes(EngineContext& ctx, const uint8_t* data,
                                                 size_t length);

}  // namespace scryva
