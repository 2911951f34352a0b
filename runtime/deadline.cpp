#include "runtime/deadline.h"

#include <limits>

#include "runtime/engine_context.h"

namespace scryva {
namespace {

// a + b, held at the ends of the range instead of overflowing.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// frequency x ms / 1,000, split so that no product overflows for any 64-bit frequency:
// (q x 1000 + r) x ms / 1000 = q x ms + r x ms / 1000, both terms of the sign of ms.
int64_t TicksForMilliseconds(uint64_t frequency, int32_t ms) {
  const auto whole = static_cast<int64_t>(frequency / 1000);
  const auto rest = static_cast<int64_t>(frequency % 1000);
  int64_t product;
  if (__builtin_mul_overflow(whole, static_cast<int64_t>(ms), &product)) {
    return ms > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return SaturatingAdd(product, rest * ms / 1000);
}

}  // namespace

Deadline::Deadline(EngineContext& ctx, int32_t ms) : ctx_(&ctx), value_(0) { Restart(ms); }

int64_t Deadline::Now() const { return static_cast<int64_t>(ctx_->Clock().Now()); }

int64_t Deadline::Restart(int32_t ms) {
  value_ = SaturatingAdd(Now(), TicksForMilliseconds(ctx_->Clock().Frequency(), ms));
  return value_;
}

void Deadline::SetTicks(int64_t ticks) { value_ = SaturatingAdd(Now(), ticks); }

bool Deadline::HasPassed() const { return Now() > value_; }

}  // namespace scryva
