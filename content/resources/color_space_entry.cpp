#include "content/resources/color_space_entry.h"

#include "colour/spaces/color_space_factory.h"
#include "runtime/engine_error.h"

namespace scryva {

CountedHandle<ColorSpace> ColorSpaceFromValue(const PdfObject& value,
                                              const OptionalObject& resources,
                                              DocumentColorContext& colors) {
  const ColorSpaceRequest request{value.Context(), resources, colors};
  return CreateColorSpaceFromObject(request, value, /*abbreviations=*/true,
                                    /*special_families=*/true, /*excluded_kinds=*/0,
                                    /*sixteen_bit=*/false)
      .space;
}

bool IsIndexedName(std::string_view name, bool abbreviations) {
  return name == "Indexed" || (abbreviations && name == "I");
}

ImageColorInfo ResolveImageColorSpace(EngineContext& ctx, const std::optional<PdfObject>& value,
                                      int32_t bits_per_component, const OptionalObject& resources,
                                      DocumentColorContext& colors, bool inline_image,
                                      const ColorSpaceRef* decoded) {
  ImageColorInfo info;
  const ColorSpaceRequest request{ctx, resources, colors};
  const bool sixteen_bit = bits_per_component == 16;
  if (value && (value->Type() == kValueName || value->Type() == kValueArray)) {
    info.space = CreateColorSpaceFromObject(request, *value, /*abbreviations=*/true,
                                            /*special_families=*/true, /*excluded_kinds=*/0,
                                            sixteen_bit);
    const PdfObject family = value->Type() == kValueName ? *value : value->At(0);
    info.indexed =
        family.Type() == kValueName && IsIndexedName(family.NameText(), inline_image);
  } else if (decoded != nullptr) {
    info.space = *decoded;
  } else {
    ThrowRuntimeError(ctx, kMalformed);
  }
  if ((info.space.family & (kColorFamilyBasic | kColorFamilyIndexed)) == 0) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  info.component_count = info.space.component_count;
  switch (bits_per_component) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
      break;
    default:
      ThrowRuntimeError(ctx, kMalformed);
  }
  return info;
}

}  // namespace scryva
