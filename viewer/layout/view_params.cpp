#include "viewer/layout/view_params.h"

#include <algorithm>
#include <utility>

namespace scryva {

namespace {

// The far end of a pair, as seen from the other end of the scroll range.
FractionPair Reversed(const FractionPair& pair) {
  return {FixedSubSaturated(kFixedOne, pair.end), FixedSubSaturated(kFixedOne, pair.start)};
}

std::optional<FractionPair> Reversed(const std::optional<FractionPair>& pair) {
  if (!pair) return std::nullopt;
  return Reversed(*pair);
}

// A window is one screen: 32,767 pixels bound every side, so that a size << 16 stays a 16.16
// value.
constexpr int32_t kLargestWindowSide = 0x7FFF;
constexpr Fixed kSmallestFactor = kFixedOne / 64;
constexpr Fixed kLargestFactor = 64 * kFixedOne;

int32_t Side(int32_t pixels) { return std::clamp(pixels, 0, kLargestWindowSide); }

int32_t BarMode(int32_t mode) {
  return mode >= kBarAlways && mode <= kBarNever ? mode : kBarAsNeeded;
}

}  // namespace

ViewParams MakeViewParams(int32_t window_width, int32_t window_height,
                          int32_t horizontal_bar_mode, int32_t horizontal_bar_height,
                          int32_t vertical_bar_mode, int32_t vertical_bar_width,
                          const ViewPosition& position) {
  ViewParams params;
  params.window_width = window_width;
  params.window_height = window_height;
  params.horizontal_bar_mode = horizontal_bar_mode;
  params.horizontal_bar_height = horizontal_bar_height;
  params.vertical_bar_mode = vertical_bar_mode;
  params.vertical_bar_width = vertical_bar_width;
  params.position = position;
  return params;
}

void RotateViewPositionFractions(ViewPosition& position, int32_t rotation) {
  std::optional<FractionPair>& h = position.horizontal_fractions;
  std::optional<FractionPair>& v = position.vertical_fractions;
  switch (rotation) {
    case 90: {
      const std::optional<FractionPair> old_h = h;
      h = v;
      v = Reversed(old_h);
      break;
    }
    case 180:
      h = Reversed(h);
      v = Reversed(v);
      break;
    case 270: {
      const std::optional<FractionPair> old_h = h;
      h = Reversed(v);
      v = old_h;
      break;
    }
    default:
      break;
  }
}

void NormalizeParamsForRotation(ViewParams& params) {
  if (params.layout_rotation == 90 || params.layout_rotation == 270) {
    std::swap(params.window_width, params.window_height);
    std::swap(params.horizontal_bar_mode, params.vertical_bar_mode);
    std::swap(params.horizontal_bar_height, params.vertical_bar_width);
    std::swap(params.x_factor, params.y_factor);
  }
  RotateViewPositionFractions(params.position, params.layout_rotation);
}

void SanitizeViewParams(ViewParams& params) {
  params.window_width = Side(params.window_width);
  params.window_height = Side(params.window_height);
  params.horizontal_bar_mode = BarMode(params.horizontal_bar_mode);
  params.vertical_bar_mode = BarMode(params.vertical_bar_mode);
  params.horizontal_bar_height = Side(params.horizontal_bar_height);
  params.vertical_bar_width = Side(params.vertical_bar_width);
  if (params.layout_mode < 0 || params.layout_mode > 7) params.layout_mode = kLayoutSinglePage;
  if (params.zoom_mode < kZoomExplicit || params.zoom_mode > kZoomFitPage) {
    params.zoom_mode = kZoomFitPage;
  }
  const int32_t r = params.layout_rotation;
  if (r != 0 && r != 90 && r != 180 && r != 270) params.layout_rotation = 0;
  params.x_factor = std::clamp(params.x_factor, kSmallestFactor, kLargestFactor);
  params.y_factor = std::clamp(params.y_factor, kSmallestFactor, kLargestFactor);
}

ViewParams LayoutFrameParams(const ViewParams& params) {
  ViewParams copy = params;
  SanitizeViewParams(copy);
  NormalizeParamsForRotation(copy);
  return copy;
}

bool ViewParamsEqual(const ViewParams& a, const ViewParams& b) {
  if (a.position.page != b.position.page || a.layout_mode != b.layout_mode ||
      a.window_width != b.window_width || a.window_height != b.window_height ||
      a.x_factor != b.x_factor || a.y_factor != b.y_factor ||
      a.layout_rotation != b.layout_rotation) {
    return false;
  }
  if (a.zoom_mode != kZoomExplicit || b.zoom_mode != kZoomExplicit) {
    return a.zoom_mode == b.zoom_mode;
  }
  return a.explicit_scale == b.explicit_scale;
}

}  // namespace scryva
