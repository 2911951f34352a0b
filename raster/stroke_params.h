#pragma once
// The stroke parameters of a graphics state.

#include <cstdint>

#include "runtime/fixed.h"
#include "runtime/small_int_array.h"

namespace scryva {

class EngineContext;

enum LineJoin : int32_t { kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2 };
enum LineCap : int32_t { kCapButt = 0, kCapRound = 1, kCapSquare = 2 };

// Copies duplicate the dash array.
struct StrokeParams {
  explicit StrokeParams(EngineContext& ctx) : dash_lengths(ctx) {}

  Fixed line_width = kFixedOne;
  Fixed miter_limit = 10 * kFixedOne;
  int32_t line_join = kJoinMiter;
  int32_t line_cap = kCapButt;
  int32_t dash_count = 0;
  Fixed dash_phase = 0;
  // dash_count 16.16 lengths; up to eight are kept inline.
  SmallIntArray<8> dash_lengths;
};

}  // namespace scryva
