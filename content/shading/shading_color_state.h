#pragma once
// How a shading's parameters become destination bytes: through its function set, its colour
// space's converter and, for the one-parameter kinds, a 257-entry table.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "content/shading/shading_dictionary.h"
#include "content/shading/shading_paint_context.h"
#include "runtime/fixed.h"

namespace scryva {

class ColorConverter;
class ShadingColorTable;

class ShadingColorState {
 public:
  // `function_inputs`: what the function set must take (1 for t, 2 for (x, y)). A function set
  // whose shape differs from the colour space is runtime code 2.
  ShadingColorState(const ShadingPaintContext& context, const ShadingDictionary& dictionary,
                    int32_t function_inputs);
  ShadingColorState(const ShadingColorState&) = delete;
  ShadingColorState& operator=(const ShadingColorState&) = delete;

  EngineContext& Context() const { return *ctx_; }
  // No colour space: nothing can be painted.
  bool Disabled() const { return disabled_; }
  int32_t SourceCount() const { return source_count_; }
  int32_t DestinationCount() const { return destination_count_; }
  bool HasFunctions() const { return functions_ != nullptr; }

  // The 16.16 destination components (DestinationCount of them, clamped to [0, 1.0]) of the
  // inputs: through the functions when there are any, else the inputs are the components.
  void DestinationValues(Fixed* out, const Fixed* inputs);
  // One destination pixel, a byte per channel `byte_step` apart; through the table when one
  // is attached (the first input is then t).
  void ColorAt(uint8_t* bytes, ptrdiff_t byte_step, const Fixed* inputs);

  bool HasBackground() const { return has_background_; }
  const uint8_t* BackgroundBytes() const { return background_; }

  const ShadingColorTable* Table() const { return table_; }
  void AttachTable(const ShadingColorTable* table) { table_ = table; }

 private:
  EngineContext* ctx_ = nullptr;
  bool disabled_ = false;
  ShadingFunctionSet* functions_ = nullptr;
  ColorConverter* converter_ = nullptr;
  int32_t source_count_ = 0;
  int32_t destination_count_ = 0;
  Fixed source_[kMaxShadingComponents] = {};
  Fixed destination_[kMaxShadingComponents] = {};
  const ShadingColorTable* table_ = nullptr;
  // The inputs ColorAt reads, and the last ones it computed with their bytes: neighbouring
  // pixels of a flat triangle, or of a span whose parameter steps by less than one unit,
  // ask for the same colour, and a function set costs far more than the comparison.
  int32_t input_count_ = 0;
  bool remembered_ = false;
  Fixed remembered_inputs_[kMaxShadingComponents] = {};
  uint8_t remembered_bytes_[kMaxShadingComponents] = {};
  bool has_background_ = false;
  uint8_t background_[kMaxShadingComponents] = {};
};

// The colours at t0 + i x (t1 - t0) / 256 for i = 0 to 256.
class ShadingColorTable {
 public:
  ShadingColorTable(Fixed t0, Fixed t1, int32_t channels, uint8_t* bytes);
  // t clamped to [t0, t1] (either order), then the nearest entry.
  void Lookup(uint8_t* out, ptrdiff_t byte_step, Fixed t) const;
  // The entry index Lookup reads for t: 0 to 256.
  int32_t IndexOf(Fixed t) const;
  // The same index, found from `hint` (the index of a t nearby, 0 to 256) by comparing t with
  // the entries' first values; dividing only when t lies more than one entry away. Rows of a
  // shading step t a little at a time, so most pixels stay in their neighbour's entry.
  int32_t IndexFrom(Fixed t, int32_t hint) const {
    const int64_t p = Position(t);
    if (p >= first_[hint]) {
      if (p < first_[hint + 1]) return hint;
      if (hint + 2 <= kEntries && p < first_[hint + 2]) return hint + 1;
    } else if (hint > 0 && p >= first_[hint - 1]) {
      return hint - 1;
    }
    return IndexOf(t);
  }
  uint8_t* Entry(int32_t i) const { return bytes_ + static_cast<ptrdiff_t>(i) * channels_; }
  int32_t Channels() const { return channels_; }

 private:
  static constexpr int32_t kEntries = 257;
  // t clamped to the table's range, negated when the table runs downwards: the entry index
  // never decreases as this position grows.
  int64_t Position(Fixed t) const {
    const int64_t clamped = std::clamp(t, low_, high_);
    return t1_ < t0_ ? -clamped : clamped;
  }

  Fixed t0_;
  Fixed t1_;
  Fixed low_;
  Fixed high_;
  int32_t channels_;
  uint8_t* bytes_;
  // The least position of each entry (INT64_MAX for entries no t reaches), and INT64_MAX
  // past the last.
  int64_t first_[kEntries + 1];
};

// Fills a table over [t0, t1] from the state's colours (on the transient arena) and attaches
// it to the state.
void BuildShadingColorTable(ShadingColorState& state, Fixed t0, Fixed t1);

}  // namespace scryva
