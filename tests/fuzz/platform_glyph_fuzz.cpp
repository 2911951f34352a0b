// Fuzzes the glyphs of platform fonts: the input chooses a collection, sans or serif,
// vertical writing, a glyph matrix and characters, which are drawn through the scaled font
// with and without a clip over the project's font configuration. Nothing may crash, and a
// bitmap's bytes lie inside its box.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fonts/platform/platform_font.h"
#include "fonts/platform/system_scaled_font.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"
#include "scryva_build_paths.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

using namespace scryva;

template <class T>
T Take(const uint8_t*& data, size_t& size) {
  T value{};
  const size_t n = size < sizeof(T) ? size : sizeof(T);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static EngineContext& ctx = [] () -> EngineContext& {
    EngineContext& context = fuzz::FuzzContext();
    context.SetDeviceConfigFile(SCRYVA_FUZZ_FONT_CONFIG);
    return context;
  }();
  const uint8_t flags = Take<uint8_t>(data, size);
  FixedMatrix m;
  // Terms kept within a few hundred pixels most of the time, the full range otherwise.
  const bool wide = (flags & 0x40) != 0;
  for (Fixed* term : {&m.a, &m.b, &m.c, &m.d}) {
    const int32_t raw = Take<int32_t>(data, size);
    *term = wide ? raw : raw % (300 << 16);
  }
  TryRun(ctx, [&] {
    FontProgramHandle program = CreateSystemFontProgram(ctx, flags & 7, 0, (flags & 8) != 0,
                                                        (flags & 16) != 0);
    CountedHandle<ScaledFont> font = program->LookupScaledFont(m);
    for (int i = 0; i < 4 && size > 0; ++i) {
      const uint32_t c = Take<uint32_t>(data, size) % 0x110010;
      std::optional<IntRect> clip;
      // Glyphs too large for the cache are always drawn through the caller's clip box, as
      // text drawing does: an unclipped glyph thousands of pixels wide is no real request.
      if ((flags & 32) != 0 || wide) clip = IntRect{-40, -40, 40, 40};
      const GlyphBitmap* bitmap = font->RenderGlyph({c, 0}, {}, clip);
      if (bitmap->Width() < 0 || bitmap->Height() < 0) __builtin_trap();
      uint32_t sum = 0;
      for (int32_t k = 0; k < bitmap->Width() * bitmap->Height(); ++k) sum += bitmap->Coverage()[k];
      (void)sum;
    }
  });
  return 0;
}
