#include "pdf/objects/color_space_array_view.h"

namespace scryva {

ColorSpaceArrayView::ColorSpaceArrayView(const PdfObject& array) : array_(array.AsArray()) {}

ColorSpaceArrayView ColorSpaceArrayView::FromOperand(const Operand& operand,
                                                     ObjectResolver* document) {
  // No loaded object owns an operand: the scan's arena does, for as long as the view is
  // used.
  return ColorSpaceArrayView(PdfObject(*operand.ctx, operand.value, {}, document));
}

std::string_view ColorSpaceArrayView::NameAt(int64_t i) const {
  return array_.NameAt(i).NameText();
}

std::string_view ColorSpaceArrayView::StringAt(int64_t i) const {
  return array_.StringAt(i).StringBytes();
}

ColorSpaceArrayView ColorSpaceArrayView::ArrayAt(int64_t i) const {
  return ColorSpaceArrayView(array_.At(i));
}

}  // namespace scryva
