#pragma once
// Running converters over pixel rows in the colour tests.

#include <cstdint>
#include <vector>

#include "raster/color_space.h"
#include "raster/plane_records.h"

namespace scryva::testing {

// One row of `count` pixels of `components` bytes (or 16.16 words when `word` is 4) back to
// back, as a plane.
struct RowPlane {
  RowPlane(std::vector<uint8_t>& bytes, int32_t components, int32_t count, int32_t word = 1)
      : steps{components, 0, word, components * word, components * word * count, true},
        origin{0, 0, count, 1} {
    plane.data = bytes.data();
    plane.origin = &origin;
    plane.steps = &steps;
  }
  PlaneSteps steps;
  IntRect origin;
  PlaneDescriptor plane;
};

// Converts `input` (pixels of `in` bytes) through ConvertRect into pixels of `out` bytes.
inline std::vector<uint8_t> ConvertRow(ColorConverter& converter, const std::vector<uint8_t>& input,
                                       int32_t in, int32_t out) {
  const int32_t count = static_cast<int32_t>(input.size()) / in;
  std::vector<uint8_t> source = input;
  std::vector<uint8_t> result(static_cast<size_t>(count * out));
  RowPlane s(source, in, count);
  RowPlane d(result, out, count);
  converter.ConvertRect(d.plane, s.plane, IntRect{0, 0, count, 1});
  return result;
}

// The same pixels one ConvertPixel at a time.
inline std::vector<uint8_t> ConvertEach(ColorConverter& converter, const std::vector<uint8_t>& input,
                                        int32_t in, int32_t out) {
  const size_t count = input.size() / static_cast<size_t>(in);
  std::vector<uint8_t> result(count * static_cast<size_t>(out));
  for (size_t i = 0; i < count; ++i) {
    converter.ConvertPixel(result.data() + i * static_cast<size_t>(out), 1,
                           input.data() + i * static_cast<size_t>(in), 1);
  }
  return result;
}

}  // namespace scryva::testing
