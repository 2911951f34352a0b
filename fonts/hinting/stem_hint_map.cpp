#include "fonts/hinting/stem_hint_map.h"

#include <algorithm>

#include "fonts/programs/cff_font_dict.h"
#include "runtime/wrapping_int.h"

namespace scryva {

namespace {

constexpr Fixed RoundToPixel(Fixed v) {
  return static_cast<Fixed>((static_cast<uint32_t>(v) + 0x8000u) & 0xFFFF0000u);
}

Fixed Fraction(Fixed v) { return v & 0xFFFF; }

// The records of one stem, lower first; a ghost stem has only one of them.
struct StemRecords {
  StemEdge lower;
  StemEdge upper;
  bool has_lower = false;
  bool has_upper = false;
};

StemRecords MakeRecords(const StemPair& stem, Fixed start_y, Fixed d) {
  StemRecords r;
  const Fixed width = WrapSub32(stem.end, stem.start);
  const auto edge = [&](int32_t kind, Fixed y) {
    StemEdge e;
    e.kind = kind;
    e.glyph = WrapAdd32(y, start_y);
    e.device = FixedMul(e.glyph, d);
    e.slope = d;
    return e;
  };
  if (width == -21 * kFixedOne) {
    r.lower = edge(1, stem.end);
    r.has_lower = true;
  } else if (width == -20 * kFixedOne) {
    r.upper = edge(2, stem.start);
    r.has_upper = true;
  } else {
    r.lower = edge(4, std::min(stem.start, stem.end));
    r.upper = edge(8, std::max(stem.start, stem.end));
    r.has_lower = r.has_upper = true;
  }
  return r;
}

// Moves both edges onto the first zone that holds one of them; false when none does.
bool AlignToZone(StemRecords& r, const BlueZoneSet& zones) {
  for (int32_t z = 0; z < zones.count; ++z) {
    const BlueZone& zone = zones.zones[z];
    const StemEdge* matched = zone.is_bottom ? (r.has_lower ? &r.lower : nullptr)
                                             : (r.has_upper ? &r.upper : nullptr);
    if (matched == nullptr) continue;
    if (int64_t{matched->glyph} < int64_t{zone.bottom} - zones.blue_fuzz ||
        int64_t{matched->glyph} > int64_t{zone.top} + zones.blue_fuzz) {
      continue;
    }
    Fixed target;
    if (zones.suppress_overshoot) {
      target = zone.flat;
    } else {
      target = RoundToPixel(matched->device);
      // Only a real overshoot shows: an edge on the flat side of its zone stays there even
      // when BlueShift is 0.
      const int64_t overshoot =
          zone.is_bottom ? int64_t{zone.top} - matched->glyph : int64_t{matched->glyph} - zone.bottom;
      if (overshoot > 0 && overshoot >= zones.blue_shift && zone.is_bottom) {
        target = std::min(target, WrapSub32(zone.flat, kFixedOne));
      } else if (overshoot > 0 && overshoot >= zones.blue_shift) {
        target = std::max(target, WrapAdd32(zone.flat, kFixedOne));
      }
    }
    const Fixed shift = WrapSub32(target, matched->device);
    if (r.has_lower) {
      r.lower.device = WrapAdd32(r.lower.device, shift);
      r.lower.kind |= kAlignedEdge;
    }
    if (r.has_upper) {
      r.upper.device = WrapAdd32(r.upper.device, shift);
      r.upper.kind |= kAlignedEdge;
    }
    return true;
  }
  return false;
}

}  // namespace

BlueZoneSet BuildBlueZones(const CffFontDict& dict, Fixed d) {
  BlueZoneSet set;
  set.scale = d;
  set.blue_shift = dict.blue_shift;
  set.blue_fuzz = dict.blue_fuzz;
  const auto add = [&](Fixed bottom, Fixed top, bool is_bottom) {
    if (top < bottom || set.count == 12) return;
    set.zones[set.count++] = {bottom, top, 0, is_bottom};
  };
  for (int32_t i = 0; i + 1 < dict.blue_values.count && i < 14; i += 2) {
    add(dict.blue_values.values[i], dict.blue_values.values[i + 1], i == 0);
  }
  for (int32_t i = 0; i + 1 < dict.other_blues.count && i < 10; i += 2) {
    add(dict.other_blues.values[i], dict.other_blues.values[i + 1], true);
  }
  Fixed height = 0;
  for (int32_t z = 0; z < set.count; ++z) {
    height = std::max(height, WrapSub32(set.zones[z].top, set.zones[z].bottom));
  }
  set.blue_scale = dict.blue_scale;
  if (height > 0) {
    const Fixed inverse = FixedDiv(kFixedOne, height);
    if (inverse < set.blue_scale) set.blue_scale = inverse;
    if (set.blue_scale == 0) set.blue_scale = FixedDiv(26214, height);
  }
  if (d < set.blue_scale) {
    set.suppress_overshoot = true;
    set.overshoot = FixedMul(kFixedHalf, WrapSub32(kFixedOne, FixedDiv(d, set.blue_scale)));
  }
  for (int32_t z = 0; z < set.count; ++z) {
    BlueZone& zone = set.zones[z];
    zone.flat = RoundToPixel(zone.is_bottom ? WrapSub32(FixedMul(zone.top, d), set.overshoot)
                                            : WrapAdd32(FixedMul(zone.bottom, d), set.overshoot));
  }
  return set;
}

bool StemHintMap::Insert(const StemEdge* lower, const StemEdge* upper) {
  const StemEdge& first = lower != nullptr ? *lower : *upper;
  int32_t i = 0;
  while (i < count_ && edges_[i].glyph <= first.glyph) ++i;
  const Fixed highest = upper != nullptr ? upper->device : first.device;
  if (i < count_) {
    const StemEdge& next = edges_[i];
    if ((next.kind & 8) != 0) return false;
    if (lower != nullptr && upper != nullptr && next.glyph < upper->glyph) return false;
    if (next.device < highest) return false;
  }
  if (i > 0 && edges_[i - 1].device > first.device) return false;
  const int32_t added = (lower != nullptr && upper != nullptr) ? 2 : 1;
  for (int32_t k = count_ - 1; k >= i; --k) edges_[k + added] = edges_[k];
  edges_[i] = first;
  if (added == 2) edges_[i + 1] = *upper;
  count_ += added;
  return true;
}

void StemHintMap::Snap() {
  int32_t i = 0;
  while (i < count_) {
    const bool pair = (edges_[i].kind & ~kAlignedEdge) == 4 && i + 1 < count_;
    const int32_t last = pair ? i + 1 : i;
    if ((edges_[i].kind & kAlignedEdge) == 0) {
      Fixed up = kFixedOne, down_magnitude = kFixedOne;
      for (int32_t k = i; k <= last; ++k) {
        const Fixed fraction = Fraction(edges_[k].device);
        up = std::min(up, fraction == 0 ? 0 : kFixedOne - fraction);
        down_magnitude = std::min(down_magnitude, fraction);
      }
      const Fixed down = -down_magnitude;
      const bool down_keeps_order = i == 0 || int64_t{edges_[i].device} + down >= edges_[i - 1].device;
      Fixed shift;
      if (last + 1 < count_ && int64_t{edges_[last].device} + up > edges_[last + 1].device) {
        shift = down_keeps_order ? down : 0;
      } else if (down_keeps_order) {
        shift = up <= down_magnitude ? up : down;
      } else {
        shift = up;
      }
      for (int32_t k = i; k <= last; ++k) edges_[k].device = WrapAdd32(edges_[k].device, shift);
    }
    i = last + 1;
  }
}

void StemHintMap::Build(const StemPair* horizontal, int32_t horizontal_count,
                        int32_t vertical_count, const HintMask& mask, Fixed start_y,
                        const BlueZoneSet& zones) {
  HintMask selected = mask;
  if (!mask.present) {
    selected = HintMask{};
    const int32_t total = std::min(horizontal_count + vertical_count, kMaxStemHints);
    for (int32_t k = 0; k < total; ++k) selected.bytes[k >> 3] |= uint8_t(0x80 >> (k & 7));
  }
  scale_ = zones.scale;
  count_ = 0;
  cached_ = 0;
  const int32_t stems = std::min(horizontal_count, kMaxStemHints);
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t s = 0; s < stems; ++s) {
      if (!selected.Selects(s)) continue;
      StemRecords r = MakeRecords(horizontal[s], start_y, scale_);
      if (pass == 0) {
        if (!AlignToZone(r, zones)) continue;
        selected.bytes[s >> 3] &= uint8_t(~(0x80 >> (s & 7)));
      }
      Insert(r.has_lower ? &r.lower : nullptr, r.has_upper ? &r.upper : nullptr);
    }
  }
  Snap();
  for (int32_t k = 1; k < count_; ++k) {
    const Fixed glyph_step = WrapSub32(edges_[k].glyph, edges_[k - 1].glyph);
    if (glyph_step != 0) {
      edges_[k - 1].slope = FixedDiv(WrapSub32(edges_[k].device, edges_[k - 1].device), glyph_step);
    }
  }
  valid_ = true;
}

Fixed StemHintMap::Map(Fixed y) {
  if (count_ == 0) return FixedMul(y, scale_);
  int32_t i = cached_;
  while (i + 1 < count_ && y >= edges_[i + 1].glyph) ++i;
  while (i > 0 && y < edges_[i].glyph) --i;
  cached_ = i;
  const StemEdge& e = edges_[i];
  const Fixed slope = i == 0 && y < e.glyph ? scale_ : e.slope;
  return WrapAdd32(FixedMul(WrapSub32(y, e.glyph), slope), e.device);
}

}  // namespace scryva
