#include "fonts/hinting/truetype_interpreter.h"

#include <algorithm>
#include <array>

#include "fonts/hinting/truetype_arithmetic.h"
#include "runtime/fixed.h"

namespace scryva {
namespace {

// Wrapping 32-bit arithmetic: the instruction set's ADD and SUB overflow silently, and
// signed overflow must not be undefined behaviour here.
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }

int64_t Magnitude(int32_t v) { return v < 0 ? -int64_t{v} : int64_t{v}; }

// The sign of `value` applied to a rounded magnitude; a change of sign gives `fallback`.
int32_t Signed(int32_t value, int64_t rounded_magnitude, int64_t fallback) {
  if (rounded_magnitude < 0) rounded_magnitude = fallback;
  return SaturateInt32(value < 0 ? -rounded_magnitude : rounded_magnitude);
}

// Bytes of inline operands that the push at `pc` carries, or -1 when its count byte is missing.
int64_t PushOperandBytes(std::span<const uint8_t> code, size_t pc) {
  const uint8_t op = code[pc];
  if (op == 0x40 || op == 0x41) {
    if (pc + 1 >= code.size()) return -1;
    return 1 + int64_t{code[pc + 1]} * (op == 0x41 ? 2 : 1);
  }
  if (op >= 0xB0 && op <= 0xB7) return op - 0xB0 + 1;
  if (op >= 0xB8 && op <= 0xBF) return 2 * (op - 0xB8 + 1);
  return 0;
}

struct Frame {
  uint8_t kind;  // program whose bytes are running
  uint32_t start;
  uint32_t end;
  uint32_t pc;
  // LOOPCALL repetitions still to run of this frame's range after this one.
  int32_t repeats_left;
};

class Machine {
 public:
  Machine(HintingState& state, std::span<const uint8_t> code, TrueTypeProgramKind kind)
      : state_(state), main_code_(code), kind_(kind) {
    zones_[0] = state.twilight != nullptr ? state.twilight : &empty_zone_;
    zones_[1] = kind == kGlyphProgramKind ? &state.glyph_zone : &empty_zone_;
    plain_cvt_ = kind == kFontProgramKind || state.square_pixels;
    if (kind != kFontProgramKind && state.live.single_width_units != 0) {
      state.live.single_width_value = ScaleValue(state.larger_scaler, state.live.single_width_units);
    }
  }

  HintingRun Run() {
    frames_[0] = Frame{kind_, 0, static_cast<uint32_t>(main_code_.size()), 0, 0};
    depth_ = 1;
    while (code_ == kHintingOk && depth_ > 0) {
      Frame& f = frames_[depth_ - 1];
      // Repetitions of an empty body count as well, so no LOOPCALL escapes the budget.
      if (++instructions_ > kHintingInstructionBudget) {
        Fail(kHintingBudgetExhausted);
        break;
      }
      if (f.pc >= f.end) {
        if (f.repeats_left > 0) {
          --f.repeats_left;
          f.pc = f.start;
          continue;
        }
        if (--depth_ > 0) ++calls_left_;
        continue;
      }
      Step(f);
    }
    return HintingRun{code_, sp_, instructions_};
  }

 private:
  std::span<const uint8_t> Bytes(uint8_t kind) const {
    if (kind == kind_) return main_code_;
    return kind == kFontProgramKind ? state_.font_program : state_.cvt_program;
  }

  void Fail(uint32_t code) {
    if (code_ == kHintingOk) code_ = code;
  }

  bool Pop(int32_t& v) {
    if (sp_ == 0) {
      Fail(kHintingStackUnderflow);
      return false;
    }
    v = state_.stack[--sp_];
    return true;
  }
  bool Push(int32_t v) {
    if (sp_ >= state_.stack.size()) {
      Fail(kHintingStackOverflow);
      return false;
    }
    state_.stack[sp_++] = v;
    return true;
  }
  bool Need(uint32_t n) {
    if (sp_ < n) {
      Fail(kHintingStackUnderflow);
      return false;
    }
    return true;
  }

  // Reads the inline operands of a push, checking the whole range first.
  void DoPush(Frame& f, std::span<const uint8_t> code, uint8_t op) {
    const int64_t bytes = PushOperandBytes(code.subspan(0, f.end), f.pc);
    if (bytes < 0 || f.pc + 1 + uint64_t(bytes) > f.end) {
      Fail(kHintingTruncatedPush);
      return;
    }
    size_t at = f.pc + 1;
    uint32_t count;
    bool words;
    if (op == 0x40 || op == 0x41) {
      count = code[at++];
      words = op == 0x41;
    } else if (op <= 0xB7) {
      count = op - 0xB0 + 1u;
      words = false;
    } else {
      count = op - 0xB8 + 1u;
      words = true;
    }
    if (state_.stack.size() - sp_ < count) {
      Fail(kHintingStackOverflow);
      return;
    }
    for (uint32_t i = 0; i < count; ++i) {
      if (words) {
        state_.stack[sp_++] = static_cast<int16_t>((code[at] << 8) | code[at + 1]);
        at += 2;
      } else {
        state_.stack[sp_++] = code[at++];
      }
    }
    f.pc = static_cast<uint32_t>(at);
  }

