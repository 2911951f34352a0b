// scryva-tool glyph FONTFILE GLYPH [--px N] -o OUT.png: one glyph of a font file rendered by
// the engine's own font programs and rasteriser, written as a grey PNG (black ink on white,
// with a two-pixel margin). Prints the glyph's box relative to its origin.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fonts/programs/font_format.h"
#include "fonts/programs/font_program_loader.h"
#include "fonts/scaled_font.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tools/png_writer.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

namespace {

constexpr char kGlyphUsage[] = "usage: scryva-tool glyph FONTFILE GLYPH [--px N] -o OUT.png";
constexpr int kDefaultPixels = 48;
constexpr int kMaxPixels = 4000;
constexpr int kMargin = 2;

std::optional<int64_t> ParseNumber(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A glyph number, or the glyph of that name.
uint32_t FindGlyph(EngineContext& ctx, FontProgram& program, const std::string& glyph) {
  if (const auto number = ParseNumber(glyph)) {
    if (*number < 0 || *number > UINT32_MAX) ThrowRuntimeError(ctx, kOutOfRange);
    return static_cast<uint32_t>(*number);
  }
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  if (const char* const* names = program.GlyphNames(arena)) {
    for (uint32_t g = 0; g < program.GlyphCount(); ++g) {
      if (names[g] != nullptr && glyph == names[g]) return g;
    }
  }
  ThrowRuntimeError(ctx, kOutOfRange);
}

}  // namespace

int RunGlyph(EngineContext& ctx, const Arguments& arguments) {
  std::vector<std::string> positional;
  std::string output;
  int pixels = kDefaultPixels;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if ((a == "--px" || a == "-o") && i + 1 < arguments.size()) {
      if (a == "-o") {
        output = arguments[++i];
      } else {
        const auto n = ParseNumber(arguments[++i]);
        if (!n || *n < 1 || *n > kMaxPixels) return UsageError(kGlyphUsage);
        pixels = static_cast<int>(*n);
      }
    } else if (!a.empty() && a[0] == '-' && !ParseNumber(a)) {
      return UsageError(kGlyphUsage);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2 || output.empty()) return UsageError(kGlyphUsage);
  const std::string& file = positional[0];

  int width = 0, height = 0;
  std::vector<uint8_t> picture;
  IntRect box;
  uint32_t glyph = 0;
  const auto error = TryRun(ctx, [&] {
    const DataSourceHandle source = OpenFileSource(ctx, file);
    const FontFormat format = DetectFontFormat(ctx, source);
    FontProgramHandle program;
    CreateFontProgram(program, format, ctx, source, false);
    if (!program) ThrowRuntimeError(ctx, format == kFontFormatCff || format == kFontFormatTrueType ? kMalformed : kUnsupported);
    glyph = FindGlyph(ctx, *program, positional[1]);
    // Device y grows downward: the em is flipped.
    const Fixed em = pixels * kFixedOne;
    CountedHandle<ScaledFont> scaled = program->LookupScaledFont({em, 0, 0, -em, 0, 0});
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    const GlyphBitmap* bitmap = scaled->GetGlyphBitmap({glyph, 0}, {program.Get()});
    box = bitmap->box;
    width = bitmap->Width() + 2 * kMargin;
    height = bitmap->Height() + 2 * kMargin;
    picture.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
    for (int y = 0; y < bitmap->Height(); ++y) {
      for (int x = 0; x < bitmap->Width(); ++x) {
        picture[static_cast<size_t>(y + kMargin) * width + static_cast<size_t>(x + kMargin)] =
            static_cast<uint8_t>(255 - bitmap->Coverage()[y * bitmap->Width() + x]);
      }
    }
  });
  if (error) return Fail(*error, "glyph " + positional[1] + " of " + file);
  if (!WriteGreyPng(output, width, height, picture)) {
    return Fail(RuntimeError(kOutOfRange), "writing " + output);
  }
  std::printf("glyph %u: box %d %d %d %d\n", glyph, box.x0, box.y0, box.x1, box.y1);
  return 0;
}

}  // namespace scryva::tool
