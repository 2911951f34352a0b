#include "tools/render_options.h"

#include "tools/tool_support.h"

namespace scryva::tool {

std::optional<RenderOptions> ParseRenderOptions(const Arguments& arguments) {
  RenderOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    if (a == "--dpi") {
      const auto v = value();
      const auto n = v ? ParseObjectNumber(*v) : std::nullopt;
      if (!n || *n < 1 || *n > 4800) return std::nullopt;
      options.dpi = *n;
    } else if (a == "--pixels") {
      const auto v = value();
      if (!v) return std::nullopt;
      if (*v == "bgr24") {
        options.kind = kRasterBgr24;
      } else if (*v == "bgrx32") {
        options.kind = kRasterBgrx32;
      } else if (*v == "rgb565") {
        options.kind = kRasterRgb565;
      } else {
        return std::nullopt;
      }
    } else if (a == "--budget") {
      const auto v = value();
      if (!v || v->empty() || v->find_first_not_of("0123456789") != std::string::npos ||
          v->size() > 15) {
        return std::nullopt;
      }
      options.budget = std::stoull(*v);
    } else if (a == "--no-annotations") {
      options.annotations = false;
    } else if (a == "-o") {
      const auto v = value();
      if (!v) return std::nullopt;
      options.out = *v;
    } else {
      options.rest.push_back(a);
    }
  }
  return options;
}

}  // namespace scryva::tool