  // Moves f.pc (the byte after the opcode that starts the skip) past the terminator of the
  // body; for IF, an ELSE at the same depth ends the skip as well.
  void Skip(Frame& f, std::span<const uint8_t> code, bool definition, bool stop_at_else) {
    uint32_t pc = f.pc;
    int nesting = 0;
    while (pc < f.end) {
      const uint8_t op = code[pc];
      const int64_t bytes = PushOperandBytes(code.subspan(0, f.end), pc);
      if (bytes < 0) break;
      if (definition) {
        if (op == 0x2D) {
          f.pc = pc + 1;
          return;
        }
      } else if (op == 0x58) {
        ++nesting;
      } else if (op == 0x59) {
        if (nesting == 0) {
          f.pc = pc + 1;
          return;
        }
        --nesting;
      } else if (op == 0x1B && nesting == 0 && stop_at_else) {
        f.pc = pc + 1;
        return;
      }
      pc = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{pc} + 1 + uint64_t(bytes), f.end + uint64_t{1}));
    }
    Fail(definition ? kHintingUnterminatedDefinition : kHintingUnterminatedIf);
  }

  void Jump(Frame& f, uint32_t opcode_at, int32_t offset) {
    if (jumps_left_ <= 1) {
      Fail(kHintingJumpsUsedUp);
      return;
    }
    --jumps_left_;
    const int64_t target = int64_t{opcode_at} + offset;
    if (target < int64_t{f.start}) {
      Fail(kHintingJumpBeforeStart);
      return;
    }
    f.pc = target >= int64_t{f.end} ? f.end : static_cast<uint32_t>(target);
  }

  void Call(const FunctionDef& def, int32_t count) {
    if (def.kind == kUndefinedProgramKind) {
      Fail(kHintingUndefinedFunction);
      return;
    }
    if (calls_left_ <= 1) {
      Fail(kHintingCallTooDeep);
      return;
    }
    if (count <= 0) return;
    --calls_left_;
    const std::span<const uint8_t> code = Bytes(def.kind);
    if (uint64_t{def.start} + def.length > code.size() || depth_ >= frames_.size()) {
      Fail(kHintingUndefinedFunction);
      return;
    }
    frames_[depth_++] = Frame{def.kind, def.start, def.start + def.length, def.start, count - 1};
  }

  const FunctionDef* Function(int32_t number) {
    if (static_cast<uint32_t>(number) >= state_.functions.size()) {
      Fail(kHintingBadFunctionNumber);
      return nullptr;
    }
    return &state_.functions[static_cast<uint32_t>(number)];
  }

  void NoteTableWrite() {
    if (kind_ == kGlyphProgramKind) state_.glyph_wrote_tables = true;
  }

  // ---- Zones, vectors and measurements ----

  GlyphZone& Zone(int slot) { return *zones_[zp_[slot]]; }
  bool IsTwilight(int slot) const { return zp_[slot] == 0; }

  bool CheckPoint(const GlyphZone& zone, int32_t p) {
    if (static_cast<uint32_t>(p) >= zone.point_capacity) {
      Fail(kHintingBadPoint);
      return false;
    }
    return true;
  }

  // Pops a point number of the zone in `slot`.
  bool PopPoint(int slot, uint32_t& p) {
    int32_t v;
    if (!Pop(v) || !CheckPoint(Zone(slot), v)) return false;
    p = static_cast<uint32_t>(v);
    return true;
  }

  static int64_t Along(int64_t d, int32_t component) { return (d * component + 0x2000) >> 14; }

  int32_t Project(int64_t dx, int64_t dy) const { return SaturateInt32(Along(dx, pv_.x) + Along(dy, pv_.y)); }
  int32_t DualProject(int64_t dx, int64_t dy) const {
    return SaturateInt32(Along(dx, dpv_.x) + Along(dy, dpv_.y));
  }
  int32_t ProjectCurrent(const GlyphZone& z, uint32_t p) const { return Project(z.current_x[p], z.current_y[p]); }
  // The projected distance from a to b in current coordinates.
  int32_t CurrentDistance(const GlyphZone& za, uint32_t a, const GlyphZone& zb, uint32_t b) const {
    return Project(int64_t{zb.current_x[b]} - za.current_x[a], int64_t{zb.current_y[b]} - za.current_y[a]);
  }
  // The original distance from a (zone slot sa) to b (slot sb): scaled coordinates when a
  // zone is the twilight zone or the node is measured so, else font units through the scalers.
  // With `ratio_only` (IP, where only the ratio of two distances matters) square pixels
  // measure in font units, sparing the rounding of each distance to 26.6.
  int32_t OriginalDistance(int sa, uint32_t a, int sb, uint32_t b, bool ratio_only = false) {
    const GlyphZone& za = Zone(sa);
    const GlyphZone& zb = Zone(sb);
    if (IsTwilight(sa) || IsTwilight(sb) || state_.measure_scaled) {
      return DualProject(int64_t{zb.scaled_x[b]} - za.scaled_x[a], int64_t{zb.scaled_y[b]} - za.scaled_y[a]);
    }
    const int32_t dx = SaturateInt32(int64_t{zb.unscaled_x[b]} - za.unscaled_x[a]);
    const int32_t dy = SaturateInt32(int64_t{zb.unscaled_y[b]} - za.unscaled_y[a]);
    if (state_.square_pixels) {
      const int32_t units = DualProject(dx, dy);
      return ratio_only ? units : ScaleValue(state_.larger_scaler, units);
    }
    return DualProject(ScaleValue(state_.x_scaler, dx), ScaleValue(state_.y_scaler, dy));
  }

  void VectorsChanged() {
    int32_t dot = static_cast<int32_t>(((int64_t{pv_.x} * fv_.x + 8192) >> 14) + ((int64_t{pv_.y} * fv_.y + 8192) >> 14));
    // A freedom vector (nearly) at right angles to the projection would move points without
    // bound: such a dot product counts as 1.
    if (dot > -1024 && dot < 1024) dot = dot < 0 ? -0x4000 : 0x4000;
    fdotp_ = dot;
    projection_scale_ = 0;
  }

  // The 16.16 length of the projection vector on a grid of non-square pixels.
  int32_t ProjectionScale() {
    if (projection_scale_ != 0) return projection_scale_;
    int32_t scale;
    if (pv_.y == 0) {
      scale = state_.x_ratio;
    } else if (pv_.x == 0) {
      scale = state_.y_ratio;
    } else {
      const int32_t x2 = static_cast<int32_t>(((int64_t{pv_.x} * pv_.x + 8192) >> 14) << 2);
      const int32_t y2 = static_cast<int32_t>(((int64_t{pv_.y} * pv_.y + 8192) >> 14) << 2);
      const int64_t sum = int64_t{FixedMul(x2, FixedMul(state_.x_ratio, state_.x_ratio))} +
                          FixedMul(y2, FixedMul(state_.y_ratio, state_.y_ratio));
      scale = sum > kFixedOne ? kFixedOne : (Sqrt2Dot30(static_cast<int32_t>(sum << 14)) + 8192) >> 14;
    }
    projection_scale_ = scale != 0 ? scale : 1;
    return projection_scale_;
  }

  int32_t CvtRead(uint32_t i) {
    return plain_cvt_ ? state_.cvt[i] : FixedMul(state_.cvt[i], ProjectionScale());
  }
  void CvtAdd(uint32_t i, int32_t amount) {
    if (!plain_cvt_) amount = FixedDiv(amount, ProjectionScale());
    state_.cvt[i] = Wrap(uint32_t(state_.cvt[i]) + uint32_t(amount));
    NoteTableWrite();
  }
  int32_t SingleWidth() {
    const int32_t w = state_.live.single_width_value;
    return plain_cvt_ ? w : FixedMul(w, ProjectionScale());
  }

  // Moves point p of `z` by d along the freedom vector, touching it on the axes it moves on.
  void Move(GlyphZone& z, uint32_t p, int32_t d, bool touch = true) {
    const auto part = [&](int32_t component) {
      if (fdotp_ == 0x4000) return Mul2Dot14(d, component);
      return component == fdotp_ ? d : MulDivRound(d, component, fdotp_);
    };
    if (fv_.x != 0) {
      z.current_x[p] = SaturatingAdd(z.current_x[p], part(fv_.x));
      if (touch) z.touched[p] |= kTouchedX;
    }
    if (fv_.y != 0) {
      z.current_y[p] = SaturatingAdd(z.current_y[p], part(fv_.y));
      if (touch) z.touched[p] |= kTouchedY;
    }
  }

  // A twilight point placed at `from` plus d along the projection vector, in both its scaled
  // and current coordinates.
  void PlaceTwilight(GlyphZone& z, uint32_t p, int32_t from_x, int32_t from_y, int32_t d) {
    z.scaled_x[p] = z.current_x[p] = SaturatingAdd(from_x, Mul2Dot14(d, pv_.x));
    z.scaled_y[p] = z.current_y[p] = SaturatingAdd(from_y, Mul2Dot14(d, pv_.y));
  }

  // The distance rounded by the round state, or with the compensation only (0 in use).
  int32_t RoundDistance(int32_t d, bool round) {
    return round ? RoundValue(state_.live, d, 0) : d;
  }
  int32_t KeepMinimum(int32_t distance, int32_t original) {
    const int32_t minimum = state_.live.minimum_distance;
    if (original >= 0) return distance < minimum ? minimum : distance;
    const int32_t negative = Wrap(0u - uint32_t(minimum));
    return distance > negative ? negative : distance;
  }
  int32_t ApplySingleWidth(int32_t d) {
    const GraphicsStateBlock& gs = state_.live;
    if (gs.single_width_cut_in == 0) return d;
    const int32_t width = SingleWidth();
    if (Magnitude(SaturateInt32(int64_t{d} - width)) < gs.single_width_cut_in) return d >= 0 ? width : -width;
    return d;
  }

  // Pops loop-count points of the zone in `slot` and hands each to `fn`; the loop count is 1
  // afterwards, also after a failure.
  template <typename Fn>
  void ForLoopPoints(int slot, Fn&& fn) {
    const int32_t count = loop_;
    loop_ = 1;
    for (int32_t i = 0; i < count; ++i) {
      uint32_t p;
      if (!PopPoint(slot, p)) return;
      fn(p);
    }
  }

  bool CheckReference(int slot, uint32_t p) { return CheckPoint(Zone(slot), static_cast<int32_t>(p)); }

  // IUP, SHC and SHZ need a glyph zone: glyph programs, or the CVT program on the twilight zone.
  bool ZoneOperationAllowed(uint32_t zone_index) {
    if (kind_ == kGlyphProgramKind || (kind_ == kCvtProgramKind && zone_index == 0)) return true;
    Fail(kHintingNoGlyphZone);
    return false;
  }

  bool ContourRange(const GlyphZone& z, uint32_t c, uint32_t& first, uint32_t& last) {
    first = z.contour_start[c] - z.contour_origin;
    last = z.contour_end[c] - z.contour_origin;
    if (uint32_t{z.contour_end[c]} < z.contour_origin || last >= z.point_capacity || first > last) {
      Fail(kHintingBadPoint);
      return false;
    }
    return true;
  }

  void SetVectorFromLine(uint8_t op, Vector2Dot14& target, Vector2Dot14* dual) {
    uint32_t p2, p1;
    if (!PopPoint(2, p2) || !PopPoint(1, p1)) return;
    const GlyphZone& a = Zone(1);
    const GlyphZone& b = Zone(2);
    const auto vector = [&](const int32_t* ax, const int32_t* ay, const int32_t* bx, const int32_t* by) {
      int64_t dx = int64_t{ax[p1]} - bx[p2];
      int64_t dy = int64_t{ay[p1]} - by[p2];
      if (op & 1) std::swap(dx, dy), dx = -dx;  // rotated a quarter turn counter-clockwise
      return NormaliseVector(dx, dy);
    };
    target = vector(a.current_x, a.current_y, b.current_x, b.current_y);
    if (dual != nullptr) *dual = vector(a.scaled_x, a.scaled_y, b.scaled_x, b.scaled_y);
    VectorsChanged();
  }

  void MoveDirectRelative(uint8_t op) {
    uint32_t p;
    if (!PopPoint(1, p) || !CheckReference(0, rp_[0])) return;
    const int32_t original = ApplySingleWidth(OriginalDistance(0, rp_[0], 1, p));
    int32_t distance = RoundDistance(original, (op & 4) != 0);
    if (op & 8) distance = KeepMinimum(distance, original);
    GlyphZone& z = Zone(1);
    Move(z, p, SaturateInt32(int64_t{distance} - CurrentDistance(Zone(0), rp_[0], z, p)));
    rp_[1] = rp_[0];
    rp_[2] = p;
    if (op & 16) rp_[0] = p;
  }

  void MoveIndirectRelative(uint8_t op) {
    int32_t index;
    uint32_t p;
    if (!Pop(index) || !PopPoint(1, p) || !CheckReference(0, rp_[0])) return;
    if (static_cast<uint32_t>(index) >= state_.limits.cvt_count) {
      Fail(kHintingBadCvtIndex);
      return;
    }
    GlyphZone& z = Zone(1);
    GlyphZone& z0 = Zone(0);
    int32_t cvt = ApplySingleWidth(CvtRead(static_cast<uint32_t>(index)));
    if (IsTwilight(1)) PlaceTwilight(z, p, z0.scaled_x[rp_[0]], z0.scaled_y[rp_[0]], cvt);
    const int32_t original =
        DualProject(int64_t{z.scaled_x[p]} - z0.scaled_x[rp_[0]], int64_t{z.scaled_y[p]} - z0.scaled_y[rp_[0]]);
    const int32_t current = CurrentDistance(z0, rp_[0], z, p);
    if (state_.live.auto_flip && (original ^ cvt) < 0) cvt = Wrap(0u - uint32_t(cvt));
    int32_t distance;
    if (op & 4) {
      if (Magnitude(SaturateInt32(int64_t{cvt} - original)) > state_.live.control_value_cut_in) cvt = original;
      distance = RoundValue(state_.live, cvt, 0);
    } else {
      distance = cvt;
    }
    if (op & 8) distance = KeepMinimum(distance, original);
    Move(z, p, SaturateInt32(int64_t{distance} - current));
    rp_[1] = rp_[0];
    rp_[2] = p;
    if (op & 16) rp_[0] = p;
  }

  // The displacement of the SHP/SHC/SHZ reference: rp2 in zp1, or rp1 in zp0 for odd opcodes.
  bool ShiftReference(uint8_t op, GlyphZone*& ref_zone, uint32_t& ref, int32_t& d) {
    const int slot = (op & 1) ? 0 : 1;
    ref = (op & 1) ? rp_[1] : rp_[2];
    if (!CheckReference(slot, ref)) return false;
    ref_zone = &Zone(slot);
    d = Project(int64_t{ref_zone->current_x[ref]} - ref_zone->scaled_x[ref],
                int64_t{ref_zone->current_y[ref]} - ref_zone->scaled_y[ref]);
    return true;
  }

  void Interpolate() {
    if (!CheckReference(0, rp_[1]) || !CheckReference(1, rp_[2])) return;
    GlyphZone& z0 = Zone(0);
    GlyphZone& z1 = Zone(1);
    const int32_t original_range = static_cast<int16_t>(OriginalDistance(0, rp_[1], 1, rp_[2], true));
    const int32_t current_base = ProjectCurrent(z0, rp_[1]);
    const int32_t current_range = SaturateInt32(int64_t{ProjectCurrent(z1, rp_[2])} - current_base);
    ForLoopPoints(2, [&](uint32_t p) {
      const int32_t offset = static_cast<int16_t>(OriginalDistance(0, rp_[1], 2, p, true));
      const int32_t moved = original_range == 0 ? offset : MulDivRound(current_range, offset, original_range);
      GlyphZone& z = Zone(2);
      Move(z, p, SaturateInt32(int64_t{current_base} + moved - ProjectCurrent(z, p)));
    });
  }

  // IUP along one axis: untouched points follow the touched points around them.
  void InterpolateUntouched(bool x_axis) {
    if (!ZoneOperationAllowed(zp_[2])) return;
    GlyphZone& z = Zone(2);
    const uint8_t flag = x_axis ? kTouchedX : kTouchedY;
    int32_t* cur = x_axis ? z.current_x : z.current_y;
    const int32_t* org = x_axis ? z.scaled_x : z.scaled_y;
    const bool by_scaled = state_.measure_scaled || zp_[2] == 0;
    const int32_t* ref = by_scaled ? org : (x_axis ? z.unscaled_x : z.unscaled_y);
    for (uint32_t c = 0; c < z.contour_count; ++c) {
      uint32_t first, last;
      if (!ContourRange(z, c, first, last)) return;
      uint32_t start = first;
      while (start <= last && (z.touched[start] & flag) == 0) ++start;
      if (start > last) continue;
      uint32_t previous = start;
      for (uint32_t p = start + 1; p <= last; ++p) {
        if ((z.touched[p] & flag) == 0) continue;
        if (p > previous + 1) Between(cur, org, ref, previous + 1, p - 1, previous, p, first, last);
        previous = p;
      }
      if (previous == start) {
        // One touched point: the whole contour moves with it.
        const int32_t delta = SaturateInt32(int64_t{cur[start]} - org[start]);
        for (uint32_t p = first; p <= last; ++p) {
          if (p != start) cur[p] = SaturatingAdd(org[p], delta);
        }
        continue;
      }
      // From the last touched point round the end of the contour to the first one.
      if (previous < last || start > first) {
        Between(cur, org, ref, previous + 1, start == first ? last : start - 1, previous, start, first, last);
      }
    }
  }

  // Points from `from` to `to` (wrapping from `last` to `first`) between touched points a and b.
  void Between(int32_t* cur, const int32_t* org, const int32_t* ref, uint32_t from, uint32_t to,
               uint32_t a, uint32_t b, uint32_t first, uint32_t last) {
    if (from > last) from = first;
    uint32_t lower = a, upper = b;
    if (org[lower] > org[upper]) std::swap(lower, upper);
    const int64_t org_low = org[lower], org_high = org[upper];
    const int32_t delta_low = SaturateInt32(int64_t{cur[lower]} - org[lower]);
    const int32_t delta_high = SaturateInt32(int64_t{cur[upper]} - org[upper]);
    const int64_t ref_range = int64_t{ref[upper]} - ref[lower];
    const int64_t cur_range = int64_t{cur[upper]} - cur[lower];
    const int32_t later_delta = SaturateInt32(int64_t{cur[b]} - org[b]);
    for (uint32_t p = from;; p = p == last ? first : p + 1) {
      const int64_t o = org[p];
      if (ref_range == 0) {
        cur[p] = SaturatingAdd(o, later_delta);
      } else if (o <= org_low) {
        cur[p] = SaturatingAdd(o, delta_low);
      } else if (o >= org_high) {
        cur[p] = SaturatingAdd(o, delta_high);
      } else {
        const int64_t offset = int64_t{ref[p]} - ref[lower];
        int64_t moved;
        if (Magnitude(SaturateInt32(ref_range)) > 0x7FFF || Magnitude(SaturateInt32(cur_range)) > 0x7FFF) {
          moved = FixedMul(SaturateInt32(offset), FixedDiv(SaturateInt32(cur_range), SaturateInt32(ref_range)));
        } else {
          const int64_t product = offset * cur_range;
          const int64_t r = ref_range < 0 ? -ref_range : ref_range;
          const int64_t n = ref_range < 0 ? -product : product;
          moved = n >= 0 ? (n + r / 2) / r : -((-n + r / 2) / r);
        }
        cur[p] = SaturatingAdd(cur[lower], moved);
      }
      if (p == to) break;
    }
  }

  void Intersect() {
    uint32_t b1, b0, a1, a0, p;
    if (!PopPoint(0, b1) || !PopPoint(0, b0) || !PopPoint(1, a1) || !PopPoint(1, a0) || !PopPoint(2, p)) return;
    const GlyphZone& za = Zone(1);
    const GlyphZone& zb = Zone(0);
    GlyphZone& z = Zone(2);
    z.touched[p] |= kTouchedX | kTouchedY;
    // Differences of hostile coordinates may exceed 32 bits before they are cut to 16.
    const auto diff16 = [](int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<int16_t>(int64_t{a} - b)); };
    const int32_t dax = diff16(za.current_x[a1], za.current_x[a0]);
    const int32_t day = diff16(za.current_y[a1], za.current_y[a0]);
    const int32_t dbx = diff16(zb.current_x[b1], zb.current_x[b0]);
    const int32_t dby = diff16(zb.current_y[b1], zb.current_y[b0]);
    if (day == 0 && dbx == 0 && dax != 0 && dby != 0) {  // a horizontal, b vertical
      z.current_x[p] = zb.current_x[b0];
      z.current_y[p] = za.current_y[a0];
      return;
    }
    if (dax == 0 && dby == 0 && day != 0 && dbx != 0) {  // a vertical, b horizontal
      z.current_x[p] = za.current_x[a0];
      z.current_y[p] = zb.current_y[b0];
      return;
    }
    const int64_t denominator = int64_t{dax} * dby - int64_t{day} * dbx;
    if (denominator == 0) {
      const int32_t ax = (za.current_x[a0] >> 1) + (za.current_x[a1] >> 1);
      const int32_t ay = (za.current_y[a0] >> 1) + (za.current_y[a1] >> 1);
      const int32_t bx = (zb.current_x[b0] >> 1) + (zb.current_x[b1] >> 1);
      const int32_t by = (zb.current_y[b0] >> 1) + (zb.current_y[b1] >> 1);
      z.current_x[p] = (ax >> 1) + (bx >> 1);
      z.current_y[p] = (ay >> 1) + (by >> 1);
      return;
    }
    const int32_t dx = diff16(zb.current_x[b0], za.current_x[a0]);
    const int32_t dy = diff16(zb.current_y[b0], za.current_y[a0]);
    const int32_t numerator = SaturateInt32(int64_t{dx} * dby - int64_t{dy} * dbx);
    const int32_t den = SaturateInt32(denominator);
    z.current_x[p] = SaturatingAdd(za.current_x[a0], MulDivRound(dax, numerator, den));
    z.current_y[p] = SaturatingAdd(za.current_y[a0], MulDivRound(day, numerator, den));
  }

  void Delta(uint8_t op) {
    int32_t n;
    if (!Pop(n)) return;
    if (n < 0 || uint64_t{static_cast<uint32_t>(n)} * 2 > sp_) {
      Fail(kHintingStackUnderflow);
      return;
    }
    const uint32_t pairs = static_cast<uint32_t>(n);
    sp_ -= 2 * pairs;
    const int32_t* values = state_.stack.data() + sp_;  // deepest pair first: argument, number
    const bool points = op == 0x5D || op == 0x71 || op == 0x72;
    const int32_t variant = op == 0x5D ? 0 : points ? op - 0x70 : op - 0x73;
    int64_t ppem = state_.ppem;
    if (!plain_cvt_) ppem = FixedMul(state_.ppem, ProjectionScale());
    const int64_t target = ppem - (int64_t{state_.live.delta_base} + 16 * variant);
    if (target < 0 || target > 15) return;
    const auto nibble = [&](uint32_t i) { return (values[2 * i] >> 4) & 15; };
    // The pairs are taken to be sorted by their ppem nibble: halve the range to the first
    // pair not below the target, then take the equal ones.
    uint32_t lo = 0, count = pairs;
    while (count > 7) {
      const uint32_t half = count / 2;
      if (nibble(lo + half - 1) < target) {
        lo += half;
        count -= half;
      } else {
        count = half;
      }
    }
    uint32_t i = lo;
    while (i < pairs && nibble(i) < target) ++i;
    for (; i < pairs && nibble(i) == target; ++i) {
      const int32_t low = values[2 * i] & 15;
      const int32_t step = ((low < 8 ? low - 8 : low - 7) * 64) >> std::clamp<int32_t>(state_.live.delta_shift, 0, 31);
      const int32_t number = values[2 * i + 1];
      if (points) {
        GlyphZone& z = Zone(0);
        if (!CheckPoint(z, number)) return;
        Move(z, static_cast<uint32_t>(number), step);
      } else {
        if (static_cast<uint32_t>(number) >= state_.limits.cvt_count) {
          Fail(kHintingBadCvtIndex);
          return;
        }
        CvtAdd(static_cast<uint32_t>(number), step);
      }
    }
  }

  // Handles the instructions that measure and move points; false when `op` is none of them.
  bool StepPoints(uint8_t op) {
    int32_t a = 0, b = 0;
    uint32_t p = 0, q = 0;
    switch (op) {
      case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: {  // SVTCA, SPVTCA, SFVTCA
        const Vector2Dot14 axis = (op & 1) ? Vector2Dot14{0x4000, 0} : Vector2Dot14{0, 0x4000};
        if (op <= 0x03) pv_ = dpv_ = axis;
        if (op <= 0x01 || op >= 0x04) fv_ = axis;
        VectorsChanged();
        return true;
      }
      case 0x06: case 0x07: SetVectorFromLine(op, pv_, nullptr); dpv_ = pv_; return true;  // SPVTL
      case 0x08: case 0x09: SetVectorFromLine(op, fv_, nullptr); return true;                // SFVTL
      case 0x86: case 0x87: SetVectorFromLine(op, pv_, &dpv_); return true;                  // SDPVTL
      case 0x0A: case 0x0B:  // SPVFS, SFVFS
        if (Pop(b) && Pop(a)) {
          const Vector2Dot14 v{static_cast<int16_t>(a), static_cast<int16_t>(b)};
          if (op == 0x0A) pv_ = dpv_ = v;
          else fv_ = v;
          VectorsChanged();
        }
        return true;
      case 0x0C: case 0x0D: {  // GPV, GFV
        const Vector2Dot14& v = op == 0x0C ? pv_ : fv_;
        if (Push(v.x)) Push(v.y);
        return true;
      }
      case 0x0E: fv_ = pv_; VectorsChanged(); return true;  // SFVTPV
      case 0x0F: Intersect(); return true;
      case 0x10: case 0x11: case 0x12:  // SRP0, SRP1, SRP2: checked where used
        if (Pop(a)) rp_[op - 0x10] = static_cast<uint32_t>(a);
        return true;
      case 0x13: case 0x14: case 0x15: case 0x16:  // SZP0, SZP1, SZP2, SZPS
        if (!Pop(a)) return true;
        if (static_cast<uint32_t>(a) > 1) {
          Fail(kHintingBadZone);
        } else if (op == 0x16) {
          zp_[0] = zp_[1] = zp_[2] = static_cast<uint32_t>(a);
        } else {
          zp_[op - 0x13] = static_cast<uint32_t>(a);
        }
        return true;
      case 0x17:  // SLOOP
        if (Pop(a)) {
          if (a < 0) Fail(kHintingStackUnderflow);
          else loop_ = a;
        }
        return true;
      case 0x27: {  // ALIGNPTS
        if (!PopPoint(1, q) || !PopPoint(0, p)) return true;
        const int32_t d = CurrentDistance(Zone(0), p, Zone(1), q);
        Move(Zone(0), p, d >> 1);
        Move(Zone(1), q, SaturateInt32(int64_t{d >> 1} - d));
        return true;
      }
      case 0x29:  // UTP
        if (PopPoint(0, p)) {
          if (fv_.x != 0) Zone(0).touched[p] &= static_cast<uint8_t>(~kTouchedX);
          if (fv_.y != 0) Zone(0).touched[p] &= static_cast<uint8_t>(~kTouchedY);
        }
        return true;
      case 0x2E: case 0x2F: {  // MDAP
        if (!PopPoint(0, p)) return true;
        GlyphZone& z = Zone(0);
        int32_t d = 0;
        if (op & 1) {
          const int32_t at = ProjectCurrent(z, p);
          d = SaturateInt32(int64_t{RoundValue(state_.live, at, 0)} - at);
        }
        Move(z, p, d);
        rp_[0] = rp_[1] = p;
        return true;
      }
      case 0x30: case 0x31: InterpolateUntouched(op == 0x31); return true;  // IUP
      case 0x32: case 0x33: {  // SHP
        GlyphZone* rz;
        uint32_t ref;
        int32_t d;
        if (!ShiftReference(op, rz, ref, d)) return true;
        ForLoopPoints(2, [&](uint32_t point) { Move(Zone(2), point, d); });
        return true;
      }
      case 0x34: case 0x35: {  // SHC
        GlyphZone* rz;
        uint32_t ref, first, last;
        int32_t d;
        if (!Pop(a) || !ZoneOperationAllowed(zp_[2]) || !ShiftReference(op, rz, ref, d)) return true;
        GlyphZone& z = Zone(2);
        if (static_cast<uint32_t>(a) >= z.contour_count) {
          Fail(kHintingBadContour);
          return true;
        }
        if (!ContourRange(z, static_cast<uint32_t>(a), first, last)) return true;
        for (uint32_t i = first; i <= last; ++i) {
          if (rz != &z || i != ref) Move(z, i, d);
        }
        return true;
      }
      case 0x36: case 0x37: {  // SHZ
        GlyphZone* rz;
        uint32_t ref, first, last, unused;
        int32_t d;
        if (!Pop(a)) return true;
        if (static_cast<uint32_t>(a) > 1) {
          Fail(kHintingBadZone);
          return true;
        }
        if (!ZoneOperationAllowed(static_cast<uint32_t>(a)) || !ShiftReference(op, rz, ref, d)) return true;
        GlyphZone& z = *zones_[a];
        if (z.contour_count == 0) return true;
        if (!ContourRange(z, 0, first, unused) || !ContourRange(z, z.contour_count - 1, unused, last)) return true;
        for (uint32_t i = first; i <= last; ++i) {
          if (rz != &z || i != ref) Move(z, i, d, false);
        }
        return true;
      }
      case 0x38: {  // SHPIX
        if (!Pop(a)) return true;
        const int32_t dx = FixedMul(Mul2Dot14(a, fv_.x), state_.x_ratio);
        const int32_t dy = FixedMul(Mul2Dot14(a, fv_.y), state_.y_ratio);
        ForLoopPoints(2, [&](uint32_t point) {
          GlyphZone& z = Zone(2);
          if (fv_.x != 0) {
            z.current_x[point] = SaturatingAdd(z.current_x[point], dx);
            z.touched[point] |= kTouchedX;
          }
          if (fv_.y != 0) {
            z.current_y[point] = SaturatingAdd(z.current_y[point], dy);
            z.touched[point] |= kTouchedY;
          }
        });
        return true;
      }
      case 0x39: Interpolate(); return true;  // IP
      case 0x3A: case 0x3B: {  // MSIRP
        if (!Pop(a) || !PopPoint(1, p) || !CheckReference(0, rp_[0])) return true;
        GlyphZone& z = Zone(1);
        GlyphZone& z0 = Zone(0);
        if (IsTwilight(1)) PlaceTwilight(z, p, z0.scaled_x[rp_[0]], z0.scaled_y[rp_[0]], a);
        Move(z, p, SaturateInt32(int64_t{a} - CurrentDistance(z0, rp_[0], z, p)));
        rp_[1] = rp_[0];
        rp_[2] = p;
        if (op & 1) rp_[0] = p;
        return true;
      }
      case 0x3C:  // ALIGNRP
        if (!CheckReference(0, rp_[0])) return true;
        ForLoopPoints(1, [&](uint32_t point) {
          Move(Zone(1), point, Wrap(0u - uint32_t(CurrentDistance(Zone(0), rp_[0], Zone(1), point))));
        });
        return true;
      case 0x3E: case 0x3F: {  // MIAP
        if (!Pop(a) || !PopPoint(0, p)) return true;
        if (static_cast<uint32_t>(a) >= state_.limits.cvt_count) {
          Fail(kHintingBadCvtIndex);
          return true;
        }
        GlyphZone& z = Zone(0);
        int32_t distance = CvtRead(static_cast<uint32_t>(a));
        if (IsTwilight(0)) PlaceTwilight(z, p, 0, 0, distance);
        const int32_t at = ProjectCurrent(z, p);
        if (op & 1) {
          if (Magnitude(SaturateInt32(int64_t{distance} - at)) > state_.live.control_value_cut_in) distance = at;
          distance = RoundValue(state_.live, distance, 0);
        }
        Move(z, p, SaturateInt32(int64_t{distance} - at));
        rp_[0] = rp_[1] = p;
        return true;
      }
      case 0x46: case 0x47: {  // GC
        if (!PopPoint(2, p)) return true;
        const GlyphZone& z = Zone(2);
        Push(op == 0x46 ? ProjectCurrent(z, p) : DualProject(z.scaled_x[p], z.scaled_y[p]));
        return true;
      }
      case 0x48: {  // SCFS
        if (!Pop(a) || !PopPoint(2, p)) return true;
        GlyphZone& z = Zone(2);
        Move(z, p, SaturateInt32(int64_t{a} - ProjectCurrent(z, p)));
        if (IsTwilight(2)) {
          z.scaled_x[p] = z.current_x[p];
          z.scaled_y[p] = z.current_y[p];
        }
        return true;
      }
      case 0x49: case 0x4A:  // MD: 0x49 in current coordinates, 0x4A in the original outline
        if (!PopPoint(1, q) || !PopPoint(0, p)) return true;
        Push(op == 0x49 ? CurrentDistance(Zone(1), q, Zone(0), p) : OriginalDistance(1, q, 0, p));
        return true;
      case 0x5D: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: Delta(op); return true;
      case 0x80:  // FLIPPT
        ForLoopPoints(0, [&](uint32_t point) { Zone(0).on_curve[point] ^= 1; });
        return true;
      case 0x81: case 0x82: {  // FLIPRGON, FLIPRGOFF
        if (!PopPoint(0, q) || !PopPoint(0, p)) return true;
        for (uint32_t i = p; i <= q; ++i) {
          if (op == 0x81) Zone(0).on_curve[i] |= 1;
          else Zone(0).on_curve[i] &= static_cast<uint8_t>(~1);
        }
        return true;
      }
      default:
        if (op >= 0xC0 && op <= 0xDF) {
          MoveDirectRelative(op);
          return true;
        }
        if (op >= 0xE0) {
          MoveIndirectRelative(op);
          return true;
        }
        return false;
    }
  }

  void Step(Frame& f) {
    const std::span<const uint8_t> code = Bytes(f.kind);
    const uint32_t at = f.pc;
    const uint8_t op = code[at];
    GraphicsStateBlock& gs = state_.live;
    int32_t a = 0, b = 0;
    if (op == 0x40 || op == 0x41 || (op >= 0xB0 && op <= 0xBF)) {
      DoPush(f, code, op);
      return;
    }
    f.pc = at + 1;
    if (StepPoints(op)) return;
    switch (op) {
      case 0x18: gs.round_state = kRoundToGrid; break;
      case 0x19: gs.round_state = kRoundToHalfGrid; break;
      case 0x3D: gs.round_state = kRoundToDoubleGrid; break;
      case 0x1A: if (Pop(a)) gs.minimum_distance = a; break;  // SMD
      case 0x1B: Skip(f, code, false, false); break;  // ELSE reached by running: skip to EIF
      case 0x1C: if (Pop(a)) Jump(f, at, a); break;  // JMPR
      case 0x1D: if (Pop(a)) gs.control_value_cut_in = a; break;  // SCVTCI
      case 0x1E: if (Pop(a)) gs.single_width_cut_in = a; break;   // SSWCI
      case 0x1F:  // SSW: font units, scaled to the size
        if (Pop(a)) {
          gs.single_width_units = static_cast<int16_t>(a);
          gs.single_width_value = ScaleValue(state_.larger_scaler, gs.single_width_units);
        }
        break;
      case 0x20:  // DUP
        if (Pop(a)) { Push(a); Push(a); }
        break;
      case 0x21: Pop(a); break;  // POP
      case 0x22: sp_ = 0; break;  // CLEAR
      case 0x23:  // SWAP
        if (Need(2)) std::swap(state_.stack[sp_ - 1], state_.stack[sp_ - 2]);
        break;
      case 0x24: Push(static_cast<int32_t>(sp_)); break;  // DEPTH
      case 0x25: case 0x26: {  // CINDEX, MINDEX
        if (!Pop(a)) break;
        if (a <= 0 || static_cast<uint32_t>(a) > sp_) {
          Fail(a <= 0 ? kHintingBadStackIndex : kHintingStackUnderflow);
          break;
        }
        const uint32_t index = sp_ - static_cast<uint32_t>(a);
        const int32_t v = state_.stack[index];
        if (op == 0x26) {
          std::copy(state_.stack.begin() + index + 1, state_.stack.begin() + sp_,
                    state_.stack.begin() + index);
          --sp_;
        }
        Push(v);
        break;
      }
      case 0x28: {  // the glyph's scaled advance, only in glyph programs
        if (kind_ != kGlyphProgramKind) { Fail(kHintingGlyphOnlyOpcode); break; }
        const GlyphZone& z = state_.glyph_zone;
        const uint32_t n = z.point_count;
        if (uint64_t{n} + 1 >= z.point_capacity) { Fail(kHintingBadPoint); break; }
        Push(SaturateInt32(int64_t{z.scaled_x[n + 1]} - z.scaled_x[n]));
        break;
      }
      case 0x2A: case 0x2B: {  // LOOPCALL, CALL
        if (!Pop(a)) break;
        if (op == 0x2A && !Pop(b)) break;
        const FunctionDef* def = Function(a);
        if (def) Call(*def, op == 0x2A ? b : 1);
        break;
      }
      case 0x2C: {  // FDEF
        if (kind_ == kGlyphProgramKind) { Fail(kHintingFunctionDefInGlyph); break; }
        if (!Pop(a)) break;
        const FunctionDef* known = Function(a);
        if (!known) break;
        const uint32_t body = f.pc;
        Skip(f, code, true, false);
        if (code_ != kHintingOk) break;
        state_.functions[static_cast<uint32_t>(a)] =
            FunctionDef{body, f.pc - 1 - body, f.kind, 0};
        break;
      }
      case 0x2D:  // ENDF: the end of a called body, or a stray one
        if (depth_ > 1) {
          f.pc = f.end;
        } else {
          Fail(kHintingInvalidOpcode);
        }
        break;
      case 0x42:  // WS
        if (Pop(b) && Pop(a)) {
          if (static_cast<uint32_t>(a) >= state_.storage.size()) {
            Fail(kHintingBadStorageIndex);
          } else {
            state_.storage[static_cast<uint32_t>(a)] = b;
            NoteTableWrite();
          }
        }
        break;
      case 0x43:  // RS
        if (Pop(a)) {
          if (static_cast<uint32_t>(a) >= state_.storage.size()) Fail(kHintingBadStorageIndex);
          else Push(state_.storage[static_cast<uint32_t>(a)]);
        }
        break;
      case 0x44: case 0x70:  // WCVTP (26.6 along the projection), WCVTF (font units)
        if (Pop(b) && Pop(a)) {
          if (static_cast<uint32_t>(a) >= state_.limits.cvt_count) {
            Fail(kHintingBadCvtIndex);
            break;
          }
          if (op == 0x70) {
            b = ScaleValue(state_.larger_scaler, b);
          } else if (!plain_cvt_ && b != 0 &&
                     !(pv_.x != 0 && pv_.y != 0 && fv_.x != 0 && fv_.y != 0 && projection_scale_ == 0)) {
            b = FixedDiv(b, ProjectionScale());
          }
          state_.cvt[static_cast<uint32_t>(a)] = b;
          NoteTableWrite();
        }
        break;
      case 0x45:  // RCVT: any index of the (at least 256 entry) table may be read
        if (Pop(a)) {
          if (static_cast<uint32_t>(a) >= state_.cvt.size()) Fail(kHintingBadCvtIndex);
          else Push(CvtRead(static_cast<uint32_t>(a)));
        }
        break;
      case 0x4B:  // MPPEM
        Push(plain_cvt_ ? int32_t{state_.ppem} : FixedMul(state_.ppem, ProjectionScale()));
        break;
      case 0x4C: Push(state_.point_size); break;  // MPS
      case 0x4D: gs.auto_flip = true; break;      // FLIPON
      case 0x4E: gs.auto_flip = false; break;     // FLIPOFF
      case 0x50: case 0x51: case 0x52: case 0x53: case 0x54: case 0x55: {  // LT LTEQ GT GTEQ EQ NEQ
        if (!(Pop(b) && Pop(a))) break;
        const bool r = op == 0x50 ? a < b : op == 0x51 ? a <= b : op == 0x52 ? a > b
                     : op == 0x53 ? a >= b : op == 0x54 ? a == b : a != b;
        Push(r ? 1 : 0);
        break;
      }
      case 0x56: case 0x57: {  // ODD, EVEN: decided after rounding to the grid
        if (!Pop(a)) break;
        GraphicsStateBlock grid;
        const bool odd = (RoundValue(grid, a, 0) & 64) != 0;
        Push((op == 0x56) == odd ? 1 : 0);
        break;
      }
      case 0x58:  // IF
        if (Pop(a) && a == 0) Skip(f, code, false, true);
        break;
      case 0x59: break;  // EIF
      case 0x5A: if (Pop(b) && Pop(a)) Push(a && b ? 1 : 0); break;  // AND
      case 0x5B: if (Pop(b) && Pop(a)) Push(a || b ? 1 : 0); break;  // OR
      case 0x5C: if (Pop(a)) Push(a ? 0 : 1); break;                // NOT
      case 0x5E: if (Pop(a)) gs.delta_base = static_cast<int16_t>(a); break;  // SDB
      case 0x5F: if (Pop(a)) gs.delta_shift = static_cast<int16_t>(a); break; // SDS
      case 0x60: if (Pop(b) && Pop(a)) Push(Wrap(uint32_t(a) + uint32_t(b))); break;  // ADD
      case 0x61: if (Pop(b) && Pop(a)) Push(Wrap(uint32_t(a) - uint32_t(b))); break;  // SUB
      case 0x62:  // DIV, 32-bit truncation toward zero; INT_MIN / -1 saturates
        if (Pop(b) && Pop(a)) {
          if (b == 0) Fail(kHintingDivideByZero);
          else Push(SaturateInt32(int64_t{Wrap(uint32_t(a) << 6)} / b));
        }
        break;
      case 0x63: if (Pop(b) && Pop(a)) Push(Mul26Dot6(a, b)); break;  // MUL
      case 0x64: if (Pop(a)) Push(a < 0 ? Wrap(0u - uint32_t(a)) : a); break;  // ABS
      case 0x65: if (Pop(a)) Push(Wrap(0u - uint32_t(a))); break;             // NEG
      case 0x66: if (Pop(a)) Push(Wrap(uint32_t(a) & ~63u)); break;           // FLOOR
      case 0x67: if (Pop(a)) Push(Wrap((uint32_t(a) + 63u) & ~63u)); break;   // CEILING
      case 0x68: case 0x69: case 0x6A: case 0x6B:  // ROUND[ab]
        if (Pop(a)) Push(RoundValue(gs, a, 0));
        break;
      case 0x6C: case 0x6D: case 0x6E: case 0x6F:  // NROUND[ab]: compensation is 0 in use
        Need(1);
        break;
      case 0x76: case 0x77:  // SROUND, S45ROUND
        if (Pop(a)) SetSuperRound(gs, a, op == 0x77);
        break;
      case 0x78: case 0x79:  // JROT, JROF: condition on top, offset below
        if (Pop(b) && Pop(a) && ((b != 0) == (op == 0x78))) Jump(f, at, a);
        break;
      case 0x7A: gs.round_state = kRoundOff; break;
      case 0x7B: Fail(kHintingInvalidOpcode); break;
      case 0x7C: gs.round_state = kRoundUpToGrid; break;
      case 0x7D: gs.round_state = kRoundDownToGrid; break;
      case 0x7E: if (Pop(a)) gs.angle_weight = static_cast<int16_t>(a); break;  // SANGW
      case 0x4F: case 0x7F: Pop(a); break;  // DEBUG, AA: operand dropped
      case 0x85:  // SCANCTRL
        if (Pop(a)) gs.scan_control = (gs.scan_control & 0xFFFF0000u) | (uint32_t(a) & 0xFFFFu);
        break;
      case 0x88: {  // GETINFO
        if (!Pop(a)) break;
        int32_t r = 0;
        if (a & 1) r |= 37;
        if ((a & 2) && state_.rotated) r |= 1 << 8;
        if ((a & 4) && state_.stretched) r |= 1 << 9;
        Push(r);
        break;
      }
      case 0x89: {  // IDEF
        if (kind_ == kGlyphProgramKind) { Fail(kHintingInstructionDefInGlyph); break; }
        if (!Pop(a)) break;
        if (static_cast<uint32_t>(a) > 255) { Fail(kHintingBadInstructionDefOpcode); break; }
        uint32_t slot = 0;
        while (slot < state_.instruction_def_count && state_.instruction_defs[slot].opcode != a) ++slot;
        if (slot == state_.instruction_def_count) {
          if (slot >= state_.instruction_defs.size()) { Fail(kHintingTooManyInstructionDefs); break; }
          ++state_.instruction_def_count;
        }
        const uint32_t body = f.pc;
        Skip(f, code, true, false);
        if (code_ != kHintingOk) break;
        state_.instruction_defs[slot] = FunctionDef{body, f.pc - 1 - body, f.kind, static_cast<uint8_t>(a)};
        break;
      }
      case 0x8A:  // ROLL: the third value moves to the top
        if (Need(3)) {
          int32_t* s = state_.stack.data() + sp_ - 3;
          std::rotate(s, s + 1, s + 3);
        }
        break;
      case 0x8B: if (Pop(b) && Pop(a)) Push(std::max(a, b)); break;  // MAX
      case 0x8C: if (Pop(b) && Pop(a)) Push(std::min(a, b)); break;  // MIN
      case 0x8D: if (Pop(a)) gs.scan_control = (gs.scan_control & 0xFFFFu) | (uint32_t(a) << 16); break;
      case 0x8E:  // INSTCTRL
        if (Pop(b) && Pop(a) && state_.instctrl_permitted && (a == 1 || a == 2)) {
          const uint32_t bit = uint32_t(a);
          gs.instruction_control = (gs.instruction_control & ~bit) | ((b != 0) ? bit : 0);
        }
        break;
      default: {
        // Every other opcode has a case: only those without a meaning of their own (0x83,
        // 0x84, 0x8F-0xAF) come here, and reach the instruction definitions.
        {
          for (uint32_t i = 0; i < state_.instruction_def_count; ++i) {
            if (state_.instruction_defs[i].opcode == op) {
              Call(state_.instruction_defs[i], 1);
              return;
            }
          }
        }
        Fail(kHintingInvalidOpcode);
        break;
      }
    }
  }

  HintingState& state_;
  std::span<const uint8_t> main_code_;
  TrueTypeProgramKind kind_;
  uint32_t code_ = kHintingOk;
  uint32_t sp_ = 0;
  uint64_t instructions_ = 0;
  int32_t jumps_left_ = kHintingJumpLimit;
  int32_t calls_left_ = kHintingCallDepthLimit;
  std::array<Frame, kHintingCallDepthLimit + 1> frames_{};
  uint32_t depth_ = 0;
  GlyphZone empty_zone_{};
  GlyphZone* zones_[2] = {};
  uint32_t zp_[3] = {1, 1, 1};
  Vector2Dot14 pv_, fv_, dpv_;
  int32_t fdotp_ = 0x4000;
  int32_t projection_scale_ = 0;  // 0 until computed for the current vectors
  uint32_t rp_[3] = {0, 0, 0};
  int32_t loop_ = 1;
  bool plain_cvt_ = true;

};

}  // namespace

