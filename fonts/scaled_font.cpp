#include "fonts/scaled_font.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/engine_context.h"
#include "runtime/stack_depth.h"
#include "runtime/task.h"

namespace scryva {

namespace {

// The glyph arena holds many small bitmaps per block; a bitmap of 512 bytes or more gets a
// block of its own.
constexpr size_t kGlyphArenaBlock = 2048;
constexpr size_t kGlyphArenaLargeBitmap = 512;

bool BoxIsCacheable(const FontProgram& program, const FixedMatrix& matrix) {
  const FixedRect box = TransformRectBounds(program.BoundingBox(), matrix);
  const int64_t width = int64_t{box.x1} - box.x0;
  const int64_t height = int64_t{box.y1} - box.y0;
  return width >= 0 && height >= 0 && std::max(width, height) < kCacheableGlyphPixels;
}

}  // namespace

ScaledFont::ScaledFont(EngineContext& ctx, const FixedMatrix& matrix, const FontProgram& program)
    : ctx_(ctx),
      matrix_(matrix),
      glyph_arena_(ctx, kGlyphArenaBlock, kGlyphArenaLargeBitmap),
      oversampling_(program.OversamplingFactors(matrix)),
      cacheable_(BoxIsCacheable(program, matrix)) {}

ScaledFont::~ScaledFont() = default;

size_t ScaledFont::MemorySize() const { return sizeof(*this) + glyph_arena_.TotalBytes(); }

GlyphBitmap* ScaledFont::AllocGlyphBitmap(const GlyphKey& key, const IntRect& box) {
  const uint64_t width = box.x1 > box.x0 ? uint64_t(int64_t{box.x1} - box.x0) : 0;
  const uint64_t height = box.y1 > box.y0 ? uint64_t(int64_t{box.y1} - box.y0) : 0;
  const uint64_t bytes = (sizeof(GlyphBitmap) + width * height + 7) & ~uint64_t{7};
  Arena& arena = cacheable_ ? glyph_arena_ : ctx_.CurrentTask().TransientArena();
  GlyphBitmap* bitmap = ::new (arena.Allocate(static_cast<size_t>(bytes))) GlyphBitmap();
  bitmap->key = key;
  bitmap->box = width == 0 || height == 0 ? IntRect{} : box;
  return bitmap;
}

namespace {

// Charges what a cached bitmap added to its font's cache entry, also when the rendering
// fails part way (what the glyph arena grew by stays until the font goes).
class BitmapCostGuard {
 public:
  BitmapCostGuard(const ScaledFont& font, CacheEntry* entry)
      : font_(font), entry_(entry), started_(entry != nullptr ? font.Context().Clock().Now() : 0) {}
  ~BitmapCostGuard() {
    if (entry_ != nullptr) {
      ChargeCacheEntryCost(*entry_, font_.Context().Clock().Now() - started_, font_.MemorySize());
    }
  }
  BitmapCostGuard(const BitmapCostGuard&) = delete;
  BitmapCostGuard& operator=(const BitmapCostGuard&) = delete;

 private:
  const ScaledFont& font_;
  CacheEntry* entry_;
  uint64_t started_;
};

}  // namespace

GlyphBitmap* ScaledFont::GetGlyphBitmap(const GlyphKey& key, const GlyphSource& source) {
  if (GlyphBitmap* cached = bitmaps_.Find(key)) return cached;
  if (!cacheable_) return RenderGlyph(key, source, std::nullopt);
  const BitmapCostGuard guard(*this, cache_entry_);
  GlyphBitmap* bitmap = RenderGlyph(key, source, std::nullopt);
  bitmaps_.InsertOrReplace(bitmap, key);
  return bitmap;
}

ScaledFontCache::~ScaledFontCache() {
  ForEach([](const ScaledFontKey&, ScaledFont& font) { font.AttachCacheEntry(nullptr); });
}

PhaseAndCarry SubPixelPhase(Fixed fraction, int32_t factor) {
  factor = std::max(factor, 1);
  const int64_t product = int64_t{fraction & 0xFFFF} * factor;
  const int32_t r = static_cast<int32_t>((product + 0x8000) >> 16);
  return {static_cast<uint32_t>(r % factor), r / factor};
}

GlyphBitmap* ScaledFont::GetGlyphBitmapAt(uint32_t glyph, const GlyphSource& source,
                                          const IntRect& clip, Fixed x, Fixed y,
                                          int32_t& origin_x, int32_t& origin_y) {
  CheckStackDepth(ctx_);
  const PhaseAndCarry px = SubPixelPhase(x, oversampling_.x);
  const PhaseAndCarry py = SubPixelPhase(y, oversampling_.y);
  origin_x = (x >> 16) + px.carry;
  origin_y = (y >> 16) + py.carry;
  const GlyphKey key{glyph, MakePhaseWord(px.phase, py.phase)};
  if (cacheable_) return GetGlyphBitmap(key, source);
  const IntRect local{clip.x0 - origin_x - 2, clip.y0 - origin_y - 2, clip.x1 - origin_x + 2,
                      clip.y1 - origin_y + 2};
  return RenderGlyph(key, source, local);
}

Fixed MatrixAreaScale(const FixedMatrix& m) {
  if (FixedAbs(m.a) == FixedAbs(m.d) && m.b == 0 && m.c == 0) return FixedAbs(m.a);
  Fixed a = m.a, b = m.b, c = m.c, d = m.d, k = kFixedOne;
  ScaleMatrixTermsTogether(a, b, c, d, k, false);
  const int64_t det = (int64_t{a} * d - int64_t{b} * c) >> 16;
  const Fixed root = FixedSqrt(static_cast<Fixed>(std::min<int64_t>(std::llabs(det), kFixedMax)));
  return FixedMul(root, k);
}

}  // namespace scryva
