#include "content/consumer/recorded_color.h"

#include <cstring>

#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"

namespace scryva {

FetchedColor FetchColorOperands(EngineContext& ctx, const RecordedColor& color,
                                const ColorSpaceRef& space) {
  const bool pattern_space = (space.family & kColorFamilyPattern) != 0;
  if (pattern_space != color.pattern_name.has_value()) ThrowRuntimeError(ctx, kMalformed);
  Arena& arena = ctx.CurrentTask().TransientArena();
  FetchedColor fetched;
  const auto n = static_cast<uint32_t>(space.component_count < 0 ? 0 : space.component_count);
  const uint32_t k = color.count;
  if (k > 0 && k < n) {
    // Too few components: those given come first and the rest are 0, as other readers
    // draw them, rather than ending the page where the colour is used.
    auto* copy = static_cast<Fixed*>(arena.Allocate(n * sizeof(Fixed)));
    std::memset(copy, 0, n * sizeof(Fixed));
    ListWordPosition at = color.components;
    for (uint32_t i = 0; i < k; ++i, ++at) copy[i] = static_cast<Fixed>(*at);
    fetched.components = copy;
  } else if (k > 0) {
    ListWordPosition first = color.components;
    // Extra operands come first: the last n are the components.
    first.Advance(static_cast<std::ptrdiff_t>(k - n));
    if (n != 0 && first.BlockOf()->End() - first.Element() >= static_cast<std::ptrdiff_t>(n)) {
      fetched.components = reinterpret_cast<const Fixed*>(first.Element());
    } else if (n != 0) {
      auto* copy = static_cast<Fixed*>(arena.Allocate(n * sizeof(Fixed)));
      for (uint32_t i = 0; i < n; ++i, ++first) copy[i] = static_cast<Fixed>(*first);
      fetched.components = copy;
    }
  } else if (n > 0) {
    auto* copy = static_cast<Fixed*>(arena.Allocate(n * sizeof(Fixed)));
    if (color.initial || space.initial_color == nullptr) {
      std::memset(copy, 0, n * sizeof(Fixed));
    } else {
      std::memcpy(copy, space.initial_color, n * sizeof(Fixed));
    }
    fetched.components = copy;
  }
  if (color.pattern_name) {
    ListNamePosition at = *color.pattern_name;
    const uint8_t length = *at++;
    auto* name = static_cast<char*>(arena.Allocate(length + 1u));
    for (uint8_t i = 0; i < length; ++i) name[i] = static_cast<char>(*at++);
    name[length] = '\0';
    fetched.pattern_name = name;
  }
  return fetched;
}

}  // namespace scryva
