#pragma once
// The entry points through which images, shadings and transparency groups build colour
// spaces from PDF values.

#include <cstdint>
#include <optional>
#include <string_view>

#include "colour/icc/builtin_profiles.h"
#include "pdf/objects/optional_object.h"
#include "pdf/objects/pdf_object.h"
#include "raster/color_space.h"

namespace scryva {

// A shading's or a group's ColorSpace value (a name or an array) as a colour-space object;
// empty for a space without one (a plain Pattern). Runtime code 2 for any other type.
CountedHandle<ColorSpace> ColorSpaceFromValue(const PdfObject& value,
                                              const OptionalObject& resources,
                                              DocumentColorContext& colors);

// What an image needs of its colour space.
struct ImageColorInfo {
  ColorSpaceRef space;
  int32_t component_count = 0;
  // The written family is Indexed ("I" too for inline images); a resource name that resolves
  // to an Indexed space leaves it clear.
  bool indexed = false;
};

// An image's "ColorSpace" value (none when the entry is missing) with its BitsPerComponent.
// A missing entry takes the space the image data supplies (`decoded`, for JPX), and is
// runtime code 2 without one. The family must be basic or Indexed and the bits 1, 2, 4, 8 or
// 16, else runtime code 2.
ImageColorInfo ResolveImageColorSpace(EngineContext& ctx, const std::optional<PdfObject>& value,
                                      int32_t bits_per_component, const OptionalObject& resources,
                                      DocumentColorContext& colors, bool inline_image,
                                      const ColorSpaceRef* decoded);

// "Indexed", or "I" where abbreviations are allowed.
bool IsIndexedName(std::string_view name, bool abbreviations);

}  // namespace scryva
