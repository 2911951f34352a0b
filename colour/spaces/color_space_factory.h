#pragma once
// Resolving a PDF colour space (a family name, a resource name or an array) into the
// ColorSpaceRef that the graphics state, images and shadings keep.

#include <cstdint>
#include <optional>
#include <string_view>

#include "colour/icc/builtin_profiles.h"
#include "pdf/objects/color_space_array_view.h"
#include "pdf/objects/optional_object.h"
#include "raster/color_space.h"

namespace scryva {

class TintTransformLoader;

// Bits of the resolution flags.
inline constexpr int32_t kResolveAbbreviations = 1;
inline constexpr int32_t kResolveSpecialFamilies = 2;
inline constexpr int32_t kResolveSixteenBit = 4;
inline constexpr int32_t kResolveAsDefault = 8;

// How deep ICCBased Alternates and resource names may nest before the space is refused: a
// self-naming Alternate would otherwise never end.
inline constexpr int32_t kMaxColorSpaceNesting = 8;

// What a family builder answers.
struct ColorSpaceResolution {
  CountedHandle<ColorSpace> space;
  const Fixed* initial_color = nullptr;
  int32_t component_count = 0;
};

// The arguments every resolution step shares.
struct ColorSpaceRequest {
  EngineContext& ctx;
  const OptionalObject& resources;
  DocumentColorContext& colors;
  // Levels of Alternates and resources already entered.
  int32_t depth = 0;
  // Makes the tint transforms of Separation and DeviceN spaces; without one the document's
  // registered loader (DocumentColorContext::tint_loader) does, and without either they
  // are runtime code 5.
  TintTransformLoader* tint_loader = nullptr;
  // Set when the colour-space objects were parsed from a content stream (an inline image's
  // dictionary): their parse positions are not unique in the document, so their CIE and ICC
  // spaces are built without the document's caches.
  bool from_content_stream = false;
};

// `name` is the family or resource name; `view` the array whose element 0 it is, when the
// space is an array. Families whose kind is in `excluded_kinds` are runtime code 2, as are
// unknown names, wrong operands and spaces nested too deep.
ColorSpaceRef CreateColorSpace(const ColorSpaceRequest& request, std::string_view name,
                               const std::optional<ColorSpaceArrayView>& view,
                               bool abbreviations, bool special_families,
                               int32_t excluded_kinds, bool sixteen_bit);

// A colour-space object as it stands in a dictionary or array: a name or an array.
ColorSpaceRef CreateColorSpaceFromObject(const ColorSpaceRequest& request, const PdfObject& object,
                                         bool abbreviations, bool special_families,
                                         int32_t excluded_kinds, bool sixteen_bit);

// One family name of a basic space (device, CIE-based, ICC-based, Separation, DeviceN),
// with the document's Default spaces applied; `flags` are the kResolve bits.
ColorSpaceResolution ResolveColorSpace(const ColorSpaceRequest& request, std::string_view name,
                                       const std::optional<ColorSpaceArrayView>& view,
                                       int32_t flags);

}  // namespace scryva
