#include "content/shading/shading_params.h"

#include "pdf/objects/pdf_object.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

// The entry as an array of at least `count` elements, or null when absent; code 2 otherwise.
PdfObject OptionalArray(const PdfObject& dict, std::string_view key, size_t count) {
  PdfObject entry = dict.Get(key);
  if (entry.IsNull()) return entry;
  if (entry.Type() != kValueArray || entry.Count() < count) {
    ThrowRuntimeError(dict.Context(), kMalformed);
  }
  return entry;
}

// A number read at full precision: coordinates of a gradient keep their fractions.
double NumberAt(const PdfObject& array, size_t i) {
  const PdfObject value = array.At(static_cast<int64_t>(i));
  if (value.Type() == kValueInteger) return array.IntAt(static_cast<int64_t>(i));
  return static_cast<double>(array.FixedAt(static_cast<int64_t>(i))) / kFixedOne;
}

bool BoolAt(const PdfObject& array, size_t i) {
  const PdfObject value = array.At(static_cast<int64_t>(i));
  if (value.Type() != kValueBoolean) ThrowRuntimeError(array.Context(), kMalformed);
  return value.Value().payload.integer != 0;
}

}  // namespace

FunctionShadingParams ReadFunctionShadingDict(const PdfObject& shading) {
  FunctionShadingParams params;
  const PdfObject domain = OptionalArray(shading, "Domain", 4);
  if (!domain.IsNull()) {
    for (int i = 0; i < 4; ++i) params.domain[i] = domain.FixedAt(i);
  }
  const PdfObject matrix = OptionalArray(shading, "Matrix", 6);
  if (!matrix.IsNull()) {
    params.matrix = FixedMatrix{matrix.FixedAt(0), matrix.FixedAt(1), matrix.FixedAt(2),
                                matrix.FixedAt(3), matrix.FixedAt(4), matrix.FixedAt(5)};
  }
  return params;
}

GradientShadingParams ReadGradientShadingDict(const PdfObject& shading, int coord_count) {
  GradientShadingParams params;
  const PdfObject coords = shading.Get("Coords");
  if (coords.Type() != kValueArray || coords.Count() < static_cast<size_t>(coord_count)) {
    ThrowRuntimeError(shading.Context(), kMalformed);
  }
  for (int i = 0; i < coord_count; ++i) params.coords[i] = NumberAt(coords, static_cast<size_t>(i));
  const PdfObject domain = OptionalArray(shading, "Domain", 2);
  if (!domain.IsNull()) {
    params.t0 = domain.FixedAt(0);
    params.t1 = domain.FixedAt(1);
  }
  const PdfObject extend = OptionalArray(shading, "Extend", 2);
  if (!extend.IsNull()) {
    params.extend0 = BoolAt(extend, 0);
    params.extend1 = BoolAt(extend, 1);
  }
  return params;
}

}  // namespace scryva
