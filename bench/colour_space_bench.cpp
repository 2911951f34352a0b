// Colour spaces of a document converting 2,000 x 2,000 images into sRGB bytes, each beside
// the device space that paints the same colours directly, in one run:
// - an Indexed image (256-entry RGB palette) beside the DeviceRGB image of the same pixels;
// - a Separation image (a 20-operator calculator tint into CMYK) and a four-colorant
//   DeviceN image (a 16-operator calculator) beside the DeviceCMYK image;
// - resolutions of an ICCBased array through the document's cache beside /DeviceRGB.
// Rates are pixels (or resolutions) per second; ratios are the space over its device twin.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "colour/icc/builtin_profiles.h"
#include "colour/spaces/color_space_factory.h"
#include "content/functions/function_tint_transform.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "platform/services.h"
#include "raster/plane_records.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr int kSide = 2000;
constexpr int kRepeats = 3;
constexpr int kResolutions = 200000;

std::string Stream(const std::string& dictionary, const std::string& data) {
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

std::string WriteDocument(const std::string& palette) {
  const std::span<const uint8_t> srgb = BuiltInSrgbProfile();
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [] /Count 0 >>",
      "<< /ColorSpace << /Palette [/Indexed /DeviceRGB 255 6 0 R] /Icc [/ICCBased 7 0 R]"
      " /Sep [/Separation /Spot /DeviceCMYK 4 0 R] /DevN [/DeviceN [/C /M /Y /K] /DeviceCMYK 5 0 R]"
      " >> >>",
      Stream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]",
             "{ dup 0.8 mul exch dup 0.4 mul exch dup 0.1 mul exch 0.2 mul dup 1 gt { pop 1 } if }"),
      Stream("/FunctionType 4 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1]",
             "{ 0.9 mul 4 1 roll 0.9 mul 4 1 roll 0.9 mul 4 1 roll 0.9 mul 4 1 roll }"),
      Stream("", palette),
      Stream("/N 3", std::string(reinterpret_cast<const char*>(srgb.data()), srgb.size())),
  };
  std::string file = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = file.size();
  file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const size_t offset : offsets) {
    char line[24];
    std::snprintf(line, sizeof(line), "%010zu 00000 n \n", offset);
    file += line;
  }
  file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
          " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return file;
}

std::vector<uint8_t> NoisyGradient(int components) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> noise(-6, 6);
  std::vector<uint8_t> image(static_cast<size_t>(kSide) * kSide * static_cast<size_t>(components));
  size_t at = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int base[4] = {x * 255 / kSide, y * 255 / kSide, (x + y) * 255 / (2 * kSide), (x * y / kSide) * 255 / kSide};
      for (int c = 0; c < components; ++c) image[at++] = static_cast<uint8_t>(std::clamp(base[c] + noise(random), 0, 255));
    }
  }
  return image;
}

double Convert(ColorConverter& converter, const std::vector<uint8_t>& image, int components, std::vector<uint8_t>& out) {
  PlaneSteps source_steps{components, 0, 1, components, components * kSide, true};
  PlaneSteps destination_steps{3, 0, 1, 3, 3 * kSide, true};
  const IntRect origin{0, 0, kSide, kSide};
  PlaneDescriptor source{const_cast<uint8_t*>(image.data()), &origin, &source_steps};
  PlaneDescriptor destination{out.data(), &origin, &destination_steps};
  return bench::BestSeconds(kRepeats, [&] {
    converter.ConvertRect(destination, source, origin);
    bench::KeepAlive(out[12345]);
  });
}

}  // namespace

int main() {
  platform::SystemServices services;
  auto ctx_owner = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_owner;
  auto error = TryRun(ctx, [&] {
    std::mt19937 random(11);
    std::string palette;
    for (int i = 0; i < 256 * 3; ++i) palette += static_cast<char>(random() & 255);
    const std::string file = WriteDocument(palette);
    PdfDocument document(ctx, MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(file.data()),
                                                            file.size()));
    const OptionalObject resources(document.GetObject(PdfReference{3, 0}));
    FunctionTintTransformLoader loader(ctx);
    DocumentColorContext colors;
    colors.tint_loader = &loader;
    CountedHandle<ColorSpace> srgb = GetDefaultSrgbColorSpace(ctx, colors.output);
    const ColorSpaceRequest request{ctx, resources, colors};
    const auto space_of = [&](const char* name) {
      return CreateColorSpace(request, name, std::nullopt, false, true, 0, false).space;
    };
    const double pixels = static_cast<double>(kSide) * kSide;
    std::vector<uint8_t> out(static_cast<size_t>(pixels) * 3);
    std::printf("%dx%d images into sRGB bytes\n", kSide, kSide);

    const auto rate = [&](const char* label, ColorSpace& space, const std::vector<uint8_t>& image) {
      ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
      ColorConverter* converter = space.CreateSampleConverter(*srgb, 0, kConverterForSamples, false);
      const double seconds = Convert(*converter, image, space.ComponentCount(), out);
      bench::PrintRate(label, pixels, seconds);
      return seconds;
    };

    // Indexed beside the same colours as DeviceRGB.
    std::vector<uint8_t> indices(static_cast<size_t>(pixels));
    std::vector<uint8_t> expanded(static_cast<size_t>(pixels) * 3);
    for (size_t i = 0; i < indices.size(); ++i) {
      indices[i] = static_cast<uint8_t>((i * 7 + i / kSide * 3) & 255);
      for (size_t c = 0; c < 3; ++c) expanded[i * 3 + c] = static_cast<uint8_t>(palette[indices[i] * 3 + c]);
    }
    const double indexed = rate("Indexed (pixels)", *space_of("Palette"), indices);
    const double rgb = rate("DeviceRGB, same colours (pixels)", *space_of("DeviceRGB"), expanded);
    bench::PrintRatio("Indexed speed / DeviceRGB", 1 / indexed, 1 / rgb);

    // Separation and DeviceN beside DeviceCMYK.
    const std::vector<uint8_t> tints = NoisyGradient(1);
    const std::vector<uint8_t> cmyk_image = NoisyGradient(4);
    const double separation = rate("Separation, 20-op tint (pixels)", *space_of("Sep"), tints);
    const double device_n = rate("DeviceN 4 colorants, 16-op tint (pixels)", *space_of("DevN"), cmyk_image);
    const double cmyk = rate("DeviceCMYK (pixels)", *space_of("DeviceCMYK"), cmyk_image);
    bench::PrintRatio("Separation speed / DeviceCMYK", 1 / separation, 1 / cmyk);
    bench::PrintRatio("DeviceN speed / DeviceCMYK", 1 / device_n, 1 / cmyk);

    // Resolutions: the ICCBased array from the document's cache, /DeviceRGB directly.
    space_of("Icc");  // the first one parses the profile
    const double icc = bench::BestSeconds(kRepeats, [&] {
      for (int i = 0; i < kResolutions; ++i) bench::KeepAlive(space_of("Icc").Get());
    });
    const double device = bench::BestSeconds(kRepeats, [&] {
      for (int i = 0; i < kResolutions; ++i) bench::KeepAlive(space_of("DeviceRGB").Get());
    });
    bench::PrintRate("ICCBased cached resolutions", kResolutions, icc);
    bench::PrintRate("DeviceRGB resolutions", kResolutions, device);
    bench::PrintRatio("ICCBased resolution speed / DeviceRGB", 1 / icc, 1 / device);
  });
  if (error) {
    std::fprintf(stderr, "error: %s %d\n", error->domain, error->code);
    return 1;
  }
  return 0;
}
