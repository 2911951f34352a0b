#include "fonts/programs/font_program.h"

#include <algorithm>

#include "fonts/scaled_font.h"
#include "runtime/engine_context.h"

namespace scryva {

FontProgram::FontProgram(EngineContext& ctx, DataSourceHandle data)
    : ctx_(ctx), data_(std::move(data)) {}

FontProgram::~FontProgram() = default;

void FontProgram::DrawGlyph(GlyphOutlineSink& /*path*/, FixedMatrix& residual,
                            uint32_t /*glyph*/, const FixedMatrix& /*m*/) {
  residual = kIdentityMatrix;
}

OversamplingPair FontProgram::OversamplingFactors(const FixedMatrix& /*m*/) const { return {}; }

size_t FontProgram::MemorySize() const {
  return sizeof(*this) + (data_ ? data_->MemorySize() : 0);
}

CountedHandle<ScaledFont> FontProgram::LookupScaledFont(const FixedMatrix& m) {
  if (!instances_) instances_ = MakeAccounted<ScaledFontCache>(ctx_, ctx_);
  const ScaledFontKey key{m};
  ScaledFont* created = nullptr;
  CountedHandle<ScaledFont> font = instances_->FindOrLoad(key, [&] {
    CacheLoad<ScaledFont> load;
    load.value = CreateScaledFont(m);
    if (load.value) load.byte_cost = load.value->MemorySize();
    created = load.value.Get();
    return load;
  });
  // A font made here that entered the cache charges its bitmaps to its entry.
  if (font && font.Get() == created) font->AttachCacheEntry(instances_->FindEntry(key));
  return font;
}

size_t FontProgram::CachedInstanceCount() const { return instances_ ? instances_->Count() : 0; }

void FontProgram::RefreshCacheCost() {
  if (cost_link_ != nullptr) cost_link_->Recharge(MemorySize());
}

OversamplingPair OutlineOversamplingFactors(const FixedMatrix& m) {
  const Fixed largest = std::max({FixedAbs(m.a), FixedAbs(m.b), FixedAbs(m.c), FixedAbs(m.d)});
  const int32_t phases = largest < 0x180000 ? 4 : 2;
  if (largest >= 0x200000) return {1, 1};
  if (m.b == 0) return {phases, 1};
  if (m.a == 0) return {1, phases};
  return {1, 1};
}

FixedRect PrepareFontBox(const FixedRect& font_bbox, const FixedMatrix& font_matrix) {
  FixedRect box;
  if (IsThousandthMatrix(font_matrix)) {
    box = {ScaleByThousandth(font_bbox.x0), ScaleByThousandth(font_bbox.y0),
           ScaleByThousandth(font_bbox.x1), ScaleByThousandth(font_bbox.y1)};
  } else {
    box = TransformRectBounds(font_bbox, font_matrix);
  }
  box.x0 = std::min(box.x0, -0x4000);
  box.y0 = std::min(box.y0, -0x4000);
  box.x1 = std::max(box.x1, 0xC000);
  box.y1 = std::max(box.y1, 0xC000);
  return box;
}

}  // namespace scryva
