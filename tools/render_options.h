#pragma once
// The options of the commands that draw pages: --dpi N, --pixels bgr24|bgrx32|rgb565,
// --budget BYTES, --no-annotations and -o OUT; the other arguments are kept in order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster/device_output.h"
#include "tools/tool_commands.h"

namespace scryva::tool {

// The engine's memory budget for one page: a page of 1,200 dpi letter size fits.
inline constexpr uint64_t kDefaultRenderBudget = 512ull << 20;

struct RenderOptions {
  std::vector<std::string> rest;
  int32_t dpi = 96;
  int32_t kind = kRasterBgr24;
  uint64_t budget = kDefaultRenderBudget;
  bool annotations = true;
  std::string out = "-";
};

// Nothing when an option's value is missing or malformed.
std::optional<RenderOptions> ParseRenderOptions(const Arguments& arguments);

}  // namespace scryva::tool
