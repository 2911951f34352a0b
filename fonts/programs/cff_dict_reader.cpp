#include "fonts/programs/cff_dict_reader.h"

#include <algorithm>

#include "runtime/engine_error.h"

namespace scryva {

namespace {

constexpr int kDictStackDepth = 48;
// A part of a real about to exceed this before one more digit is malformed.
constexpr int64_t kRealPartLimit = 214748364;

class DictStack {
 public:
  explicit DictStack(EngineContext& ctx) : ctx_(ctx) {}

  void Push(StackNumber n) {
    if (count_ == kDictStackDepth) ThrowRuntimeError(ctx_, kMalformed);
    entries_[count_++] = n;
  }
  int Count() const { return count_; }
  void Clear() { count_ = 0; }
  // The operands of an operator that takes `n`, from the bottom of its group.
  void Need(int n) const {
    if (count_ < n) ThrowRuntimeError(ctx_, kMalformed);
  }
  // Operand i of the last n (0 is the lowest).
  int32_t Integer(int n, int i) const {
    Need(n);
    const StackNumber& e = entries_[count_ - n + i];
    if (e.is_real) ThrowRuntimeError(ctx_, kMalformed);
    return e.value;
  }
  Fixed Number(int n, int i) const {
    Need(n);
    const StackNumber& e = entries_[count_ - n + i];
    return e.is_real ? e.value : static_cast<Fixed>(static_cast<uint32_t>(e.value) << 16);
  }
  const StackNumber& At(int i) const { return entries_[i]; }
  Fixed NumberAt(int i) const {
    const StackNumber& e = entries_[i];
    return e.is_real ? e.value : static_cast<Fixed>(static_cast<uint32_t>(e.value) << 16);
  }