HintingState::HintingState(const HintingLimits& l)
    : limits(l),
      stack(l.max_stack, 0),
      storage(l.max_storage, 0),
      cvt(std::max(l.cvt_count, kMinimumCvtEntries), 0),
      functions(l.max_function_defs),
      instruction_defs(l.max_instruction_defs) {}

int32_t Mul26Dot6(int32_t a, int32_t b) {
  if (Magnitude(a) <= 46340 && Magnitude(b) <= 46340) return (a * b + 32) >> 6;
  const int64_t m = (Magnitude(a) * Magnitude(b) + 32) >> 6;
  return SaturateInt32((a < 0) != (b < 0) ? -m : m);
}

int32_t RoundValue(const GraphicsStateBlock& g, int32_t v, int32_t c) {
  const int64_t m = Magnitude(v) + c;
  switch (g.round_state) {
    case kRoundToGrid: return Signed(v, (m + 32) & ~int64_t{63}, 0);
    case kRoundToHalfGrid: return Signed(v, m < 0 ? -1 : (m & ~int64_t{63}) + 32, 32);
    case kRoundToDoubleGrid: return Signed(v, (m + 16) & ~int64_t{31}, 0);
    case kRoundDownToGrid: return Signed(v, m & ~int64_t{63}, 0);
    case kRoundUpToGrid: return Signed(v, (m + 63) & ~int64_t{63}, 0);
    case kRoundOff: return Signed(v, m, 0);
    case kRoundSuper:
      return Signed(v, g.super_phase + ((m + g.super_threshold - g.super_phase) & g.super_mask),
                    g.super_phase);
    case kRoundSuper45: {
      if (g.super_period45 == 0) return v;
      const int64_t q16 = static_cast<int16_t>(m + g.super_threshold - g.super_phase);
      int64_t q = static_cast<int16_t>((q16 * 16384) / g.super_period45);
      q &= ~int64_t{63};
      return Signed(v, Mul2Dot14(static_cast<int32_t>(q), g.super_period45) + g.super_phase,
                    g.super_phase);
    }
  }
  return v;
}

