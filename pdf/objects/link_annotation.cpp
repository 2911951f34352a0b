#include "pdf/objects/link_annotation.h"

#include "pdf/objects/optional_object.h"

namespace scryva {

bool IsLinkAnnotation(const PdfObject& annotation) {
  const OptionalObject subtype = annotation.GetOptionalName("Subtype");
  if (subtype) return subtype->NameText() == "Link";
  return static_cast<bool>(annotation.GetOptionalName("S"));
}

}  // namespace scryva
