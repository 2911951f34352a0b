#include "colour/icc/icc_converters.h"

#include <algorithm>
#include <cstring>

#include "colour/device_gamma.h"
#include "colour/icc/cache_cost_meter.h"
#include "colour/icc/clut_stage.h"
#include "colour/icc/icc_signature.h"
#include "colour/icc/icc_transform_builder.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"

namespace scryva {

namespace {

Fixed LoadWord(const uint8_t* p) {
  Fixed v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

void StoreWord(uint8_t* p, Fixed v) { std::memcpy(p, &v, sizeof(v)); }

void RunChainOn(const IccStage* head, Fixed* values) {
  for (const IccStage* stage = head; stage != nullptr; stage = stage->next.Get()) stage->Apply(values);
}

// The key-cache slot of a pixel: the low bits of each byte. Noisy photographs change the low
// bits of every channel from pixel to pixel; 4,096 slots keep most of a neighbourhood's colours.
template <int32_t kInputs>
inline uint32_t KeyIndex(uint32_t key) {
  if constexpr (kInputs == 1) {
    return key & 0xFF;
  } else if constexpr (kInputs == 3) {
    return (key & 0xF) | ((key >> 4) & 0xF0) | ((key >> 8) & 0xF00);
  } else if constexpr (kInputs == 4) {
    return (key & 7) | ((key >> 5) & 0x38) | ((key >> 10) & 0x1C0) | ((key >> 15) & 0xE00);
  } else {
    uint32_t index = 0;
    for (int32_t i = 0; i < kInputs; ++i) index |= ((key >> (8 * i)) & 3) << (2 * i);
    return index;
  }
}

uint32_t KeyIndexFor(int32_t inputs, uint32_t key) {
  switch (inputs) {
    case 1:
      return KeyIndex<1>(key);
    case 3:
      return KeyIndex<3>(key);
    case 2:
      return KeyIndex<2>(key);
    default:
      return KeyIndex<4>(key);
  }
}

}  // namespace

IccSampleConverter::IccSampleConverter(EngineContext& ctx, Arena& arena,
                                       IccTransformHandle transform)
    : transform_(std::move(transform)),
      inputs_(transform_->input_count),
      outputs_(transform_->output_count) {
  (void)ctx;
  for (const IccStage* s = transform_->head.Get(); s != nullptr; s = s->next.Get()) ++stage_count_;
  stages_ = static_cast<const IccStage**>(arena.Allocate(sizeof(IccStage*) * static_cast<size_t>(stage_count_ + 1)));
  int32_t i = 0;
  for (const IccStage* s = transform_->head.Get(); s != nullptr; s = s->next.Get()) stages_[i++] = s;

  // Leading tone curves see only the 256 values of a byte: tabulate them.
  while (first_stage_ < stage_count_ && stages_[first_stage_]->StageKind() == IccStage::kCurve &&
         stages_[first_stage_]->CurveChannel() >= 0 && stages_[first_stage_]->CurveChannel() < inputs_) {
    if (curve_tables_ == nullptr) {
      curve_tables_ = static_cast<Fixed*>(arena.Allocate(sizeof(Fixed) * 256 * static_cast<size_t>(inputs_)));
      for (int32_t c = 0; c < inputs_; ++c) {
        for (int32_t b = 0; b < 256; ++b) curve_tables_[c * 256 + b] = ByteToFixed(static_cast<uint8_t>(b));
      }
    }
    const IccStage& stage = *stages_[first_stage_];
    const int32_t c = stage.CurveChannel();
    for (int32_t b = 0; b < 256; ++b) {
      Fixed v[kIccMaxChannels] = {};
      v[c] = curve_tables_[c * 256 + b];
      stage.Apply(v);
      curve_tables_[c * 256 + b] = v[c];
    }
    ++first_stage_;
  }
  if (first_stage_ < stage_count_ && stages_[first_stage_]->StageKind() == IccStage::kClut &&
      static_cast<const ClutStage*>(stages_[first_stage_])->InputCount() == inputs_) {
    clut_ = static_cast<const ClutStage*>(stages_[first_stage_]);
    const size_t cells = 256 * static_cast<size_t>(inputs_);
    cell_bases_ = static_cast<uint32_t*>(arena.Allocate(sizeof(uint32_t) * cells));
    cell_fractions_ = static_cast<Fixed*>(arena.Allocate(sizeof(Fixed) * cells));
    for (int32_t c = 0; c < inputs_; ++c) {
      for (int32_t b = 0; b < 256; ++b) {
        const Fixed value = curve_tables_ != nullptr ? curve_tables_[c * 256 + b] : ByteToFixed(static_cast<uint8_t>(b));
        clut_->Locate(c, value, cell_bases_[c * 256 + b], cell_fractions_[c * 256 + b]);
      }
    }
    ++first_stage_;
  }

  entries_ = inputs_ == 3 || inputs_ == 4 ? 4096 : 256;
  keys_ = static_cast<uint32_t*>(arena.Allocate(sizeof(uint32_t) * static_cast<size_t>(entries_)));
  std::fill(keys_, keys_ + entries_, 0u);
  keys_[0] = 1;  // no pixel packs to 1 at slot 0, so the fresh slot never matches
  results_ = static_cast<uint8_t*>(arena.Allocate(static_cast<size_t>(entries_ * outputs_)));
  std::fill(results_, results_ + entries_ * outputs_, uint8_t{0});

  tail_stage_ = stage_count_;
  while (tail_stage_ > first_stage_ && stages_[tail_stage_ - 1]->ActsPerChannel()) --tail_stage_;
  arena_ = &arena;
  if (tail_stage_ > first_stage_) {
    middle_kinds_ = static_cast<MiddleKind*>(arena.Allocate(sizeof(MiddleKind) * static_cast<size_t>(tail_stage_ - first_stage_)));
    for (int32_t k = first_stage_; k < tail_stage_; ++k) {
      const IccStage* stage = stages_[k];
      MiddleKind& kind = middle_kinds_[k - first_stage_];
      kind = MiddleKind::kVirtual;
      if (dynamic_cast<const ClampStage*>(stage) != nullptr) kind = MiddleKind::kClamp;
      if (dynamic_cast<const MatrixStage*>(stage) != nullptr) kind = MiddleKind::kMatrix;
      if (dynamic_cast<const LabToXyzStage*>(stage) != nullptr) kind = MiddleKind::kLabToXyz;
    }
  }
  if (inputs_ == 3 && tail_stage_ == first_stage_ + 1 && stages_[first_stage_]->StageKind() == IccStage::kMatrix) {
    const ColorMatrix& matrix = static_cast<const MatrixStage*>(stages_[first_stage_])->Matrix();
    matrix_products_ = static_cast<Fixed*>(arena.Allocate(sizeof(Fixed) * 9 * 256));
    for (int32_t r = 0; r < 3; ++r) {
      for (int32_t c = 0; c < 3; ++c) {
        for (int32_t b = 0; b < 256; ++b) {
          const Fixed value = curve_tables_ != nullptr ? curve_tables_[c * 256 + b] : ByteToFixed(static_cast<uint8_t>(b));
          matrix_products_[(r * 3 + c) * 256 + b] = FixedMul(matrix.m[r][c], value);
        }
      }
      matrix_offsets_[r] = matrix.m[r][3];
    }
  }

  if (inputs_ == 1) {
    whole_ = static_cast<uint8_t*>(arena.Allocate(static_cast<size_t>(256 * outputs_)));
    for (int32_t b = 0; b < 256; ++b) {
      const uint8_t byte = static_cast<uint8_t>(b);
      RunChain(&byte, 1, whole_ + b * outputs_);
    }
  }
}

void IccSampleConverter::RunChain(const uint8_t* source, ptrdiff_t source_step, uint8_t* out) {
  Fixed v[kIccMaxChannels] = {};
  if (matrix_products_ != nullptr) {
    // The matrix stage's sums, exact in 64 bits and wrapped to 32, negatives limited to 0.
    const uint8_t b0 = source[0], b1 = source[source_step], b2 = source[2 * source_step];
    for (int32_t r = 0; r < 3; ++r) {
      const Fixed* row = matrix_products_ + r * 3 * 256;
      const int64_t sum = int64_t{row[b0]} + row[256 + b1] + row[512 + b2] + matrix_offsets_[r];
      const Fixed value = static_cast<Fixed>(static_cast<uint32_t>(sum));
      v[r] = value < 0 ? 0 : value;
    }
    RunTail(v, out);
    return;
  }
  StartChain(source, source_step, v);
  RunMiddle(&v, 1);
  RunTail(v, out);
}

void IccSampleConverter::StartChain(const uint8_t* source, ptrdiff_t source_step, Fixed* v) const {
  for (int32_t i = 0; i < inputs_; ++i) {
    const uint8_t b = source[i * source_step];
    v[i] = curve_tables_ != nullptr ? curve_tables_[i * 256 + b] : ByteToFixed(b);
  }
  if (clut_ != nullptr) {
    uint32_t base[kIccMaxChannels];
    Fixed fraction[kIccMaxChannels];
    for (int32_t i = 0; i < inputs_; ++i) {
      const uint8_t b = source[i * source_step];
      base[i] = cell_bases_[i * 256 + b];
      fraction[i] = cell_fractions_[i * 256 + b];
    }
    clut_->ApplyLocated(base, fraction, v);
  }
}

void IccSampleConverter::RunMiddle(Fixed (*values)[kIccMaxChannels], int32_t count) const {
  for (int32_t s = first_stage_; s < tail_stage_; ++s) {
    // The common stages of the middle by name, so that their Apply inlines.
    const IccStage* stage = stages_[s];
    switch (middle_kinds_[s - first_stage_]) {
      case MiddleKind::kClamp:
        for (int32_t x = 0; x < count; ++x) static_cast<const ClampStage*>(stage)->Apply(values[x]);
        break;
      case MiddleKind::kMatrix:
        for (int32_t x = 0; x < count; ++x) static_cast<const MatrixStage*>(stage)->Apply(values[x]);
        break;
      case MiddleKind::kLabToXyz:
        for (int32_t x = 0; x < count; ++x) static_cast<const LabToXyzStage*>(stage)->Apply(values[x]);
        break;
      case MiddleKind::kVirtual:
        for (int32_t x = 0; x < count; ++x) stage->Apply(values[x]);
        break;
    }
  }
}

void IccSampleConverter::RunTail(Fixed* v, uint8_t* out) {
  if (tail_bytes_ == nullptr && tail_stage_ < stage_count_ && outputs_ <= kIccMaxChannels &&
      ++chain_runs_ == kRunsBeforeTailTables) {
    // Only converters that run the chain this often pay for the tables.
    const size_t count = static_cast<size_t>(kTailValues) * static_cast<size_t>(outputs_);
    tail_bytes_ = static_cast<uint16_t*>(arena_->Allocate(count * sizeof(uint16_t)));
    if (tail_bytes_ != nullptr) std::fill_n(tail_bytes_, count, kTailUnknown);
  }
  bool known = tail_bytes_ != nullptr;
  for (int32_t o = 0; known && o < outputs_; ++o) {
    if (v[o] < 0 || v[o] >= kTailValues) {
      known = false;
      break;
    }
    uint16_t& slot = tail_bytes_[o * kTailValues + v[o]];
    if (slot == kTailUnknown) {
      // The channel alone through the tail: its stages never mix channels.
      Fixed alone[kIccMaxChannels] = {};
      alone[o] = v[o];
      for (int32_t s = tail_stage_; s < stage_count_; ++s) stages_[s]->Apply(alone);
      slot = FixedToByte(alone[o]);
    }
    out[o] = static_cast<uint8_t>(slot);
  }
  if (known) return;
  for (int32_t s = tail_stage_; s < stage_count_; ++s) stages_[s]->Apply(v);
  for (int32_t o = 0; o < outputs_; ++o) out[o] = FixedToByte(v[o]);
}

template <int32_t kInputs>
int32_t IccSampleConverter::ConvertRow(uint8_t* d, ptrdiff_t d_pixel, ptrdiff_t d_step,
                                       const uint8_t* s, ptrdiff_t s_pixel, ptrdiff_t s_step,
                                       int32_t count) {
  const int32_t outputs = outputs_;
  int32_t misses = 0;
  for (int32_t x = 0; x < count; ++x, d += d_pixel, s += s_pixel) {
    uint32_t key = 0;
    for (int32_t i = 0; i < kInputs; ++i) key |= static_cast<uint32_t>(s[i * s_step]) << (8 * i);
    const uint32_t index = KeyIndex<kInputs>(key);
    uint8_t* result = results_ + index * static_cast<uint32_t>(outputs);
    if (keys_[index] != key) {
      RunChain(s, s_step, result);
      keys_[index] = key;
      ++misses;
    }
    for (int32_t o = 0; o < outputs; ++o) d[o * d_step] = result[o];
  }
  return misses;
}

void IccSampleConverter::ConvertRowDirect(uint8_t* d, ptrdiff_t d_pixel, ptrdiff_t d_step,
                                          const uint8_t* s, ptrdiff_t s_pixel, ptrdiff_t s_step,
                                          int32_t count) {
  uint8_t result[kIccMaxChannels];
  if (matrix_products_ == nullptr) {
    // Each part of the chain (and each stage between) over a run of pixels before the next:
    // the pixels' table loads and lerps, which wait on one another within a pixel, overlap
    // across pixels.
    constexpr int32_t kRun = 32;
    Fixed values[kRun][kIccMaxChannels];
    while (count > 0) {
      const int32_t n = std::min(count, kRun);
      for (int32_t x = 0; x < n; ++x) {
        std::fill_n(values[x], kIccMaxChannels, Fixed{0});
        StartChain(s + x * s_pixel, s_step, values[x]);
      }
      RunMiddle(values, n);
      for (int32_t x = 0; x < n; ++x, d += d_pixel) {
        RunTail(values[x], result);
        for (int32_t o = 0; o < outputs_; ++o) d[o * d_step] = result[o];
      }
      s += n * s_pixel;
      count -= n;
    }
    return;
  }
  if (d_step == 1 && outputs_ == 3) {
    for (int32_t x = 0; x < count; ++x, d += d_pixel, s += s_pixel) {
      RunChain(s, s_step, result);
      d[0] = result[0];
      d[1] = result[1];
      d[2] = result[2];
    }
    return;
  }
  for (int32_t x = 0; x < count; ++x, d += d_pixel, s += s_pixel) {
    RunChain(s, s_step, result);
    for (int32_t o = 0; o < outputs_; ++o) d[o * d_step] = result[o];
  }
}

void IccSampleConverter::ConvertRect(const PlaneDescriptor& destination,
                                     const PlaneDescriptor& source, const IntRect& rect) {
  if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1) return;
  const PlaneSteps& ds = *destination.steps;
  const PlaneSteps& ss = *source.steps;
  const int32_t count = rect.x1 - rect.x0;
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    uint8_t* d = PlanePixelAddress(destination, rect.x0, y) + ds.first_offset;
    const uint8_t* s = PlanePixelAddress(source, rect.x0, y) + ss.first_offset;
    if (whole_ != nullptr) {
      for (int32_t x = 0; x < count; ++x, d += ds.pixel_step, s += ss.pixel_step) {
        const uint8_t* result = whole_ + s[0] * outputs_;
        for (int32_t o = 0; o < outputs_; ++o) d[o * ds.component_step] = result[o];
      }
      continue;
    }
    if (rows_past_cache_ > 0 && outputs_ <= kIccMaxChannels) {
      --rows_past_cache_;
      ConvertRowDirect(d, ds.pixel_step, ds.component_step, s, ss.pixel_step, ss.component_step, count);
      continue;
    }
    int32_t misses = 0;
    switch (inputs_) {
      case 3:
        misses = ConvertRow<3>(d, ds.pixel_step, ds.component_step, s, ss.pixel_step, ss.component_step, count);
        break;
      case 4:
        misses = ConvertRow<4>(d, ds.pixel_step, ds.component_step, s, ss.pixel_step, ss.component_step, count);
        break;
      default:
        misses = ConvertRow<2>(d, ds.pixel_step, ds.component_step, s, ss.pixel_step, ss.component_step, count);
        break;
    }
    // Below seven misses in eight the cache pays; rows too short to tell keep it.
    if (count >= 64 && misses * 8 > count * 7) rows_past_cache_ = kRowsPastCache;
  }
}

