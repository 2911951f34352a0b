// scryva-tool colour FROM TO [--intent N] <colours >colours: converts colours read from
// standard input, one per line, between two colour spaces, in the units of the reference
// colour engine's command-line tool: gray and RGB 0..255, CMYK 0..100, Lab as L* a* b*.
// A space is "gray", "rgb" or "cmyk" (the device spaces), "srgb" (the output space), "lab"
// (D50, full range) or the path of an ICC profile. Black-point compensation is on, as in
// every conversion the engine makes.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "colour/icc/builtin_profiles.h"
#include "colour/icc/icc_profile.h"
#include "colour/icc/icc_signature.h"
#include "colour/icc/synthesised_profiles.h"
#include "pdf/io/memory_data_source.h"
#include "runtime/try_frame.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

namespace {

// Full scale of one component in the tool's units, by data colour space.
double UnitScale(uint32_t space) { return space == kIccCmyk ? 100.0 : 255.0; }

// Input units to the 16.16 values a value converter takes.
Fixed ToValue(uint32_t space, int component, double v) {
  if (space == kIccLab) return static_cast<Fixed>(v * 65536.0);  // the converter's Lab range
  (void)component;
  return static_cast<Fixed>(v / UnitScale(space) * 65536.0);
}

double FromValue(uint32_t space, int component, Fixed v) {
  const double x = v / 65536.0;
  if (space == kIccLab) return component == 0 ? x * 100.0 : x * 255.0 - 128.0;
  return x * UnitScale(space);
}

}  // namespace

int RunColour(EngineContext& ctx, const Arguments& arguments) {
  std::vector<std::string> names;
  int32_t intent = 0;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--intent" && i + 1 < arguments.size()) {
      intent = std::stoi(arguments[++i]);
    } else {
      names.push_back(arguments[i]);
    }
  }
  if (names.size() != 2 || intent < 0 || intent > 3) {
    return UsageError("colour FROM TO [--intent N]  (gray, rgb, cmyk, srgb, lab or a profile file)");
  }
  std::vector<std::vector<uint8_t>> files;
  files.reserve(2);
  const auto error = TryRun(ctx, [&] {
    DocumentColorContext colors;
    auto space_for = [&](const std::string& name) -> CountedHandle<ColorSpace> {
      if (name == "gray") return GetDeviceColorSpace(ctx, colors, kDeviceGray);
      if (name == "rgb") return GetDeviceColorSpace(ctx, colors, kDeviceRgb);
      if (name == "cmyk") return GetDeviceColorSpace(ctx, colors, kDeviceCmyk);
      if (name == "srgb") return GetDefaultSrgbColorSpace(ctx, colors.output);
      if (name == "lab") return CountedHandle<ColorSpace>(MakeReferenceLabProfile(ctx));
      std::ifstream file(name, std::ios::binary);
      if (!file) ThrowRuntimeError(ctx, kMalformed);
      files.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      const std::vector<uint8_t>& bytes = files.back();
      DataSourceHandle source = MakeCounted<MemoryDataSource>(ctx, ctx, bytes.data(), bytes.size());
      return CountedHandle<ColorSpace>(ParseIccProfile(ctx, source));
    };
    CountedHandle<ColorSpace> from = space_for(names[0]);
    CountedHandle<ColorSpace> to = space_for(names[1]);
    const uint32_t from_space = static_cast<IccProfileColorSpace&>(*from).color_space;
    const uint32_t to_space = static_cast<IccProfileColorSpace&>(*to).color_space;
    ColorConverter* converter = from->CreateValueConverter(*to, intent, kConverterForValues, false);
    if (converter == nullptr) ThrowRuntimeError(ctx, kOutOfMemory);
    const int inputs = from->ComponentCount();
    const int outputs = to->ComponentCount();
    char line[512];
    while (std::fgets(line, sizeof(line), stdin) != nullptr) {
      std::istringstream words(line);
      Fixed in[4] = {};
      int count = 0;
      double v = 0;
      while (count < inputs && words >> v) in[count] = ToValue(from_space, count, v), ++count;
      if (count == 0) continue;
      if (count < inputs) ThrowRuntimeError(ctx, kMalformed);
      Fixed out[4] = {};
      converter->ConvertPixel(reinterpret_cast<uint8_t*>(out), 4, reinterpret_cast<const uint8_t*>(in), 4);
      for (int o = 0; o < outputs; ++o) {
        std::printf(o == 0 ? "%.4f" : " %.4f", FromValue(to_space, o, out[o]));
      }
      std::printf("\n");
    }
  });
  if (error) return Fail(*error, "converting from " + names[0] + " to " + names[1]);
  return 0;
}

}  // namespace scryva::tool
