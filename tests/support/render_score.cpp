#include "tests/support/render_score.h"

#include <algorithm>
#include <cstdlib>

#include "tests/support/external_tools.h"

namespace scryva::testing {
namespace {

double Covered(const RgbImage& a, const RgbImage& b) {
  const auto at = [](const RgbImage& image, int x, int y) {
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
    return &image.pixels[(static_cast<size_t>(y) * image.width + x) * 3];
  };
  size_t matched = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const uint8_t* p = at(a, x, y);
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy) {
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const uint8_t* q = at(b, x + dx, y + dy);
          near = std::abs(p[0] - q[0]) <= 32 && std::abs(p[1] - q[1]) <= 32 &&
                 std::abs(p[2] - q[2]) <= 32;
        }
      }
      matched += near ? 1 : 0;
    }
  }
  return static_cast<double>(matched) / (static_cast<double>(a.width) * a.height);
}

}  // namespace

double RenderScore(const RgbImage& a, const RgbImage& b) {
  if (a.width != b.width || a.height != b.height || a.width == 0 || a.height == 0) return 0;
  return std::min(Covered(a, b), Covered(b, a));
}

std::optional<RgbImage> RenderWithTool(const std::string& tool, const std::string& pdf,
                                       const std::string& png, int dpi, std::string* output) {
  const CommandResult run =
      RunCommand(ShellQuote(tool) + " render " + ShellQuote(pdf) + " 1 --dpi " +
                 std::to_string(dpi) + " -o " + ShellQuote(png) + " 2>&1");
  if (output != nullptr) *output = run.output;
  if (run.exit_code != 0) return std::nullopt;
  return ReadRgbPng(png);
}

std::optional<RgbImage> RenderWithMutool(const std::string& pdf, const std::string& png,
                                         int dpi) {
  const CommandResult run = RunCommand("mutool draw -q -r " + std::to_string(dpi) + " -o " +
                                       ShellQuote(png) + " " + ShellQuote(pdf) + " 1 2>/dev/null");
  if (run.exit_code != 0) return std::nullopt;
  return ReadRgbPng(png);
}

}  // namespace scryva::testing
