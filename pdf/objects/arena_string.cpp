#include "pdf/objects/arena_string.h"

#include <cstring>

#include "runtime/arena.h"
#include "runtime/engine_error.h"

namespace scryva {

const char* CopyCStringToArena(Arena& arena, std::string_view text) {
  // A text this long is no name; the check keeps the rounding below from wrapping.
  if (text.size() > SIZE_MAX / 2) ThrowRuntimeError(arena.Context(), kOutOfRange);
  const size_t size = (text.size() + 1 + 7) & ~size_t{7};
  char* copy = static_cast<char*>(arena.Allocate(size));
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

}  // namespace scryva
