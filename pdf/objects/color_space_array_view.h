#pragma once
// Reading an array's elements by index and type, for the colour-space factory.

#include <cstddef>
#include <cstdint>

#include "pdf/objects/operand_stack.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/fixed.h"

namespace scryva {

// An array behind typed reads by index: a colour space given as an array ([/ICCBased 5 0 R],
// [/Indexed /DeviceRGB 255 <...>]) is read the same way whether it came from a resource
// dictionary or stands as an operand in a content stream. Every element is read resolved;
// a wrong type and an index outside the array are runtime code 2. Views are cheap to copy.
class ColorSpaceArrayView {
 public:
  // Runtime code 2 unless `array` is an array.
  explicit ColorSpaceArrayView(const PdfObject& array);
  // A content stream's array operand, which lives as long as the scan's stack; references
  // in it resolve through `document`.
  static ColorSpaceArrayView FromOperand(const Operand& operand, ObjectResolver* document);

  size_t Count() const { return array_.Count(); }
  const PdfObject& Array() const { return array_; }
  // The type code of the element at i, resolved.
  uint32_t TypeAt(int64_t i) const { return array_.At(i).Type(); }
  // The name or string at i. An element reached through a reference may live only in the
  // object answered, so the object is answered, not its bytes: its NameText or StringBytes
  // stay valid while it lives.
  PdfObject NameAt(int64_t i) const { return array_.NameAt(i); }
  PdfObject StringAt(int64_t i) const { return array_.StringAt(i); }
  Fixed NumberAt(int64_t i) const { return array_.FixedAt(i); }
  PdfObject DictAt(int64_t i) const { return array_.DictionaryAt(i); }
  // A view of the array at i.
  ColorSpaceArrayView ArrayAt(int64_t i) const;
  // The name at index j of the array at i, and the element count of the array at i.
  PdfObject NameIn(int64_t i, int64_t j) const { return ArrayAt(i).NameAt(j); }
  size_t CountIn(int64_t i) const { return ArrayAt(i).Count(); }

 private:
  PdfObject array_;
};

// The same view over content-stream arrays.
using ArrayView = ColorSpaceArrayView;

}  // namespace scryva
