#pragma once
// XYZ tags: the media white point and the colorants of matrix/TRC profiles.

#include <cstdint>

#include "runtime/counted_handle.h"
#include "runtime/fixed.h"

namespace scryva {

class IccReader;

struct IccXyz final : public CountedObject {
  IccXyz(Fixed x_, Fixed y_, Fixed z_) : x(x_), y(y_), z(z_) {}
  size_t MemorySize() const { return sizeof(*this); }

  Fixed x;
  Fixed y;
  Fixed z;
};

using IccXyzHandle = CountedHandle<IccXyz>;

// Reads an XYZ element at the reader's position; `tag_size` is the size the tag table
// declares, which must be exactly 20 (runtime code 2). Values written in percent (X above
// 10.0) are brought back to a white of Y = 1.0.
IccXyzHandle ReadXyzTag(IccReader& reader, uint32_t tag_size);

}  // namespace scryva