void IccSampleConverter::ConvertPixel(uint8_t* destination, ptrdiff_t destination_step,
                                      const uint8_t* source, ptrdiff_t source_step) {
  uint32_t key = 0;
  for (int32_t i = 0; i < inputs_; ++i) key |= static_cast<uint32_t>(source[i * source_step]) << (8 * i);
  const uint32_t index = KeyIndexFor(inputs_, key);
  uint8_t* result = results_ + index * static_cast<uint32_t>(outputs_);
  if (keys_[index] != key) {
    RunChain(source, source_step, result);
    keys_[index] = key;
  }
  for (int32_t o = 0; o < outputs_; ++o) destination[o * destination_step] = result[o];
}

namespace {

void RunBytesThrough(const IccStage* chain, int32_t n, uint8_t* destination,
                     ptrdiff_t destination_step, const uint8_t* source, ptrdiff_t source_step) {
  Fixed v[kIccMaxChannels] = {};
  for (int32_t i = 0; i < n; ++i) v[i] = ByteToFixed(source[i * source_step]);
  RunChainOn(chain, v);
  for (int32_t i = 0; i < n; ++i) destination[i * destination_step] = FixedToByte(v[i]);
}

void RunValuesThrough(const IccStage* chain, int32_t n, uint8_t* destination,
                      ptrdiff_t destination_step, const uint8_t* source, ptrdiff_t source_step) {
  Fixed v[kIccMaxChannels] = {};
  for (int32_t i = 0; i < n; ++i) v[i] = LoadWord(source + i * source_step);
  RunChainOn(chain, v);
  for (int32_t i = 0; i < n; ++i) StoreWord(destination + i * destination_step, v[i]);
}

}  // namespace

