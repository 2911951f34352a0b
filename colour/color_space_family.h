#pragma once
// Colour-space family names and what every resolved colour space starts with.

#include <cstdint>
#include <span>
#include <string_view>

#include "raster/color_space.h"
#include "runtime/fixed.h"

namespace scryva {

// The family kind of a colour-space name (kColorFamilyBasic, ...Pattern, ...Indexed,
// ...Special for Separation and DeviceN), or kColorFamilyNamed when the name is no family
// (a resource name). The inline-image abbreviations "G", "RGB", "CMYK" and "I" count only
// when `abbreviations` is set.
int32_t LookupColorSpaceFamily(std::string_view name, bool abbreviations);

// The colour a space takes when it is selected and no operands follow. Read-only, shared by
// every ColorSpaceRef, for as many components as any space has:
// 1.0 in every component: Separation and DeviceN (full colorant);
std::span<const Fixed> SharedInitialColor();
// 0 in every component: device gray and RGB, the CIE-based and ICC-based spaces (black) and
// Indexed (the first entry);
std::span<const Fixed> ZeroInitialColor();
// 0 0 0 1: DeviceCMYK (black).
std::span<const Fixed> CmykInitialColor();

}  // namespace scryva
