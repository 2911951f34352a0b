// Loads the 35 URW Type 1 fonts and draws every glyph's outline, and FreeType does the same
// in the same run (FT_New_Memory_Face, FT_Load_Glyph without hinting at 1000 px per em, one
// pixel per design unit). Prints fonts per second (loading alone) and glyph outlines per second
// of each, and the ratios (engine / FreeType: above 1 means the engine is faster).

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "fonts/glyph_path_sink.h"
#include "fonts/programs/type1_font_program.h"
#include "pdf/io/memory_data_source.h"
#include "platform/services.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr char kFontDir[] = "/usr/share/fonts/type1/urw-base35";
constexpr int kRepeats = 5;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main() {
  std::vector<std::vector<uint8_t>> fonts;
  if (DIR* d = opendir(kFontDir)) {
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.ends_with(".t1")) names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) fonts.push_back(ReadFile(std::string(kFontDir) + "/" + name));
  }
  if (fonts.empty()) {
    std::printf("no Type 1 fonts in %s (fonts-urw-base35)\n", kFontDir);
    return 1;
  }
  platform::SystemServices services;
  auto ctx_owner = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_owner;
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return 1;

  int64_t work = 0;
  int64_t glyphs = 0;
  const auto error = TryRun(ctx, [&] {
    const auto load = [&](const std::vector<uint8_t>& bytes) {
      const DataSourceHandle source = MakeCounted<MemoryDataSource>(ctx, ctx, bytes.data(), bytes.size());
      return MakeCounted<Type1FontProgram>(ctx, ctx, source);
    };
    const double ours_load = bench::BestSeconds(kRepeats, [&] {
      for (const auto& bytes : fonts) work += load(bytes)->GlyphCount();
    });
    const double ours_draw = bench::BestSeconds(kRepeats, [&] {
      glyphs = 0;
      Arena& arena = ctx.CurrentTask().TransientArena();
      for (const auto& bytes : fonts) {
        auto program = load(bytes);
        for (uint32_t g = 0; g < program->GlyphCount(); ++g, ++glyphs) {
          ArenaCheckpoint checkpoint(arena);
          GlyphPathSink path(arena);
          FixedMatrix residual;
          program->DrawGlyph(path, residual, g, kIdentityMatrix);
          work += static_cast<int64_t>(path.Points().size());
        }
      }
    });
    const double reference_load = bench::BestSeconds(kRepeats, [&] {
      for (const auto& bytes : fonts) {
        FT_Face face;
        if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) continue;
        work += face->num_glyphs;
        FT_Done_Face(face);
      }
    });
    const double reference_draw = bench::BestSeconds(kRepeats, [&] {
      for (const auto& bytes : fonts) {
        FT_Face face;
        if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) continue;
        FT_Set_Pixel_Sizes(face, 1000, 1000);
        for (FT_Long g = 0; g < face->num_glyphs; ++g) {
          FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
          work += face->glyph->outline.n_points;
        }
        FT_Done_Face(face);
      }
    });
    bench::KeepAlive(work);
    const double n = static_cast<double>(fonts.size());
    const double g = static_cast<double>(glyphs);
    std::printf("%zu Type 1 fonts, %lld glyphs\n", fonts.size(), static_cast<long long>(glyphs));
    std::printf("load:            engine %8.0f fonts/s, FreeType %8.0f fonts/s, ratio %.2f\n", n / ours_load,
                n / reference_load, reference_load / ours_load);
    std::printf("load and draw:   engine %8.0f glyphs/s, FreeType %8.0f glyphs/s, ratio %.2f\n", g / ours_draw,
                g / reference_draw, reference_draw / ours_draw);
  });
  FT_Done_FreeType(library);
  if (error) {
    std::printf("error %s %d\n", error->domain, error->code);
    return 1;
  }
  return 0;
}
