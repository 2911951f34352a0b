#include "fonts/hinting/truetype_scaling.h"

#include <algorithm>
#include <bit>

#include "fonts/hinting/truetype_arithmetic.h"

namespace scryva {

namespace {

int32_t DivideRounded(int64_t product, int64_t divisor) {
  if (product >= 0) return SaturateInt32((product + divisor / 2) / divisor);
  return SaturateInt32(-((divisor / 2 - product) / divisor));
}

}  // namespace

Scaler MakeScaler(Fixed ppem, Fixed units_per_em) {
  uint32_t p = static_cast<uint32_t>(ppem);
  uint32_t u = static_cast<uint32_t>(units_per_em);
  const uint32_t both = p | u;
  if (both != 0) {
    const int n = std::countr_zero(both) - 1;
    if (n > 0) {
      p >>= n;
      u >>= n;
    }
  }
  Scaler s;
  if (p < 0x2000000) {
    s.multiplier = static_cast<int32_t>(p << 6);
    s.divisor = static_cast<int32_t>(u);
  } else {
    s.multiplier = static_cast<int32_t>(p);
    s.divisor = static_cast<int32_t>(u >> 6);
  }
  if (s.divisor == 0) s.divisor = 1;
  s.scale = FixedDiv(s.multiplier, s.divisor);
  if (s.multiplier > 0x7FFF) {
    s.kind = kScalerMultiply;
  } else if (std::has_single_bit(static_cast<uint32_t>(s.divisor))) {
    s.kind = kScalerShift;
    s.shift = std::countr_zero(static_cast<uint32_t>(s.divisor));
  } else {
    s.kind = kScalerDivide;
  }
  return s;
}

int32_t ScaleValue(const Scaler& s, int32_t x) {
  switch (s.kind) {
    case kScalerMultiply:
      return FixedMul(x, s.scale);
    case kScalerShift:
      return SaturateInt32((int64_t{x} * s.multiplier + s.divisor / 2) >> s.shift);
    case kScalerDivide:
      return DivideRounded(int64_t{x} * s.multiplier, s.divisor);
  }
  return 0;
}

void ScaleValues(const Scaler& s, const int32_t* source, int32_t* destination, size_t count) {
  switch (s.kind) {
    case kScalerMultiply:
      for (size_t i = 0; i < count; ++i) destination[i] = FixedMul(source[i], s.scale);
      break;
    case kScalerShift: {
      const int64_t half = s.divisor / 2;
      for (size_t i = 0; i < count; ++i) {
        destination[i] = SaturateInt32((int64_t{source[i]} * s.multiplier + half) >> s.shift);
      }
      break;
    }
    case kScalerDivide:
      for (size_t i = 0; i < count; ++i) {
        destination[i] = DivideRounded(int64_t{source[i]} * s.multiplier, s.divisor);
      }
      break;
  }
}

void UnscaleValues(const Scaler& s, int32_t* values, size_t count) {
  const Fixed divisor = s.scale >> 6;
  for (size_t i = 0; i < count; ++i) values[i] = FixedDiv(values[i], divisor);
}

void RescaleValues(const Scaler& s, const int32_t* source, int32_t* destination, size_t count) {
  if (s.kind == kScalerShift && s.multiplier < 511) {
    const int64_t half = s.divisor / 2;
    for (size_t i = 0; i < count; ++i) {
      destination[i] = SaturateInt32((int64_t{source[i]} * s.multiplier + half) >> (s.shift + 6));
    }
  } else if (s.kind == kScalerMultiply) {
    for (size_t i = 0; i < count; ++i) destination[i] = FixedMul(source[i], s.scale >> 6);
  } else {
    // The divide kind, and a shift whose multiplier is too large for the exact form.
    for (size_t i = 0; i < count; ++i) {
      destination[i] = DivideRounded(int64_t{s.multiplier >> 6} * source[i], s.divisor);
    }
  }
}

TrueTypeSize MakeTrueTypeSize(const FixedMatrix& h, uint16_t units_per_em, bool force_integer_ppem) {
  TrueTypeSize size;
  size.hinting_matrix = h;
  size.upright = h.a > 0 && h.b == 0 && h.c == 0 && h.d < 0;
  const FixedMatrix& s = size.size_matrix =
      size.upright ? FixedMatrix{h.a, 0, 0, h.d, 0, 0} : FixedMatrix{h.a, -h.b, h.c, -h.d, 0, 0};
  size.x_ppem_exact = std::max(FixedAbs(s.a), FixedAbs(s.b));
  size.y_ppem_exact = std::max(FixedAbs(s.c), FixedAbs(s.d));
  size.x_ppem = size.x_ppem_exact;
  size.y_ppem = size.y_ppem_exact;
  if (force_integer_ppem) {
    size.x_ppem = static_cast<Fixed>((int64_t{size.x_ppem} + 0x8000) & ~int64_t{0xFFFF});
    size.y_ppem = static_cast<Fixed>((int64_t{size.y_ppem} + 0x8000) & ~int64_t{0xFFFF});
  }
  const Fixed upem = static_cast<Fixed>(units_per_em) << 16;
  size.x_scaler = MakeScaler(size.x_ppem, upem);
  size.y_scaler = MakeScaler(size.y_ppem, upem);
  const bool y_larger = size.y_ppem > size.x_ppem;
  size.larger_scaler = y_larger ? size.y_scaler : size.x_scaler;
  const Fixed larger = y_larger ? size.y_ppem : size.x_ppem;
  if (y_larger) {
    size.x_ratio = FixedDiv(size.x_ppem, size.y_ppem);
  } else if (size.y_ppem != size.x_ppem) {
    size.y_ratio = FixedDiv(size.y_ppem, size.x_ppem);
  }
  size.square_pixels = size.x_ppem == size.y_ppem;
  size.integer_ppem = larger > 0x7FFF7FFF ? 0x8000 : static_cast<int32_t>((int64_t{larger} + 0x8000) >> 16);
  size.transform_after = !(s.b == 0 && s.c == 0 && s.a >= 0 && s.d >= 0);
  return size;
}

}  // namespace scryva
