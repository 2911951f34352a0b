#include "content/resources/blend_intent_names.h"

namespace scryva {
namespace {

constexpr std::string_view kBlendModeNames[] = {
    "Normal",    "Multiply",  "Screen",     "Overlay",   "Darken",     "Lighten",
    "ColorDodge", "ColorBurn", "HardLight", "SoftLight", "Difference", "Exclusion",
};

}  // namespace

bool BlendModeFromName(std::string_view name, int32_t& mode) {
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kBlendModeNames)); ++i) {
    if (kBlendModeNames[i] == name) {
      mode = i;
      return true;
    }
  }
  mode = kBlendNormal;
  return false;
}

int32_t RenderingIntentFromName(std::string_view name) {
  if (name == "Perceptual") return kIntentPerceptualNumber;
  if (name == "Saturation") return kIntentSaturationNumber;
  if (name == "AbsoluteColorimetric") return kIntentAbsoluteColorimetricNumber;
  return kIntentRelativeColorimetricNumber;
}

}  // namespace scryva