void IccSampleConverter::EncodePixel(uint8_t* destination, ptrdiff_t destination_step,
                                     const uint8_t* source, ptrdiff_t source_step) {
  RunBytesThrough(transform_->encode.Get(), outputs_, destination, destination_step, source, source_step);
}

void IccSampleConverter::DecodePixel(uint8_t* destination, ptrdiff_t destination_step,
                                     const uint8_t* source, ptrdiff_t source_step) {
  RunBytesThrough(transform_->decode.Get(), outputs_, destination, destination_step, source, source_step);
}

IccValueConverter::IccValueConverter(EngineContext&, IccTransformHandle transform,
                                     const IccProfileColorSpace& source)
    : transform_(std::move(transform)),
      inputs_(transform_->input_count),
      outputs_(transform_->output_count) {
  const std::span<const Fixed> range = source.Range();
  if (range.size() >= static_cast<size_t>(2 * inputs_)) {
    for (int32_t i = 0; i < 2 * inputs_; ++i) ranges_[i] = range[static_cast<size_t>(i)];
    has_ranges_ = true;
  } else if (source.color_space == kIccLab) {
    static constexpr Fixed kLabRange[6] = {0, 100 * kFixedOne, -128 * kFixedOne, 127 * kFixedOne,
                                           -128 * kFixedOne, 127 * kFixedOne};
    for (int32_t i = 0; i < 6; ++i) ranges_[i] = kLabRange[i];
    has_ranges_ = true;
  }
}

