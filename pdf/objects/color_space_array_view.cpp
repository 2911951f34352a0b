#include "pdf/objects/color_space_array_view.h"

namespace scryva {

ColorSpaceArrayView::ColorSpaceArrayView(const PdfObject& array) : array_(array.AsArray()) {}

ColorSpaceArrayView ColorSpaceArrayView::FromOperand(const Operand& operand,
                                                     ObjectResolver* document) {
  // No loaded object owns an operand: the scan's arena does, for as long as the view is
  // used.
  return ColorSpaceArrayView(PdfObject(*operand.ctx, operand.value, {}, document));
}

ColorSpaceArrayView ColorSpaceArrayView::ArrayAt(int64_t i) const {
  return ColorSpaceArrayView(array_.At(i));
}

}  // namespace scryva
