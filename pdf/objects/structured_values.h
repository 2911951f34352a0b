#pragma once
// Small PDF structures read as engine values: matrices, rectangles, number arrays.

#include <cstddef>
#include <cstdint>

#include "pdf/objects/optional_object.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"
#include "runtime/small_int_array.h"

namespace scryva {

// Elements 0 to 5 of the array, resolved, as the numbers a b c d tx ty; more elements are
// ignored. Runtime code 2 for fewer than 6 elements, or an element that is not a number.
FixedMatrix ReadMatrix(const PdfObject& array);
// ReadMatrix of the array when there is one, else the identity.
FixedMatrix ReadMatrixOrIdentity(const OptionalObject& array);
// The first four elements as two corners, normalised so that x0 <= x1 and y0 <= y1. Runtime
// code 2 for fewer than 4 elements, or an element that is not a number.
FixedRect ReadRect(const PdfObject& array);

// Every element of the array, resolved, as a 16.16 number; runtime code 2 when one is not a
// number.
template <size_t kInline>
void ReadFixedArray(SmallIntArray<kInline>& out, const PdfObject& array) {
  const size_t count = array.Count();
  out.Resize(count);
  for (size_t i = 0; i < count; ++i) out[i] = array.FixedAt(static_cast<int64_t>(i));
}

}  // namespace scryva
