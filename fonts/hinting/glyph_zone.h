#pragma once
// The points of one glyph (or of the twilight zone) as the loader fills them and the bytecode
// machine moves them.

#include <cstdint>

namespace scryva {

// Touched flags of a point: set when an instruction moves it along that axis.
inline constexpr uint8_t kTouchedX = 1;
inline constexpr uint8_t kTouchedY = 2;

// The points of one glyph, all sized at creation.
struct GlyphZone {
  int32_t* current_x = nullptr;  // 26.6 pixels (font units x 64 inside an unscaled component)
  int32_t* current_y = nullptr;
  int32_t* scaled_x = nullptr;
  int32_t* scaled_y = nullptr;
  int32_t* unscaled_x = nullptr;  // font units
  int32_t* unscaled_y = nullptr;
  uint8_t* on_curve = nullptr;
  uint8_t* touched = nullptr;
  uint16_t* contour_start = nullptr;
  uint16_t* contour_end = nullptr;
  uint32_t point_capacity = 0;
  uint32_t contour_capacity = 0;
  // What the loaded glyph holds: its outline points (phantom points follow) and contours.
  uint32_t point_count = 0;
  uint32_t contour_count = 0;
  // Contour starts and ends are indexes of the whole zone; a view of one component's points
  // (arrays starting at its first point) subtracts this to index its own arrays.
  uint32_t contour_origin = 0;
};

}  // namespace scryva
