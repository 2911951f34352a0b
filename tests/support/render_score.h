#pragma once
// Pictures of pages scored as tools/compare_renders.py scores them, and pages rendered by the
// tool and by the reference renderers for the tests that compare them.

#include <optional>
#include <string>

#include "tests/support/png_image.h"

namespace scryva::testing {

// The share of a's pixels within 32 in every channel of some pixel of b's 3 x 3
// neighbourhood around the same place, the smaller of both directions; pictures of different
// sizes score 0.
double RenderScore(const RgbImage& a, const RgbImage& b);

// Page 1 of `pdf` at `dpi`, drawn by `scryva-tool render` (`tool`) or by `mutool draw`, as
// `png`; nothing when the program fails or the picture cannot be read. `output` receives
// what the tool printed (standard output and error).
std::optional<RgbImage> RenderWithTool(const std::string& tool, const std::string& pdf,
                                       const std::string& png, int dpi,
                                       std::string* output = nullptr);
std::optional<RgbImage> RenderWithMutool(const std::string& pdf, const std::string& png, int dpi);

}  // namespace scryva::testing