void IccValueConverter::ConvertRect(const PlaneDescriptor& destination,
                                    const PlaneDescriptor& source, const IntRect& rect) {
  ForEachPixel(destination, source, rect, [this](uint8_t* d, ptrdiff_t ds, const uint8_t* s, ptrdiff_t ss) {
    ConvertPixel(d, ds, s, ss);
  });
}

void IccValueConverter::ConvertPixel(uint8_t* destination, ptrdiff_t destination_step,
                                     const uint8_t* source, ptrdiff_t source_step) {
  Fixed v[kIccMaxChannels] = {};
  for (int32_t i = 0; i < inputs_; ++i) {
    const Fixed x = LoadWord(source + i * source_step);
    if (has_ranges_) {
      const Fixed lo = ranges_[2 * i];
      const Fixed hi = ranges_[2 * i + 1];
      v[i] = hi > lo ? FixedDiv(std::clamp(x, lo, hi) - lo, hi - lo) : 0;
    } else {
      v[i] = std::clamp<Fixed>(x, 0, kFixedOne);
    }
  }
  RunStages(*transform_, v);
  for (int32_t o = 0; o < outputs_; ++o) StoreWord(destination + o * destination_step, v[o]);
}

void IccValueConverter::EncodePixel(uint8_t* destination, ptrdiff_t destination_step,
                                    const uint8_t* source, ptrdiff_t source_step) {
  RunValuesThrough(transform_->encode.Get(), outputs_, destination, destination_step, source, source_step);
}

