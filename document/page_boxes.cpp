#include "document/page_boxes.h"

#include "pdf/objects/pdf_object.h"
#include "pdf/objects/structured_values.h"
#include "pdf/objects/value_checks.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

// The rotation as stored, in whole degrees. A real counts when it has no fraction: writers
// that store every number as a real write 90.0, which means 90.
int32_t RotationDegrees(EngineContext& ctx, const PdfObject& rotate) {
  switch (rotate.Type()) {
    case kValueNull:
      return 0;
    case kValueInteger:
      return PdfValueToInt(ctx, rotate.Value());
    case kValueReal: {
      const Fixed real = rotate.Value().payload.real;
      if ((real & 0xFFFF) != 0) ThrowRuntimeError(ctx, kMalformed);
      return real / kFixedOne;
    }
    default:
      ThrowRuntimeError(ctx, kMalformed);
  }
}

}  // namespace

void ReadPageBoxes(EngineContext& ctx, const PdfObject& page, FixedRect& box, int32_t& rotation) {
  FixedRect visible = kDefaultMediaBox;
  const PdfObject media_box = LookupInherited(page, "MediaBox");
  if (!media_box.IsNull()) visible = ReadRect(media_box.AsArray());
  const PdfObject crop_box = LookupInherited(page, "CropBox");
  if (!crop_box.IsNull()) visible = IntersectRect(visible, ReadRect(crop_box.AsArray()));

  const int32_t degrees = RotationDegrees(ctx, LookupInherited(page, "Rotate"));
  if (degrees % 90 != 0) ThrowRuntimeError(ctx, kMalformed);
  int32_t reduced = degrees % 360;
  if (reduced < 0) reduced += 360;

  box = visible;
  rotation = reduced;
}

}  // namespace scryva
