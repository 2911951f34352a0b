#include "pdf/objects/structured_values.h"

#include <algorithm>

#include "runtime/engine_error.h"

namespace scryva {

FixedMatrix ReadMatrix(const PdfObject& array) {
  if (array.Count() < 6) ThrowRuntimeError(array.Context(), kMalformed);
  return FixedMatrix{array.FixedAt(0), array.FixedAt(1), array.FixedAt(2),
                     array.FixedAt(3), array.FixedAt(4), array.FixedAt(5)};
}

FixedMatrix ReadMatrixOrIdentity(const OptionalObject& array) {
  return array ? ReadMatrix(array.Get()) : kIdentityMatrix;
}

FixedRect ReadRect(const PdfObject& array) {
  if (array.Count() < 4) ThrowRuntimeError(array.Context(), kMalformed);
  const Fixed a = array.FixedAt(0);
  const Fixed b = array.FixedAt(1);
  const Fixed c = array.FixedAt(2);
  const Fixed d = array.FixedAt(3);
  return FixedRect{std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d)};
}

}  // namespace scryva
