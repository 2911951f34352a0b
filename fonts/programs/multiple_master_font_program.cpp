#include "fonts/programs/multiple_master_font_program.h"

#include <algorithm>
#include <string_view>

#include "fonts/outline_scaled_font.h"
#include "fonts/programs/cff_standard_data.h"
#include "fonts/shared_font_program.h"
#include "pdf/io/memory_data_source.h"
#include "runtime/arena.h"

namespace scryva {

namespace {

// tan(i degrees) for i = 0 to 45 in 16.16, truncated; 45 degrees is exactly 1.0.
constexpr Fixed kTanOfDegree[46] = {
    0,     1143,  2288,  3434,  4582,  5733,  6888,  8046,  9210,  10379, 11555, 12738,
    13930, 15130, 16339, 17560, 18792, 20036, 21293, 22565, 23853, 25156, 26478, 27818,
    29178, 30559, 31964, 33392, 34846, 36327, 37837, 39378, 40951, 42559, 44204, 45888,
    47614, 49384, 51202, 53070, 54991, 56969, 59008, 61113, 63287, 65536};

// The cap heights the substitutes are drawn at, whatever the request says.
constexpr int32_t kSerifCapHeight = 662;
constexpr int32_t kSansCapHeight = 718;
constexpr int32_t kMinStemV = 20;
constexpr int32_t kMaxStemV = 300;
constexpr int32_t kMinXHeight = 300;
// Requested widths run to 65535 units, which 16.16 cannot hold; the fit stops at 16.383 em,
// where the centring offset (divided by a ratio of at least 300/1000) still fits too.
constexpr int32_t kMaxFittedWidth = 16383;

// numerator / denominator in 16.16, at most 1.0.
Fixed RatioAtMostOne(int32_t numerator, int32_t denominator) {
  if (denominator <= 0 || numerator >= denominator) return kFixedOne;
  return static_cast<Fixed>((int64_t{std::max(numerator, 0)} << 16) / denominator);
}

MasterGroup MakeGroup(Fixed ratio, const MultipleMasterMetrics& metrics) {
  MasterGroup group;
  group.ratio = ratio;
  for (int m = 0; m < 4; ++m) {
    group.stems[m] = static_cast<Fixed>(int64_t{metrics.master_stems[m]} * ratio);
  }
  return group;
}

MultipleMasterFamily FamilyOf(const SubstitutionRequest& request) {
  return (request.flags & kFontFlagSerif) != 0 ? MultipleMasterFamily::kSerif
                                               : MultipleMasterFamily::kSans;
}

// The family's built-in program, parsed once per engine: a page of many substitutes bends
// this one program many ways.
CountedHandle<MasterOutlineProgram> SharedBuiltInProgram(EngineContext& ctx,
                                                          MultipleMasterFamily family) {
  const std::string_view key = family == MultipleMasterFamily::kSerif
                                   ? std::string_view("\0substitute:serif", 17)
                                   : std::string_view("\0substitute:sans", 16);
  const FontProgramHandle program = LookupSharedFontProgram(ctx, key, [&] {
    const std::span<const uint8_t> bytes = MultipleMasterFontBytes(family);
    DataSourceHandle data = MakeCounted<MemoryDataSource>(ctx, ctx, bytes.data(), bytes.size());
    return FontProgramHandle(ctx, NewAccounted<MasterOutlineProgram>(ctx, ctx, std::move(data)));
  });
  // Only this function makes the programs under these keys.
  return CountedHandle<MasterOutlineProgram>(ctx, static_cast<MasterOutlineProgram*>(program.Get()));
}

// Puts the blend weights and glyph offset in place for one drawing and takes them away after
// it, also when the charstring throws.
class BlendScope {
 public:
  BlendScope(CharstringProgram& program, const Fixed* weights, Fixed offset) : program_(program) {
    program_.SetBlend(weights, offset);
  }
  ~BlendScope() { program_.SetBlend(nullptr, 0); }
  BlendScope(const BlendScope&) = delete;
  BlendScope& operator=(const BlendScope&) = delete;

