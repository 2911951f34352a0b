// Fuzzes colour-space resolution: the input is a colour-space object (after one byte of
// flags) placed as object 9 of a small document whose resources name it, next to fixed
// spaces it may refer to (a CalRGB space, an ICCBased profile, a Separation space, tint
// functions, a palette stream) and as a Default space. The object is resolved directly and
// by its resource name, DeviceRGB through the Default space, and each space that resolves
// converts a few samples and values into sRGB. Errors must be the factory's codes (0, 2, 5
// of the runtime domain) or those of the file layer; never a crash, a hang or a leak.
//
// Flags byte: bit 0 abbreviations allowed, bit 1 special families allowed, bit 2 the 16-bit
// flag, bit 3 objects from a content stream (no caches).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "colour/icc/builtin_profiles.h"
#include "colour/spaces/color_space_factory.h"
#include "content/functions/function_tint_transform.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/stream_data.h"
#include "runtime/arena.h"
#include "runtime/error_record.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A document with a cross-reference table over `objects` (number, text after "obj").
std::string WriteDocument(const std::vector<std::pair<int, std::string>>& objects) {
  std::string file = "%PDF-1.7\n";
  std::vector<size_t> offsets(16, 0);
  for (const auto& [number, body] : objects) {
    offsets[static_cast<size_t>(number)] = file.size();
    file += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  const size_t xref = file.size();
  file += "xref\n0 16\n0000000000 65535 f \n";
  for (size_t number = 1; number < offsets.size(); ++number) {
    char line[24];
    std::snprintf(line, sizeof(line), "%010zu 00000 %c \n", offsets[number],
                  offsets[number] == 0 ? 'f' : 'n');
    file += line;
  }
  file += "trailer\n<< /Size 16 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return file;
}

std::string Stream(const std::string& dictionary, const std::string& data) {
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

std::string FixedObjectsWith(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> srgb = BuiltInSrgbProfile();
  std::string palette;
  for (int i = 0; i < 48; ++i) palette += static_cast<char>(i * 5);
  std::string samples;
  for (int i = 0; i < 12; ++i) samples += static_cast<char>(i * 21);
  return WriteDocument({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
      {3, "<< /ColorSpace << /Fuzz 9 0 R /Cal [/CalRGB << /WhitePoint [0.9505 1 1.089] >>]"
          " /Icc [/ICCBased 4 0 R] /Sep [/Separation /Spot /DeviceCMYK 5 0 R]"
          " /Name /DeviceRGB /DefaultRGB 9 0 R /DefaultGray 9 0 R >> >>"},
      {4, Stream("/N 3 /Alternate /DeviceRGB",
                 std::string(reinterpret_cast<const char*>(srgb.data()), srgb.size()))},
      {5, Stream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]", "{ dup 0.5 mul 0 0 }")},
      {6, Stream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [4] /BitsPerSample 8",
                 samples)},
      {7, "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0.5 0] /N 1 >>"},
      {8, Stream("", palette)},
      {9, std::string(reinterpret_cast<const char*>(data), size)},
  });
}

void ConvertSome(EngineContext& ctx, ColorSpace& space, ColorSpace& srgb) {
  ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
  const auto error = TryRun(ctx, [&] {
    const size_t n = static_cast<size_t>(space.ComponentCount());
    Check(n >= 1 && n <= static_cast<size_t>(kMaxColorComponents));
    static constexpr uint8_t kSamples[] = {0, 255, 7, 128, 200, 33, 64, 1, 254, 90, 17, 3};
    uint8_t in[kMaxColorComponents];
    uint8_t out[kMaxColorComponents];
    if (ColorConverter* samples = space.CreateSampleConverter(srgb, 0, kConverterForSamples, false)) {
      for (size_t start = 0; start < sizeof(kSamples); ++start) {
        for (size_t k = 0; k < n; ++k) in[k] = kSamples[(start + k) % sizeof(kSamples)];
        samples->ConvertPixel(out, 1, in, 1);
      }
    }
    static constexpr Fixed kValues[] = {0, 0x10000, 0x8000, -0x10000, 0x7FFFFFFF, 3 << 16, 0x1234};
    Fixed values_in[kMaxColorComponents];
    Fixed values_out[kMaxColorComponents];
    if (ColorConverter* values = space.CreateValueConverter(srgb, 0, kConverterForValues, false)) {
      for (size_t start = 0; start < std::size(kValues); ++start) {
        for (size_t k = 0; k < n; ++k) values_in[k] = kValues[(start + k) % std::size(kValues)];
        values->ConvertPixel(reinterpret_cast<uint8_t*>(values_out), 4,
                             reinterpret_cast<const uint8_t*>(values_in), 4);
      }
    }
  });
  if (error) Check(error->IsRuntime(kOutOfMemory) || error->IsRuntime(kMalformed));
}

bool Acceptable(const ErrorRecord& error) {
  if (std::string_view(error.domain) != kRuntimeDomain) return true;  // the file layer's own
  return error.code == kOutOfMemory || error.code == kMalformed || error.code == kUnsupported;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  const uint8_t flags = data[0];
  const std::string file = FixedObjectsWith(data + 1, size - 1);
  const auto error = TryRun(ctx, [&] {
    PdfDocument document(ctx, MakeCounted<MemoryDataSource>(
                                  ctx, ctx, reinterpret_cast<const uint8_t*>(file.data()),
                                  file.size()));
    const OptionalObject resources(document.GetObject(PdfReference{3, 0}));
    FunctionTintTransformLoader loader(ctx);
    DocumentColorContext colors;
    colors.tint_loader = &loader;
    CountedHandle<ColorSpace> srgb = GetDefaultSrgbColorSpace(ctx, colors.output);
    ColorSpaceRequest request{ctx, resources, colors};
    request.from_content_stream = (flags & 8) != 0;
    const bool abbreviations = (flags & 1) != 0;
    const bool special = (flags & 2) != 0;
    const bool sixteen_bit = (flags & 4) != 0;
    const auto resolve = [&](auto&& make) {
      const auto failed = TryRun(ctx, [&] {
        const ColorSpaceRef ref = make();
        if (ref.space) ConvertSome(ctx, *ref.space, *srgb);
      });
      if (failed) Check(Acceptable(*failed));
    };
    resolve([&] {
      return CreateColorSpaceFromObject(request, document.GetObject(PdfReference{9, 0}),
                                        abbreviations, special, 0, sixteen_bit);
    });
    resolve([&] {
      return CreateColorSpace(request, "Fuzz", std::nullopt, abbreviations, special, 0, sixteen_bit);
    });
    resolve([&] {
      return CreateColorSpace(request, "DeviceRGB", std::nullopt, abbreviations, special, 0,
                              sixteen_bit);
    });
    // Again, now that the caches hold what the first resolutions built.
    resolve([&] {
      return CreateColorSpace(request, "Fuzz", std::nullopt, abbreviations, special, 0, sixteen_bit);
    });
  });
  if (error) Check(Acceptable(*error));
  return 0;
}
