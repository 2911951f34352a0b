// Platform glyphs of CJK text: 2,000 ideographs drawn through the platform font's scaled
// font at 12 and 24 pixels, beside FreeType drawing the same characters from the same face
// directly in the same run. The ratio is what the device-context stand-in costs (surface,
// text output, channel copy and trimming) over the bare rendering.
//
// Usage: platform_glyph_bench [FONTCONFIG-FILE]

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "fonts/platform/platform_font.h"
#include "fonts/platform/system_scaled_font.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"
#include "scryva_build_paths.h"

using namespace scryva;

int main(int argc, char** argv) {
  const std::string config =
      argc > 1 ? argv[1] : SCRYVA_SOURCE_DIR "/tests/data/fonts/cjk_fonts.conf";
  platform::SystemServices services;
  std::unique_ptr<EngineContext> ctx = EngineContext::Create(nullptr, services.Get());
  ctx->SetDeviceConfigFile(config);
  platform::DeviceContext& device = ctx->Device();

  // The face the Japanese sans font resolves to, and the first 2,000 ideographs it has.
  const platform::GraphicsObject probe =
      device.CreateFontIndirect(FillPlatformFontDescription(1, true, false));
  const platform::GraphicsObject previous = device.SelectObject(probe);
  const std::string file = device.SelectedFaceFile();
  const int32_t index = device.SelectedFaceIndex();
  device.SelectObject(previous);
  device.DeleteObject(probe);
  if (file.empty()) {
    std::printf("no Japanese face in %s\n", config.c_str());
    return 1;
  }
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, file.c_str(), index, &face) != 0) {
    std::printf("FreeType cannot open %s\n", file.c_str());
    return 1;
  }
  std::vector<uint32_t> characters;
  for (uint32_t c = 0x4E00; c < 0xA000 && characters.size() < 2000; ++c) {
    if (FT_Get_Char_Index(face, c) != 0) characters.push_back(c);
  }
  std::printf("face %s, %zu characters\n", file.c_str(), characters.size());

  for (const int32_t size : {12, 24}) {
    double ours = 0;
    TryRun(*ctx, [&] {
      FontProgramHandle program = CreateSystemFontProgram(*ctx, 1, 0, true, false);
      const FixedMatrix m{size << 16, 0, 0, -(size << 16), 0, 0};
      ours = bench::BestSeconds(3, [&] {
        // A fresh scaled font per run, so that nothing comes from the bitmap cache.
        SystemScaledFont font(*ctx, m, static_cast<SystemFontProgram&>(*program));
        for (const uint32_t c : characters) {
          const GlyphBitmap* bitmap = font.RenderGlyph({c, 0}, {}, std::nullopt);
          bench::KeepAlive(bitmap);
        }
      });
    });
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    const double freetype = bench::BestSeconds(3, [&] {
      for (const uint32_t c : characters) {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0 &&
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
          bench::KeepAlive(face->glyph->bitmap.buffer);
        }
      }
    });
    const double n = static_cast<double>(characters.size());
    std::printf("%d px\n", size);
    bench::PrintRate("  platform glyphs (RenderGlyph)", n, ours);
    bench::PrintRate("  FreeType load + render", n, freetype);
    bench::PrintRatio("  time ratio platform / FreeType", ours, freetype);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 0;
}