 private:
  CharstringProgram& program_;
};

}  // namespace

Fixed SlantOfItalicAngle(int32_t degrees) {
  const int32_t angle = std::clamp(degrees, -45, 45);
  return angle < 0 ? kTanOfDegree[-angle] : -kTanOfDegree[angle];
}

MultipleMasterFontProgram::MultipleMasterFontProgram(EngineContext& ctx,
                                                     const SubstitutionRequest& request,
                                                     std::span<const uint16_t> widths)
    : MultipleMasterFontProgram(ctx, FamilyOf(request),
                                SharedBuiltInProgram(ctx, FamilyOf(request)), request, widths) {}

MultipleMasterFontProgram::MultipleMasterFontProgram(EngineContext& ctx,
                                                     MultipleMasterFamily family,
                                                     CountedHandle<MasterOutlineProgram> base,
                                                     const SubstitutionRequest& request,
                                                     std::span<const uint16_t> widths)
    : CharstringProgram(ctx, base->FontData(), 2),
      base_(std::move(base)),
      family_(family),
      metrics_(MultipleMasterFontMetrics(family)),
      flags_(request.flags) {
  stem_v_ = request.stem_v == 0 ? metrics_.default_stem_v
                                : std::clamp<int32_t>(request.stem_v, kMinStemV, kMaxStemV);
  cap_height_ = family == MultipleMasterFamily::kSerif ? kSerifCapHeight : kSansCapHeight;
  const int32_t masters_x_height = metrics_.x_height;
  x_height_ = request.x_height == 0
                  ? masters_x_height
                  : std::clamp<int32_t>(request.x_height, kMinXHeight, masters_x_height);
  italic_angle_ = std::clamp<int32_t>(request.italic_angle, -45, 45);
  slant_ = SlantOfItalicAngle(italic_angle_);

  const Fixed cap_ratio = RatioAtMostOne(cap_height_, metrics_.cap_height);
  Fixed x_ratio;
  if ((flags_ & kFontFlagSmallCap) != 0) {
    x_ratio = RatioAtMostOne(x_height_, metrics_.cap_height);
  } else if ((flags_ & kFontFlagAllCap) == 0) {
    x_ratio = RatioAtMostOne(x_height_, masters_x_height);
  } else {
    x_ratio = cap_ratio;
  }
  cap_group_ = MakeGroup(cap_ratio, metrics_);
  x_group_ = MakeGroup(x_ratio, metrics_);

  const size_t count = std::min<size_t>(widths.size(), kMultipleMasterGlyphCount);
  std::copy_n(widths.begin(), count, widths_);

  // The box holds the widest requested glyph and the slant.
  box_ = base_->BoundingBox();
  const uint16_t widest = *std::max_element(std::begin(widths_), std::end(widths_));
  const Fixed widest_em = static_cast<Fixed>((int64_t{widest} << 16) / 1000);
  if (widest_em > box_.x1 && box_.x1 > 0) {
    box_.x0 = static_cast<Fixed>(
        std::clamp<int64_t>(int64_t{box_.x0} * widest_em / box_.x1, kFixedMin, kFixedMax));
    box_.x1 = widest_em;
  }
  if (slant_ <= 0) {
    box_.x1 = FixedAddSaturated(box_.x1, FixedMul(box_.y0, slant_));
    box_.x0 = FixedAddSaturated(box_.x0, FixedMul(box_.y1, slant_));
  } else {
    box_.x1 = FixedAddSaturated(box_.x1, FixedMul(box_.y1, slant_));
    box_.x0 = FixedAddSaturated(box_.x0, FixedMul(box_.y0, slant_));
  }
}

MultipleMasterFontProgram::GlyphFit MultipleMasterFontProgram::FitGlyph(uint32_t glyph) const {
  GlyphFit result;
  if (glyph >= kMultipleMasterGlyphCount || widths_[glyph] == 0) return result;
  const Fixed width = static_cast<Fixed>(std::min<int32_t>(widths_[glyph], kMaxFittedWidth) << 16);
  const uint32_t capital = CapitalFormGlyph(glyph);
  const MasterGroup& group = capital == glyph ? cap_group_ : x_group_;
  result.drawn_glyph = (flags_ & (kFontFlagAllCap | kFontFlagSmallCap)) != 0 ? capital : glyph;
  Fixed master_widths[4];
  for (int m = 0; m < 4; ++m) {
    master_widths[m] = static_cast<Fixed>(
        int64_t{metrics_.advance_widths[result.drawn_glyph][m]} * group.ratio);
  }
  // A glyph with limits may be blended beyond the masters, as far as its outline stays sound.
  const DesignLimits* limits =
      metrics_.limits != nullptr ? &metrics_.limits[result.drawn_glyph] : nullptr;
  result.fit = FitDesignPoint(group.stems, master_widths, static_cast<Fixed>(stem_v_ << 16), width,
                              limits);
  const Fixed r = group.ratio;
  result.matrix = {r, 0, FixedMul(r, slant_), r, 0, 0};
  const Fixed blended = result.fit.blended_width;
  if (result.fit.outcome == DesignFitOutcome::kTooWide && blended > 0) {
    // width < blended here, so the quotient stays below 1.0.
    result.matrix.a = static_cast<Fixed>(int64_t{r} * width / blended);
  } else if (result.fit.outcome == DesignFitOutcome::kTooNarrow && r > 0) {
    // Half the room left over, in the outline's own units: the fitting matrix scales the
    // offset by r once more.
    const int64_t offset = (int64_t{width} - blended) * kFixedOne / (2 * int64_t{r});
    result.offset = static_cast<Fixed>(std::clamp<int64_t>(offset, kFixedMin, kFixedMax));
  }
  result.draw = true;
  return result;
}

void MultipleMasterFontProgram::DrawGlyph(GlyphOutlineSink& path, FixedMatrix& residual,
                                          uint32_t glyph, const FixedMatrix& m) {
  residual = FixedMatrix{};
  const GlyphFit fit = FitGlyph(glyph);
  if (!fit.draw) return;
  const BlendScope blend(*this, fit.fit.weights, fit.offset);
  CharstringProgram::DrawGlyph(path, residual, fit.drawn_glyph, ConcatMatrix(fit.matrix, m));
}

const char* const* MultipleMasterFontProgram::GlyphNames(Arena& arena) {
  auto* names = static_cast<const char**>(arena.Allocate(sizeof(const char*) * kMultipleMasterGlyphCount));
  for (uint32_t g = 0; g < kMultipleMasterGlyphCount; ++g) names[g] = StandardGlyphName(g);
  return names;
}

const char* const* MultipleMasterFontProgram::BuiltInEncoding(Arena& arena) {
  auto* names = static_cast<const char**>(arena.Allocate(sizeof(const char*) * 256));
  for (int32_t code = 0; code < 256; ++code) names[code] = StandardEncodingName(code);
  return names;
}

size_t MultipleMasterFontProgram::MemorySize() const {
  return FontProgram::MemorySize() + sizeof(*this) - sizeof(FontProgram);
}

CountedHandle<ScaledFont> MultipleMasterFontProgram::CreateScaledFont(const FixedMatrix& m) {
  return MakeCounted<OutlineScaledFont>(Context(), Context(), m, *this);
}

const uint8_t* MultipleMasterFontProgram::LoadCharstring(DataSourceStream* stream, Arena& arena,
                                                         const CharstringLocation& range) {
  return base_->LoadCharstring(stream, arena, range);
}
const uint8_t* MultipleMasterFontProgram::LoadGlobalSubr(DataSourceStream* stream, Arena& arena,
                                                         const CharstringLocation& range) {
  return base_->LoadGlobalSubr(stream, arena, range);
}
const uint8_t* MultipleMasterFontProgram::LoadLocalSubr(DataSourceStream* stream, Arena& arena,
                                                        const CharstringLocation& range) {
  return base_->LoadLocalSubr(stream, arena, range);
}
CharstringLocation MultipleMasterFontProgram::CharstringRange(DataSourceStream* stream,
                                                              uint32_t glyph) {
  return base_->CharstringRange(stream, glyph);
}
CharstringLocation MultipleMasterFontProgram::GlobalSubrRange(DataSourceStream* stream,
                                                              int64_t index) {
  return base_->GlobalSubrRange(stream, index);
}
CharstringLocation MultipleMasterFontProgram::LocalSubrRange(DataSourceStream* stream,
                                                             const CffFontDict& dict,
                                                             int64_t index) {
  return base_->LocalSubrRange(stream, dict, index);
}
uint32_t MultipleMasterFontProgram::StandardCodeToGlyph(int32_t code) {
  return base_->StandardCodeToGlyph(code);
}
CharstringProgram::ResolvedGlyph MultipleMasterFontProgram::ResolveGlyph(uint32_t requested) {
  return base_->ResolveGlyph(requested);
}
void MultipleMasterFontProgram::DrawResolvedGlyph(DataSourceStream* stream, GlyphOutlineSink& path,
                                                  const ResolvedGlyph& resolved,
                                                  const FixedMatrix& matrix) {
  base_->DrawBlended(*this, stream, path, resolved, matrix);
}

}  // namespace scryva
