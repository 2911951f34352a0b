#pragma once
// Baseline JPEG data made by the JPEG library, for fixtures of image tests.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace scryva::testing {

// `samples` (rows top to bottom, `components` bytes per pixel: 1 grey, 3 RGB or 4 CMYK)
// compressed at `quality`.
std::vector<uint8_t> EncodeJpeg(int width, int height, int components, int quality,
                                const std::vector<uint8_t>& samples);

// An RGB JPEG of quality 95 whose pixel (x, y), rows top to bottom, is `pixel(x, y, rgb)`.
std::string RgbJpeg(int width, int height,
                    const std::function<void(int x, int y, uint8_t* rgb)>& pixel);

}  // namespace scryva::testing
