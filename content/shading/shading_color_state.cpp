#include "content/shading/shading_color_state.h"

#include <algorithm>

#include "raster/constant_sources.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"

namespace scryva {

namespace {

// Entries of a colour table: 256 intervals and both ends.
constexpr int32_t kTableEntries = 257;

uint8_t ClampedByte(Fixed v) { return FixedToByte(std::clamp<Fixed>(v, 0, kFixedOne)); }

}  // namespace

ShadingColorState::ShadingColorState(const ShadingPaintContext& context,
                                     const ShadingDictionary& dictionary,
                                     int32_t function_inputs) {
  EngineContext& ctx = *context.ctx;
  ctx_ = &ctx;
  if (!dictionary.space || !context.destination) {
    disabled_ = true;
    return;
  }
  functions_ = dictionary.functions;
  source_count_ = dictionary.space->ComponentCount();
  destination_count_ = context.destination->ComponentCount();
  if (source_count_ > kMaxShadingComponents || destination_count_ > kMaxShadingComponents) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  if (functions_ != nullptr) functions_->CheckShape(function_inputs, source_count_);
  // An identity function reads inputs beyond those the shading declares: nothing is
  // remembered then, since the comparison would not cover all it reads.
  if (functions_ == nullptr) {
    input_count_ = source_count_;
  } else if (!functions_->HasIdentity()) {
    input_count_ = function_inputs;
  }
  converter_ = dictionary.space->CreateValueConverter(*context.destination, context.intent,
                                                      kConverterForValues, false);
  if (converter_ == nullptr) ThrowRuntimeError(ctx, kOutOfMemory);
  if (dictionary.HasBackground()) {
    std::copy_n(dictionary.background, source_count_, source_);
    converter_->ConvertPixel(reinterpret_cast<uint8_t*>(destination_), 4,
                             reinterpret_cast<const uint8_t*>(source_), 4);
    for (int32_t k = 0; k < destination_count_; ++k) background_[k] = ClampedByte(destination_[k]);
    has_background_ = true;
  }
}

void ShadingColorState::DestinationValues(Fixed* out, const Fixed* inputs) {
  if (functions_ != nullptr) {
    functions_->Evaluate(source_, inputs);
  } else {
    std::copy_n(inputs, source_count_, source_);
  }
  converter_->ConvertPixel(reinterpret_cast<uint8_t*>(out), 4,
                           reinterpret_cast<const uint8_t*>(source_), 4);
  for (int32_t k = 0; k < destination_count_; ++k) out[k] = std::clamp<Fixed>(out[k], 0, kFixedOne);
}

void ShadingColorState::ColorAt(uint8_t* bytes, ptrdiff_t byte_step, const Fixed* inputs) {
  if (table_ != nullptr) {
    table_->Lookup(bytes, byte_step, inputs[0]);
    return;
  }
  if (remembered_ && input_count_ > 0 && std::equal(inputs, inputs + input_count_, remembered_inputs_)) {
    for (int32_t k = 0; k < destination_count_; ++k) bytes[k * byte_step] = remembered_bytes_[k];
    return;
  }
  DestinationValues(destination_, inputs);
  for (int32_t k = 0; k < destination_count_; ++k) {
    remembered_bytes_[k] = FixedToByte(destination_[k]);
    bytes[k * byte_step] = remembered_bytes_[k];
  }
  std::copy_n(inputs, input_count_, remembered_inputs_);
  remembered_ = true;
}

ShadingColorTable::ShadingColorTable(Fixed t0, Fixed t1, int32_t channels, uint8_t* bytes)
    : t0_(t0),
      t1_(t1),
      low_(std::min(t0, t1)),
      high_(std::max(t0, t1)),
      channels_(channels),
      bytes_(bytes) {
  // Entry k starts where the quotient in IndexOf reaches k - 1/2 entries:
  // (p - lowest) x 2^24 >= (k x 2^16 - 2^15) x |t1 - t0|. Each start is then checked against
  // IndexOf itself, so that IndexFrom agrees with it everywhere.
  const int64_t lowest = Position(t1_ < t0_ ? high_ : low_);
  const int64_t highest = Position(t1_ < t0_ ? low_ : high_);
  const int64_t span = highest - lowest;
  auto index_at = [&](int64_t p) { return IndexOf(static_cast<Fixed>(t1_ < t0_ ? -p : p)); };
  first_[0] = INT64_MIN;
  for (int32_t k = 1; k <= kEntries; ++k) {
    const int64_t m = int64_t{k} * kFixedOne - kFixedOne / 2;
    const int64_t offset = (m * span + (int64_t{1} << 24) - 1) >> 24;
    if (k == kEntries || span == 0 || offset > span) {
      first_[k] = INT64_MAX;
      continue;
    }
    int64_t p = lowest + offset;
    while (p < highest && index_at(p) < k) ++p;
    while (p > lowest && index_at(p - 1) >= k) --p;
    first_[k] = index_at(p) >= k ? p : INT64_MAX;
  }
}

int32_t ShadingColorTable::IndexOf(Fixed t) const {
  if (t1_ == t0_) return 0;
  const int64_t clamped = std::clamp(t, low_, high_);
  // (t - t0) x 256 needs more than 32 bits once the Domain spans 128 or more.
  const int64_t scaled = (clamped - int64_t{t0_}) * 256 * kFixedOne;
  const int64_t span = int64_t{t1_} - t0_;
  // The quotient is the 16.16 index, never negative once t is clamped; rounded to the
  // nearest entry.
  const int64_t index = scaled / span;
  const int64_t rounded = (index + 0x8000) >> 16;
  return static_cast<int32_t>(std::clamp<int64_t>(rounded, 0, kTableEntries - 1));
}

void ShadingColorTable::Lookup(uint8_t* out, ptrdiff_t byte_step, Fixed t) const {
  const uint8_t* entry = Entry(IndexOf(t));
  for (int32_t k = 0; k < channels_; ++k) out[k * byte_step] = entry[k];
}

void BuildShadingColorTable(ShadingColorState& state, Fixed t0, Fixed t1) {
  state.AttachTable(nullptr);
  // A one-parameter shading has no colour but what its functions give: without them the
  // parameter would be read as every component of the colour space.
  if (!state.HasFunctions()) ThrowRuntimeError(state.Context(), kMalformed);
  const int32_t n = state.DestinationCount();
  Arena& arena = state.Context().CurrentTask().TransientArena();
  auto* bytes = static_cast<uint8_t*>(arena.Allocate(static_cast<size_t>(kTableEntries * n)));
  // The step truncates toward zero, as the entries are spaced.
  const int64_t step = (int64_t{t1} - t0) / 256;
  for (int32_t i = 0; i < kTableEntries; ++i) {
    // The last entry is t1 itself, so that u = len gives exactly the colour at t1.
    const Fixed t = i == kTableEntries - 1 ? t1 : static_cast<Fixed>(t0 + step * i);
    state.ColorAt(bytes + static_cast<ptrdiff_t>(i) * n, 1, &t);
  }
  auto* table = arena.New<ShadingColorTable>(t0, t1, n, bytes);
  state.AttachTable(table);
}

}  // namespace scryva
