#pragma once
// Parsing values from text in tests.

#include <string>
#include <string_view>
#include <vector>

#include "pdf/io/decoded_stream.h"
#include "pdf/objects/loaded_object.h"
#include "pdf/objects/object_parser.h"
#include "tests/pdf/io/split_provider.h"

namespace scryva::testing {

// One value parsed from `text`, read in blocks of `block` bytes (0: all at once).
inline CountedHandle<LoadedObject> ParseText(EngineContext& ctx, std::string_view text,
                                             size_t block = 0) {
  if (block == 0) {
    return ParseObjectFromBytes(ctx, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  CountedHandle<LoadedObject> object = MakeCounted<LoadedObject>(ctx, ctx);
  DecodedStream stream(MakeCounted<SplitProvider>(ctx, ctx, Bytes(text), std::vector<size_t>{block}));
  ParseObjectBody(*object, stream);
  return object;
}

}  // namespace scryva::testing