 private:
  EngineContext& ctx_;
  StackNumber entries_[kDictStackDepth];
  int count_ = 0;
};

template <int N>
void ReadDeltaArray(const DictStack& stack, BlueArray<N>& out) {
  // The bottom operands are kept; the excess on top is dropped. An empty array is allowed.
  out.count = std::min(stack.Count(), N);
  Fixed sum = 0;
  for (int i = 0; i < out.count; ++i) {
    sum = static_cast<Fixed>(static_cast<uint32_t>(sum) + static_cast<uint32_t>(stack.NumberAt(i)));
    out.values[i] = sum;
  }
}

int64_t Offset(const CffDictTargets& t, int32_t value) { return t.base + value; }

void ApplyFontMatrix(const CffDictTargets& t, const DictStack& stack) {
  FixedMatrix m;
  m.a = stack.Number(6, 0);
  m.b = stack.Number(6, 1);
  m.c = stack.Number(6, 2);
  m.d = stack.Number(6, 3);
  m.tx = stack.Number(6, 4);
  m.ty = stack.Number(6, 5);
  if (t.top_level && t.top->cid_keyed) {
    t.top->top_matrix = m;
  } else {
    t.dict->font_matrix = ConcatMatrix(t.top->top_matrix, m);
  }
}

void ApplyEscapedOperator(EngineContext& ctx, int op, const DictStack& s, const CffDictTargets& t) {
  CffTopDict& top = *t.top;
  CffFontDict& dict = *t.dict;
  switch (op) {
    case 0: top.copyright = s.Integer(1, 0); break;
    case 1: top.is_fixed_pitch = s.Integer(1, 0); break;
    case 2: top.italic_angle = s.Number(1, 0); break;
    case 3: top.underline_position = s.Number(1, 0); break;
    case 4: top.underline_thickness = s.Number(1, 0); break;
    case 5: dict.paint_type = s.Integer(1, 0); break;
    case 6:
      if (s.Integer(1, 0) != 2) ThrowRuntimeError(ctx, kMalformed);
      break;
    case 7: ApplyFontMatrix(t, s); break;
    case 8: top.stroke_width = s.Number(1, 0); break;
    case 9: dict.blue_scale = s.Number(1, 0); break;
    case 10: dict.blue_shift = s.Number(1, 0); break;
    case 11: dict.blue_fuzz = s.Number(1, 0); break;
    case 12: ReadDeltaArray(s, dict.stem_snap_h); break;
    case 13: ReadDeltaArray(s, dict.stem_snap_v); break;
    case 14: dict.force_bold = s.Integer(1, 0); break;
    case 15: s.Number(1, 0); break;
    case 16:
      if (s.Integer(1, 0) != -1) ThrowRuntimeError(ctx, kMalformed);
      break;
    case 17: dict.language_group = s.Integer(1, 0); break;
    case 18: dict.expansion_factor = s.Number(1, 0); break;
    case 19: dict.initial_random_seed = s.Number(1, 0); break;
    case 21: top.postscript = s.Integer(1, 0); break;
    case 22: top.base_font_name = s.Integer(1, 0); break;
    case 23: break;
    case 30:
      top.registry = s.Integer(3, 0);
      top.ordering = s.Integer(3, 1);
      top.supplement = s.Integer(3, 2);
      top.cid_keyed = true;
      break;
    case 31: top.cid_font_version = s.Number(1, 0); break;
    case 32: top.cid_font_revision = s.Integer(1, 0); break;
    case 33:
      if (s.Integer(1, 0) != 0) ThrowRuntimeError(ctx, kMalformed);
      break;
    case 34: top.cid_count = s.Integer(1, 0); break;
    case 35: top.uid_base = s.Integer(1, 0); break;
    case 36: top.fd_array = Offset(t, s.Integer(1, 0)); break;
    case 37: top.fd_select = Offset(t, s.Integer(1, 0)); break;
    case 38: dict.font_name = s.Integer(1, 0); break;
    case 40:
    case 41: break;
    default: ThrowRuntimeError(ctx, kMalformed);  // 20, 24 to 29, 39, above 41
  }
}

void ApplyOperator(EngineContext& ctx, int op, const DictStack& s, const CffDictTargets& t) {
  CffTopDict& top = *t.top;
  CffFontDict& dict = *t.dict;
  switch (op) {
    case 0: top.version = s.Integer(1, 0); break;
    case 1: top.notice = s.Integer(1, 0); break;
    case 2: top.full_name = s.Integer(1, 0); break;
    case 3: top.family_name = s.Integer(1, 0); break;
    case 4: top.weight = s.Integer(1, 0); break;
    case 5:
      top.font_bbox = {s.Number(4, 0), s.Number(4, 1), s.Number(4, 2), s.Number(4, 3)};
      break;
    case 6:
      ReadDeltaArray(s, dict.blue_values);
      dict.flags |= 1;
      break;
    case 7: ReadDeltaArray(s, dict.other_blues); break;
    case 8: ReadDeltaArray(s, dict.family_blues); break;
    case 9: ReadDeltaArray(s, dict.family_other_blues); break;
    case 10: dict.std_hw = s.Number(1, 0); break;
    case 11: dict.std_vw = s.Number(1, 0); break;
    case 13: top.unique_id = s.Integer(1, 0); break;
    case 14: break;
    case 15: {
      const int32_t v = s.Integer(1, 0);
      top.charset = v <= 2 ? v : Offset(t, v);
      break;
    }
    case 16: {
      const int32_t v = s.Integer(1, 0);
      top.encoding = v <= 1 ? v : Offset(t, v);
      break;
    }
    case 17: top.charstrings = Offset(t, s.Integer(1, 0)); break;
    case 18: {
      const int32_t size = s.Integer(2, 0);
      const int32_t offset = s.Integer(2, 1);
      if (size < 0 || offset < 0) ThrowRuntimeError(ctx, kMalformed);
      dict.private_start = Offset(t, offset);
      dict.private_end = dict.private_start + size;
      break;
    }
    case 19: dict.subrs_offset = t.dict_start + s.Integer(1, 0); break;
    case 20: dict.default_width_x = s.Number(1, 0); break;
    case 21: dict.nominal_width_x = s.Number(1, 0); break;
    default: ThrowRuntimeError(ctx, kMalformed);  // 22 to 27, 31, 255
  }
}

}  // namespace

StackNumber ReadCffReal(EngineContext& ctx, const uint8_t* bytes, size_t length, size_t* position) {
  int64_t integer = 0, fraction = 0, exponent = 0;
  int fraction_digits = 0;
  bool negative = false, seen_point = false, seen_exponent = false, exponent_negative = false;
  bool first = true, rounded = false;
  bool is_real = false;
  for (;;) {
    if (*position >= length) ThrowRuntimeError(ctx, kMalformed);
    const uint8_t byte = bytes[(*position)++];
    for (int half = 0; half < 2; ++half) {
      const int nibble = half == 0 ? byte >> 4 : byte & 15;
      if (nibble <= 9) {
        if (seen_exponent) {
          if (exponent > kRealPartLimit) ThrowRuntimeError(ctx, kMalformed);
          exponent = exponent * 10 + nibble;
        } else if (seen_point) {
          if (fraction_digits < 5) {
            fraction = fraction * 10 + nibble;
            ++fraction_digits;
          } else if (!rounded) {
            // The sixth digit rounds the fifth; later digits are ignored.
            if (nibble >= 5) ++fraction;
            rounded = true;
          }
        } else {
          if (integer > kRealPartLimit) ThrowRuntimeError(ctx, kMalformed);
          integer = integer * 10 + nibble;
        }
      } else if (nibble == 10) {
        if (seen_point || seen_exponent) ThrowRuntimeError(ctx, kMalformed);
        seen_point = is_real = true;
      } else if (nibble == 11 || nibble == 12) {
        if (seen_exponent) ThrowRuntimeError(ctx, kMalformed);
        seen_exponent = is_real = true;
        exponent_negative = nibble == 12;
      } else if (nibble == 14) {
        if (!first) ThrowRuntimeError(ctx, kMalformed);
        negative = true;
      } else if (nibble == 15) {
        int64_t scale = 1;
        for (int i = 0; i < fraction_digits; ++i) scale *= 10;
        int64_t value = integer * 65536 + fraction * 65536 / scale;
        if (exponent_negative) {
          for (int64_t i = 0; i < exponent && value != 0; ++i) value /= 10;
        } else {
          for (int64_t i = 0; i < exponent && value != 0; ++i) {
            value *= 10;
            if (value > kFixedMax) ThrowRuntimeError(ctx, kMalformed);
          }
        }
        if (value > kFixedMax) ThrowRuntimeError(ctx, kMalformed);
        const int32_t v = static_cast<int32_t>(negative ? -value : value);
        if (!is_real) {
          // A number without point or exponent is an integer entry.
          return {static_cast<int32_t>(negative ? -integer : integer), false};
        }
        return {v, true};
      } else {
        ThrowRuntimeError(ctx, kMalformed);  // 13
      }
      first = false;
    }
  }
}

void InterpretCffDict(EngineContext& ctx, const uint8_t* bytes, size_t length,
                      const CffDictTargets& targets) {
  if (length == 0) {
    targets.dict->flags |= 1;
    return;
  }
  DictStack stack(ctx);
  size_t p = 0;
  const auto need = [&](size_t n) {
    if (length - p < n) ThrowRuntimeError(ctx, kMalformed);
  };
  while (p < length) {
    const uint8_t b0 = bytes[p++];
    if (b0 >= 32 && b0 <= 246) {
      stack.Push({b0 - 139, false});
    } else if (b0 >= 247 && b0 <= 250) {
      need(1);
      stack.Push({(b0 - 247) * 256 + bytes[p++] + 108, false});
    } else if (b0 >= 251 && b0 <= 254) {
      need(1);
      stack.Push({-(b0 - 251) * 256 - bytes[p++] - 108, false});
    } else if (b0 == 28) {
      need(2);
      stack.Push({static_cast<int16_t>(bytes[p] << 8 | bytes[p + 1]), false});
      p += 2;
    } else if (b0 == 29) {
      need(4);
      const uint32_t v = uint32_t{bytes[p]} << 24 | uint32_t{bytes[p + 1]} << 16 |
                         uint32_t{bytes[p + 2]} << 8 | bytes[p + 3];
      stack.Push({static_cast<int32_t>(v), false});
      p += 4;
    } else if (b0 == 30) {
      stack.Push(ReadCffReal(ctx, bytes, length, &p));
    } else if (b0 == 12) {
      need(1);
      ApplyEscapedOperator(ctx, bytes[p++], stack, targets);
      stack.Clear();
    } else {
      ApplyOperator(ctx, b0, stack, targets);
      stack.Clear();
    }
  }
}

}  // namespace scryva
