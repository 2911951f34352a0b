#include "fonts/hinting/truetype_interpreter.h"

#include <algorithm>
#include <array>

namespace scryva {
namespace {

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Wrapping 32-bit arithmetic: the instruction set's ADD and SUB overflow silently, and
// signed overflow must not be undefined behaviour here.
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }

int64_t Magnitude(int32_t v) { return v < 0 ? -int64_t{v} : int64_t{v}; }

// The sign of `value` applied to a rounded magnitude; a change of sign gives `fallback`.
int32_t Signed(int32_t value, int64_t rounded_magnitude, int64_t fallback) {
  if (rounded_magnitude < 0) rounded_magnitude = fallback;
  return Saturate(value < 0 ? -rounded_magnitude : rounded_magnitude);
}

int32_t Mul2Dot14(int32_t a, int32_t b) {
  return Saturate((int64_t{a} * b + 0x2000) >> 14);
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
      : state_(state), main_code_(code), kind_(kind) {}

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
    switch (op) {
      // Vectors and zone pointers: only the axis forms that leave points alone are kept here.
      case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: break;  // SVTCA, SPVTCA, SFVTCA
      case 0x0E: break;  // SFVTPV
      case 0x10: case 0x11: case 0x12:  // SRP0, SRP1, SRP2
        Pop(a);
        break;
      case 0x13: case 0x14: case 0x15: case 0x16:  // SZP0, SZP1, SZP2, SZPS
        if (Pop(a) && static_cast<uint32_t>(a) > 1) Fail(kHintingBadZone);
        break;
      case 0x17:  // SLOOP
        if (Pop(a) && a < 0) Fail(kHintingStackUnderflow);
        break;
      case 0x18: gs.round_state = kRoundToGrid; break;
      case 0x19: gs.round_state = kRoundToHalfGrid; break;
      case 0x1A: if (Pop(a)) gs.minimum_distance = a; break;  // SMD
      case 0x1B: Skip(f, code, false, false); break;  // ELSE reached by running: skip to EIF
      case 0x1C: if (Pop(a)) Jump(f, at, a); break;  // JMPR
      case 0x1D: if (Pop(a)) gs.control_value_cut_in = a; break;  // SCVTCI
      case 0x1E: if (Pop(a)) gs.single_width_cut_in = a; break;   // SSWCI
      case 0x1F: if (Pop(a)) gs.single_width_value = a; break;    // SSW (unscaled here)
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
      case 0x28:  // the undocumented opcode only glyph programs may hold
        Fail(kind_ == kGlyphProgramKind ? kHintingUnsupportedInstruction : kHintingGlyphOnlyOpcode);
        break;
      case 0x29: case 0x2B: {  // LOOPCALL, CALL
        if (!Pop(a)) break;
        if (op == 0x29 && !Pop(b)) break;
        const FunctionDef* def = Function(a);
        if (def) Call(*def, op == 0x29 ? b : 1);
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
          if (static_cast<uint32_t>(a) >= state_.storage.size()) Fail(kHintingBadStorageIndex);
          else state_.storage[static_cast<uint32_t>(a)] = b;
        }
        break;
      case 0x43:  // RS
        if (Pop(a)) {
          if (static_cast<uint32_t>(a) >= state_.storage.size()) Fail(kHintingBadStorageIndex);
          else Push(state_.storage[static_cast<uint32_t>(a)]);
        }
        break;
      case 0x44:  // WCVTP
        if (Pop(b) && Pop(a)) {
          if (static_cast<uint32_t>(a) >= state_.limits.cvt_count) Fail(kHintingBadCvtIndex);
          else state_.cvt[static_cast<uint32_t>(a)] = b;
        }
        break;
      case 0x45:  // RCVT: any index of the (at least 256 entry) table may be read
        if (Pop(a)) {
          if (static_cast<uint32_t>(a) >= state_.cvt.size()) Fail(kHintingBadCvtIndex);
          else Push(state_.cvt[static_cast<uint32_t>(a)]);
        }
        break;
      case 0x4B: Push(state_.ppem); break;        // MPPEM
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
          else Push(Saturate(int64_t{Wrap(uint32_t(a) << 6)} / b));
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
      case 0x7E: case 0x7F: Pop(a); break;  // SANGW, AA: obsolete, operand dropped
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
        // A user-defined opcode runs its body; otherwise the instructions that move points,
        // which this machine does not carry out yet, or an opcode nobody defined.
        for (uint32_t i = 0; i < state_.instruction_def_count; ++i) {
          if (state_.instruction_defs[i].opcode == op) {
            Call(state_.instruction_defs[i], 1);
            return;
          }
        }
        const bool undefined = op == 0x83 || op == 0x84 || (op >= 0x8F && op <= 0xAF);
        Fail(undefined ? kHintingInvalidOpcode : kHintingUnsupportedInstruction);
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
  return Saturate((a < 0) != (b < 0) ? -m : m);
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
