#include "colour/document_color_context.h"

#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/engine_error.h"
#include "runtime/error_record.h"

namespace scryva {

ColorSpaceCaches::~ColorSpaceCaches() {
  auto forget = [](const auto&, IccProfileColorSpace& space) { space.AttachCacheEntry(nullptr); };
  cie.ForEach(forget);
  icc.ForEach(forget);
}

ColorSpaceCaches& ColorSpaceCachesOf(EngineContext& ctx, DocumentColorContext& colors) {
  if (!colors.caches) colors.caches = MakeAccounted<ColorSpaceCaches>(ctx, ctx);
  return *colors.caches;
}

RefKey ColorObjectIdentity(const PdfObject& dictionary) {
  if (dictionary.Type() != kValueDictionary) ThrowRuntimeError(dictionary.Context(), kMalformed);
  const PdfContainer& container = *dictionary.Value().payload.container;
  return RefKey{container.parse_position, static_cast<int32_t>(container.tag)};
}

}  // namespace scryva
