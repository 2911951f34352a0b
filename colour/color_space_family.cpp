#include "colour/color_space_family.h"

#include <array>

#include "pdf/objects/stream_data.h"

namespace scryva {
namespace {

struct FamilyRow {
  std::string_view name;
  int32_t kind;
  bool abbreviation_only;
};

// Searched in this order.
constexpr FamilyRow kFamilies[] = {
    {"DeviceGray", kColorFamilyBasic, false},  {"DeviceRGB", kColorFamilyBasic, false},
    {"ICCBased", kColorFamilyBasic, false},    {"CalGray", kColorFamilyBasic, false},
    {"CalRGB", kColorFamilyBasic, false},      {"Lab", kColorFamilyBasic, false},
    {"DeviceCMYK", kColorFamilyBasic, false},  {"Pattern", kColorFamilyPattern, false},
    {"Indexed", kColorFamilyIndexed, false},   {"Separation", kColorFamilySpecial, false},
    {"DeviceN", kColorFamilySpecial, false},   {"CalCMYK", kColorFamilyBasic, false},
    {"G", kColorFamilyBasic, true},            {"RGB", kColorFamilyBasic, true},
    {"CMYK", kColorFamilyBasic, true},         {"I", kColorFamilyIndexed, true},
};

constexpr auto kInitialColor = [] {
  std::array<Fixed, kMaxColorComponents> values{};
  for (Fixed& value : values) value = kFixedOne;
  return values;
}();

}  // namespace

int32_t LookupColorSpaceFamily(std::string_view name, bool abbreviations) {
  for (const FamilyRow& row : kFamilies) {
    if (row.abbreviation_only && !abbreviations) continue;
    if (row.name == name) return row.kind;
  }
  return kColorFamilyNamed;
}

std::span<const Fixed> SharedInitialColor() { return kInitialColor; }

std::span<const Fixed> ZeroInitialColor() {
  static constexpr std::array<Fixed, kMaxColorComponents> kZeros{};
  return kZeros;
}

std::span<const Fixed> CmykInitialColor() {
  static constexpr std::array<Fixed, 4> kBlack{0, 0, 0, kFixedOne};
  return kBlack;
}

}  // namespace scryva