void SetSuperRound(GraphicsStateBlock& g, int32_t operand, bool is45) {
  static constexpr int32_t kPeriods[4] = {32, 64, 128, 999};
  static constexpr int32_t kPeriods45[4] = {5795, 11591, 23182, 999};
  const int selector = (operand >> 6) & 3;
  int32_t period;
  if (is45) {
    g.super_period45 = kPeriods45[selector];
    period = (g.super_period45 + 128) >> 8;
    g.round_state = kRoundSuper45;
  } else {
    period = kPeriods[selector];
    g.super_mask = -period;
    g.round_state = kRoundSuper;
  }
  g.super_period = period;
  switch ((operand >> 4) & 3) {
    case 0: g.super_phase = 0; break;
    case 1: g.super_phase = (period + 2) >> 2; break;
    case 2: g.super_phase = (period + 1) >> 1; break;
    default: g.super_phase = (3 * period + 2) >> 2; break;
  }
  const int32_t n = operand & 15;
  g.super_threshold = n == 0 ? period - 1 : (period * (n - 4) + 4) >> 3;
}

HintingRun RunHintingProgram(HintingState& state, std::span<const uint8_t> code,
                             TrueTypeProgramKind kind) {
  if (kind == kGlyphProgramKind) {
    state.live = state.defaults;
    state.instctrl_permitted = false;
    if (state.live.instruction_control & 1) return {};
  } else {
    state.instctrl_permitted = true;
    if (kind == kFontProgramKind) {
      state.font_program = code;
      state.instruction_def_count = 0;
      std::fill(state.functions.begin(), state.functions.end(), FunctionDef{});
    } else {
      state.cvt_program = code;
      state.live = state.defaults;
    }
  }
  return Machine(state, code, kind).Run();
}

}  // namespace scryva