void IccValueConverter::DecodePixel(uint8_t* destination, ptrdiff_t destination_step,
                                    const uint8_t* source, ptrdiff_t source_step) {
  RunValuesThrough(transform_->decode.Get(), outputs_, destination, destination_step, source, source_step);
}

void PassThroughConverter::ConvertRect(const PlaneDescriptor& destination,
                                       const PlaneDescriptor& source, const IntRect& rect) {
  ForEachPixel(destination, source, rect, [this](uint8_t* d, ptrdiff_t ds, const uint8_t* s, ptrdiff_t ss) {
    ConvertPixel(d, ds, s, ss);
  });
}

void PassThroughConverter::ConvertPixel(uint8_t* destination, ptrdiff_t destination_step,
                                        const uint8_t* source, ptrdiff_t source_step) {
  if (values_) {
    if (split_) {
      GammaDecodeValues(destination, destination_step, source, source_step, components_);
      return;
    }
    for (int32_t k = 0; k < components_; ++k) {
      StoreWord(destination + k * destination_step,
                std::clamp<Fixed>(LoadWord(source + k * source_step), 0, kFixedOne));
    }
    return;
  }
  for (int32_t k = 0; k < components_; ++k) {
    const uint8_t b = source[k * source_step];
    destination[k * destination_step] = split_ ? GammaDecodeByte(b) : b;
  }
}

