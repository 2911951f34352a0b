#pragma once
// The names of blend modes and rendering intents.

#include <cstdint>
#include <string_view>

namespace scryva {

// Blend modes: 0 Normal (no blend stage), 1 Multiply, 2 Screen, 3 Overlay, 4 Darken,
// 5 Lighten, 6 ColorDodge, 7 ColorBurn, 8 HardLight, 9 SoftLight, 10 Difference,
// 11 Exclusion.
enum BlendMode : int32_t {
  kBlendNormal = 0,
  kBlendMultiply = 1,
  kBlendScreen = 2,
  kBlendOverlay = 3,
  kBlendDarken = 4,
  kBlendLighten = 5,
  kBlendColorDodge = 6,
  kBlendColorBurn = 7,
  kBlendHardLight = 8,
  kBlendSoftLight = 9,
  kBlendDifference = 10,
  kBlendExclusion = 11,
};

// Rendering intents, numbered as ICC profiles number them.
enum RenderingIntent : int32_t {
  kIntentPerceptualNumber = 0,
  kIntentRelativeColorimetricNumber = 1,
  kIntentSaturationNumber = 2,
  kIntentAbsoluteColorimetricNumber = 3,
};

// The mode a blend-mode name stands for; false (and Normal) for a name that is none, so
// that a caller reading an array of names can try the next one.
bool BlendModeFromName(std::string_view name, int32_t& mode);
// "Perceptual" 0, "Saturation" 2, "AbsoluteColorimetric" 3; any other name, the relative
// colorimetric intent among them, 1.
int32_t RenderingIntentFromName(std::string_view name);

}  // namespace scryva
