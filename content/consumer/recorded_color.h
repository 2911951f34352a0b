#pragma once
// A colour as the graphics state keeps it: where its components lie in the display list.

#include <cstdint>
#include <optional>

#include "content/consumer/lazy_color_space.h"
#include "runtime/fixed.h"

namespace scryva {

class EngineContext;

// Set by the colour operators; the components stay in the list's word stream.
struct RecordedColor {
  // Set once a colour operator gave components (or a colour-space change reset the colour).
  bool components_present = true;
  // The initial graphics state's colour: black in any space, all components zero.
  bool initial = true;
  // The numeric operands of the last colour operator; 0 after a colour-space change.
  uint32_t count = 0;
  ListWordPosition components;
  std::optional<ListNamePosition> pattern_name;
};

// A colour ready to paint with: its components (16.16, as many as the space takes) and the
// pattern name of a Pattern space (NUL-terminated), both valid until the caller's arena
// checkpoint is rolled back.
struct FetchedColor {
  const Fixed* components = nullptr;
  const char* pattern_name = nullptr;
};

// The components of `color` in `space`: runtime code 2 when a Pattern space has no pattern
// name or another space has one, and when fewer operands were given than the space takes.
// More operands than it takes: the last ones count. A colour without operands takes zeros in
// the initial state, else the space's initial colour.
FetchedColor FetchColorOperands(EngineContext& ctx, const RecordedColor& color,
                                const ColorSpaceRef& space);

}  // namespace scryva