IccTransformHandle TransformForConverter(IccProfileColorSpace& source,
                                         IccProfileColorSpace& destination, int32_t intent,
                                         int32_t cache_kind, bool split) {
  IccProfileColorSpace::SourceTransform& cached = source.source_transform;
  if (cached.transform && cached.destination_serial == destination.serial &&
      cached.intent == intent && cached.split == split) {
    if (cache_kind == kConverterForValues && !cached.transform->result_cache) {
      cached.transform->MakeResultCache();
    }
    return cached.transform;
  }
  IccTransformHandle transform = BuildIccTransform(source, destination, intent, cache_kind, split, true);
  cached.destination_serial = destination.serial;
  cached.intent = intent;
  cached.split = split;
  cached.transform = transform;
  return transform;
}

namespace {

IccProfileColorSpace& DestinationProfile(EngineContext& ctx, ColorSpace& destination) {
  auto* profile = dynamic_cast<IccProfileColorSpace*>(&destination);
  if (profile == nullptr) ThrowRuntimeError(ctx, kUnsupported);
  return *profile;
}

// Letting go of the data source once the tables were read.
void ReleaseSourceWhenUnshared(IccProfileColorSpace& profile) {
  if (profile.source && profile.source->ReferenceCount() == 1) profile.source.Release();
}

}  // namespace

ColorConverter* MakeIccSampleConverter(IccProfileColorSpace& source, ColorSpace& destination,
                                       int32_t intent, int32_t cache_kind, bool split) {
  EngineContext& ctx = source.Context();
  Arena& arena = ctx.CurrentTask().TransientArena();
  if (source.Equals(destination)) {
    return arena.New<PassThroughConverter>(source.ComponentCount(), false, split);
  }
  IccProfileColorSpace& target = DestinationProfile(ctx, destination);
  const CacheCostMeter meter(source);
  IccTransformHandle transform = TransformForConverter(source, target, intent, cache_kind, split);
  ColorConverter* converter = arena.New<IccSampleConverter>(ctx, arena, std::move(transform));
  ReleaseSourceWhenUnshared(source);
  return converter;
}

ColorConverter* MakeIccValueConverter(IccProfileColorSpace& source, ColorSpace& destination,
                                      int32_t intent, int32_t cache_kind, bool split) {
  EngineContext& ctx = source.Context();
  Arena& arena = ctx.CurrentTask().TransientArena();
  if (source.Equals(destination)) {
    return arena.New<PassThroughConverter>(source.ComponentCount(), true, split);
  }
  IccProfileColorSpace& target = DestinationProfile(ctx, destination);
  const CacheCostMeter meter(source);
  IccTransformHandle transform = TransformForConverter(source, target, intent, cache_kind, split);
  ColorConverter* converter = arena.New<IccValueConverter>(ctx, std::move(transform), source);
  ReleaseSourceWhenUnshared(source);
  return converter;
}

ColorConverter* IccProfileColorSpace::CreateSampleConverter(ColorSpace& destination, int32_t intent,
                                                            int32_t cache_kind, bool split) {
  return MakeIccSampleConverter(*this, destination, intent, cache_kind, split);
}

ColorConverter* IccProfileColorSpace::CreateValueConverter(ColorSpace& destination, int32_t intent,
                                                           int32_t cache_kind, bool split) {
  return MakeIccValueConverter(*this, destination, intent, cache_kind, split);
}

}  // namespace scryva
