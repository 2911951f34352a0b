#include "raster/color_space.h"

#include <cstring>

#include "runtime/engine_error.h"

namespace scryva {

ColorSpace::ColorSpace(EngineContext& ctx) : ctx_(ctx), range_(ctx) {}

void ColorSpace::SetRange(std::span<const Fixed> values) {
  if (component_count_ < 0 || values.size() != 2 * static_cast<size_t>(component_count_)) {
    ThrowRuntimeError(ctx_, kMalformed);
  }
  range_.Resize(values.size());
  if (!values.empty()) std::memcpy(range_.Data(), values.data(), values.size_bytes());
}

size_t ColorSpace::MemorySize() const { return sizeof(*this) + range_.Size() * sizeof(Fixed); }

ColorSpace* ColorSpace::AttachCacheEntry(CacheEntry* /*entry*/) { return this; }

}  // namespace scryva
