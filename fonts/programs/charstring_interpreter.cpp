#include "fonts/programs/charstring_interpreter.h"

#include <algorithm>
#include <cstdlib>

#include "fonts/hinting/stem_hint_map.h"
#include "fonts/programs/charstring_program.h"
#include "fonts/programs/glyph_outline_sink.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/stack_depth.h"
#include "runtime/task.h"
#include "runtime/wrapping_int.h"

namespace scryva {

namespace {

constexpr int kStackDepth = 48;
constexpr int kMaxSubroutineDepth = 10;
// Subroutines already copied out of the font data are remembered in this many slots, so that
// a subroutine called in a loop is read once.
constexpr int kSubroutineCacheSlots = 64;
// An operator code with this bit is the escaped operator of its low byte.
constexpr int kEscapedCode = 0x100;
// The most mask bytes a hintmask reads.
constexpr int kMaxHintMaskBytes = (kMaxStemHints + 7) / 8;
static_assert(kStackDepth <= 64, "one bit per stack entry marks the blended ones");

Fixed Add(Fixed a, Fixed b) { return WrapAdd32(a, b); }

int32_t SubroutineBias(uint32_t count) {
  if (count < 1240) return 107;
  if (count < 33900) return 1131;
  return 32768;
}

struct Operand {
  int32_t value = 0;
  bool is_real = false;
};

class OperandStack {
 public:
  explicit OperandStack(EngineContext& ctx) : ctx_(ctx) {}
  void Push(Operand e) {
    if (count_ == kStackDepth) ThrowRuntimeError(ctx_, kMalformed);
    entries_[count_++] = e;
  }
  void PushReal(Fixed v) { Push({v, true}); }
  Operand Pop() {
    if (count_ == 0) ThrowRuntimeError(ctx_, kMalformed);
    return entries_[--count_];
  }
  int32_t PopInteger() {
    const Operand e = Pop();
    if (e.is_real) ThrowRuntimeError(ctx_, kMalformed);
    return e.value;
  }
  Fixed PopNumber() { return AsNumber(Pop()); }
  // Entry i from the bottom, as a number.
  Fixed At(int i) const {
    if (i < 0 || i >= count_) ThrowRuntimeError(ctx_, kMalformed);
    return AsNumber(entries_[i]);
  }
  int32_t IntegerAt(int i) const {
    if (i < 0 || i >= count_) ThrowRuntimeError(ctx_, kMalformed);
    if (entries_[i].is_real) ThrowRuntimeError(ctx_, kMalformed);
    return entries_[i].value;
  }
  Operand& Raw(int i) { return entries_[i]; }
  int Count() const { return count_; }
  void Clear() { count_ = 0; }
  void Drop(int n) {
    if (n < 0 || n > count_) ThrowRuntimeError(ctx_, kMalformed);
    count_ -= n;
  }
  static Fixed AsNumber(const Operand& e) {
    return e.is_real ? e.value : static_cast<Fixed>(static_cast<uint32_t>(e.value) << 16);
  }

 private:
  EngineContext& ctx_;
  Operand entries_[kStackDepth];
  int count_ = 0;
};

struct ReturnRecord {
  const uint8_t* resume = nullptr;
  const uint8_t* end = nullptr;
};

struct SubroutineSlot {
  int64_t key = -1;  // index, plus 1 << 32 for global subroutines
  const uint8_t* bytes = nullptr;
};

// State shared by the charstrings of one glyph: the base, and the accent of an accented
// character.
struct GlyphRunShared {
  int32_t operators_left = kCharstringOperatorBudget;
  SubroutineSlot cache[kSubroutineCacheSlots];
};

class CharstringMachine {
 public:
  CharstringMachine(CharstringProgram& program, DataSourceStream* stream, GlyphOutlineSink& path,
                    const CffFontDict& dict, const FixedMatrix& matrix, bool accent,
                    GlyphRunShared& shared)
      : ctx_(program.Context()),
        program_(program),
        stream_(stream),
        path_(path),
        dict_(dict),
        matrix_(matrix),
        accent_(accent),
        shared_(shared),
        type1_(program.CharstringType() == 1),
        stack_(ctx_),
        transient_(ctx_),
        flex_(ctx_) {
    if (!type1_) {
      local_bias_ = SubroutineBias(program.LocalSubrCount(dict));
      global_bias_ = SubroutineBias(program.GlobalSubrCount());
    }
    zones_ = BuildBlueZones(dict, matrix.d);
  }

  void Run(const CharstringLocation& range, Fixed start_x, Fixed start_y) {
    start_x_ = x_ = side_bearing_x_ = start_x;
    start_y_ = y_ = start_y;
    Arena& arena = ctx_.CurrentTask().TransientArena();
    const uint8_t* p = program_.LoadCharstring(stream_, arena, range);
    const uint8_t* end = p + range.length;
    Execute(p, end);
  }

  Fixed Width() const { return width_; }

  // Keeps what Run draws in `record` as well (see CharstringOutlineRecord).
  void Record(CharstringOutlineRecord& record) {
    record_ = &record;
    if (type1_) AbandonRecord();
  }
  // Draws a record's outline, each operator run again on its operands weighed anew.
  void Replay(std::span<const int32_t> words);

 private:
  void Execute(const uint8_t* p, const uint8_t* end);
  void ReadOperand(uint8_t b0, const uint8_t*& p, const uint8_t* end);
  bool Operator(int op, const uint8_t*& p, const uint8_t*& end);
  bool EscapedOperator(int op, const uint8_t*& p, const uint8_t*& end);
  void CallSubroutine(bool global, const uint8_t*& p, const uint8_t*& end);
  void CallOtherSubr();
  void Blend(int results, OperandStack& into, bool in_place);
  void Accent(Fixed adx, Fixed ady, int32_t bchar, int32_t achar);
  void RecordOperator(int code);
  void RecordMaskBytes(const uint8_t* from, const uint8_t* to);
  void AbandonRecord() {
    record_->SetUnusable();
    record_ = nullptr;
  }
  bool IsBlended(int i) const {
    return i >= 0 && i < stack_.Count() && ((blended_ >> i) & 1) != 0;
  }
  void MarkPlain(int i) {
    if (i >= 0) blended_ &= ~(uint64_t{1} << i);
  }

  // The width rule of Type 2: a leading extra operand is the advance width.
  void TakeWidth(bool present) {
    if (type1_ || width_seen_) return;
    width_seen_ = true;
    width_ = present ? Add(stack_.At(0), dict_.nominal_width_x) : dict_.default_width_x;
  }

  void Stems(StemPair* list, int& count, int first) {
    Fixed position = 0;
    for (int i = first; i + 1 < stack_.Count(); i += 2) {
      if (count == kMaxStemHints) ThrowRuntimeError(ctx_, kMalformed);
      const Fixed start = Add(position, stack_.At(i));
      const Fixed end = Add(start, stack_.At(i + 1));
      list[count++] = {start, end};
      position = end;
    }
  }
  void StemOperator(bool horizontal) {
    const bool odd = stack_.Count() % 2 == 1;
    TakeWidth(odd);
    if (horizontal) {
      Stems(hstems_, hstem_count_, odd ? 1 : 0);
    } else {
      Stems(vstems_, vstem_count_, odd ? 1 : 0);
    }
    map_.Invalidate();
  }
  void HintMaskOperator(bool is_hint_mask, const uint8_t*& p, const uint8_t* end) {
    if (stack_.Count() > 0) StemOperator(false);
    const int stems = hstem_count_ + vstem_count_;
    if (stems > kMaxStemHints) ThrowRuntimeError(ctx_, kMalformed);
    const int bytes = (stems + 7) / 8;
    if (end - p < bytes) ThrowRuntimeError(ctx_, kMalformed);
    if (is_hint_mask) {
      HintMask mask;
      mask.present = true;
      for (int i = 0; i < bytes; ++i) mask.bytes[i] = p[i];
      if (stems % 8 != 0) mask.bytes[bytes - 1] &= uint8_t(0xFF << (8 - stems % 8));
      mask_ = mask;
      map_.Build(hstems_, hstem_count_, vstem_count_, mask_, start_y_, zones_);
    }
    p += bytes;
  }

  Fixed MapY(Fixed y) {
    if (!program_.StemHintsEnabled()) return FixedMul(y, zones_.scale);
    if (!map_.IsValid()) map_.Build(hstems_, hstem_count_, vstem_count_, mask_, start_y_, zones_);
    return map_.Map(y);
  }
  void Emit(Fixed x, Fixed y, OutlinePointKind kind) {
    const Fixed device_x =
        Add(FixedMul(matrix_.a, Add(x, program_.HorizontalGlyphOffset())), FixedMul(matrix_.c, y));
    path_.AddPoint(device_x, MapY(y), kind);
  }
  void StartPath() {
    if (path_open_) return;
    Emit(x_, y_, kOutlineMove);
    path_open_ = true;
  }
  void ClosePath() {
    if (!path_open_) return;
    path_.AddPoint(0, 0, kOutlineClose);
    path_open_ = false;
  }
  void MoveBy(Fixed dx, Fixed dy) {
    x_ = Add(x_, dx);
    y_ = Add(y_, dy);
    if (flex_mode_) {
      flex_.PushReal(x_);
      flex_.PushReal(y_);
      return;
    }
    ClosePath();
    Emit(x_, y_, kOutlineMove);
    path_open_ = true;
  }
  void LineBy(Fixed dx, Fixed dy) {
    StartPath();
    x_ = Add(x_, dx);
    y_ = Add(y_, dy);
    Emit(x_, y_, kOutlineLine);
  }
  void CurveBy(Fixed dx1, Fixed dy1, Fixed dx2, Fixed dy2, Fixed dx3, Fixed dy3) {
    StartPath();
    const Fixed x1 = Add(x_, dx1), y1 = Add(y_, dy1);
    const Fixed x2 = Add(x1, dx2), y2 = Add(y1, dy2);
    x_ = Add(x2, dx3);
    y_ = Add(y2, dy3);
    Emit(x1, y1, kOutlineCurve);
    Emit(x2, y2, kOutlineCurve);
    Emit(x_, y_, kOutlineCurve);
  }
  void CurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
    StartPath();
    x_ = x3;
    y_ = y3;
    Emit(x1, y1, kOutlineCurve);
    Emit(x2, y2, kOutlineCurve);
    Emit(x3, y3, kOutlineCurve);
  }
  void NeedOperands(int n) const {
    if (stack_.Count() < n) ThrowRuntimeError(ctx_, kMalformed);
  }

  EngineContext& ctx_;
  CharstringProgram& program_;
  DataSourceStream* stream_;
  GlyphOutlineSink& path_;
  const CffFontDict& dict_;
  FixedMatrix matrix_;
  bool accent_;
  GlyphRunShared& shared_;
  bool type1_;
  OperandStack stack_;
  OperandStack transient_;
  OperandStack flex_;
  Fixed x_ = 0, y_ = 0, start_x_ = 0, start_y_ = 0;
  // Where hsbw put the side-bearing point (the start point until then).
  Fixed side_bearing_x_ = 0;
  Fixed width_ = kNoCharstringWidth;
  bool width_seen_ = false;
  Fixed sbw_advance_ = 0;
  int depth_ = 0;
  ReturnRecord returns_[kMaxSubroutineDepth];
  bool flex_mode_ = false;
  bool path_open_ = false;
  bool ended_ = false;
  StemPair hstems_[kMaxStemHints];
  StemPair vstems_[kMaxStemHints];
  int hstem_count_ = 0, vstem_count_ = 0;
  HintMask mask_;
  StemHintMap map_;
  BlueZoneSet zones_;
  int32_t local_bias_ = 0, global_bias_ = 0;
  // While recording: which stack entries a blend made (bit i for entry i), and the four
  // terms it weighed for each (the value of master 0, then the three deltas).
  CharstringOutlineRecord* record_ = nullptr;
  uint64_t blended_ = 0;
  Fixed terms_[kStackDepth][4];
};

void CharstringMachine::ReadOperand(uint8_t b0, const uint8_t*& p, const uint8_t* end) {
  if (b0 == 28) {
    if (end - p < 2) ThrowRuntimeError(ctx_, kMalformed);
    stack_.Push({static_cast<int16_t>(p[0] << 8 | p[1]), false});
    p += 2;
  } else if (b0 <= 246) {
    stack_.Push({b0 - 139, false});
  } else if (b0 <= 250) {
    if (p == end) ThrowRuntimeError(ctx_, kMalformed);
    stack_.Push({(b0 - 247) * 256 + *p++ + 108, false});
  } else if (b0 <= 254) {
    if (p == end) ThrowRuntimeError(ctx_, kMalformed);
    stack_.Push({-(b0 - 251) * 256 - *p++ - 108, false});
  } else {  // 255
    if (end - p < 4) ThrowRuntimeError(ctx_, kMalformed);
    const int32_t v = static_cast<int32_t>(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 |
                                           uint32_t{p[2]} << 8 | p[3]);
    p += 4;
    // Type 1 numbers are integers (div reads large ones exactly); Type 2 ones are 16.16.
    stack_.Push({v, !type1_});
  }
}

void CharstringMachine::Execute(const uint8_t* p, const uint8_t* end) {
  CheckStackDepth(ctx_);
  while (!ended_) {
    if (p >= end) {
      // The end of the charstring ends the glyph (an open subpath stays open); the end of
      // a subroutine's data returns to its caller as a return would.
      if (depth_ == 0) return;
      --depth_;
      p = returns_[depth_].resume;
      end = returns_[depth_].end;
      continue;
    }
    const uint8_t b0 = *p++;
    if (b0 >= 32 || b0 == 28) {
      ReadOperand(b0, p, end);
      if (record_ != nullptr) MarkPlain(stack_.Count() - 1);
      continue;
    }
    if (--shared_.operators_left < 0) ThrowRuntimeError(ctx_, kMalformed);
    int code = b0;
    if (b0 == 12) {
      if (p == end) ThrowRuntimeError(ctx_, kMalformed);
      code = kEscapedCode | *p++;
    }
    const uint8_t* operator_end = p;
    if (record_ != nullptr) RecordOperator(code);
    const bool clear = (code & kEscapedCode) != 0 ? EscapedOperator(code & 0xFF, p, end)
                                                  : Operator(code, p, end);
    if (record_ != nullptr) {
      if (code == 19 || code == 20) RecordMaskBytes(operator_end, p);
      // div leaves a plain number.
      if (code == (kEscapedCode | 12)) MarkPlain(stack_.Count() - 1);
    }
    if (clear) stack_.Clear();
  }
}

bool CharstringMachine::Operator(int op, const uint8_t*& p, const uint8_t*& end) {
  const int n = stack_.Count();
  switch (op) {
    case 1:   // hstem
    case 18:  // hstemhm
      StemOperator(true);
      break;
    case 3:   // vstem
    case 23:  // vstemhm
      StemOperator(false);
      break;
    case 19:  // hintmask
    case 20:  // cntrmask
      HintMaskOperator(op == 19, p, end);
      break;
    case 21:  // rmoveto
    case 15: {
      NeedOperands(2);
      TakeWidth(n > 2);
      const Fixed dx = stack_.At(n - 2);
      MoveBy(op == 15 ? Add(dx, sbw_advance_) : dx, stack_.At(n - 1));
      break;
    }
    case 4:  // vmoveto
      NeedOperands(1);
      TakeWidth(n > 1);
      MoveBy(0, stack_.At(n - 1));
      break;
    case 22:  // hmoveto
      NeedOperands(1);
      TakeWidth(n > 1);
      MoveBy(stack_.At(n - 1), 0);
      break;
    // The repeating line and curve operators draw every complete group of operands (none
    // when there are none, as some real fonts write).
    case 5:  // rlineto
      for (int i = 0; i + 1 < n; i += 2) LineBy(stack_.At(i), stack_.At(i + 1));
      break;
    case 6:  // hlineto
    case 7:  // vlineto
      for (int i = 0; i < n; ++i) {
        const bool horizontal = (i % 2 == 0) == (op == 6);
        if (horizontal) LineBy(stack_.At(i), 0); else LineBy(0, stack_.At(i));
      }
      break;
    case 8:  // rrcurveto
      for (int i = 0; i + 5 < n; i += 6) {
        CurveBy(stack_.At(i), stack_.At(i + 1), stack_.At(i + 2), stack_.At(i + 3),
                stack_.At(i + 4), stack_.At(i + 5));
      }
      break;
    case 24: {  // rcurveline
      NeedOperands(8);
      int i = 0;
      for (; i + 5 < n - 2; i += 6) {
        CurveBy(stack_.At(i), stack_.At(i + 1), stack_.At(i + 2), stack_.At(i + 3),
                stack_.At(i + 4), stack_.At(i + 5));
      }
      LineBy(stack_.At(i), stack_.At(i + 1));
      break;
    }
    case 25: {  // rlinecurve
      NeedOperands(8);
      int i = 0;
      for (; i + 1 < n - 6; i += 2) LineBy(stack_.At(i), stack_.At(i + 1));
      CurveBy(stack_.At(i), stack_.At(i + 1), stack_.At(i + 2), stack_.At(i + 3),
              stack_.At(i + 4), stack_.At(i + 5));
      break;
    }
    case 26: {  // vvcurveto
      int i = 0;
      Fixed dx1 = 0;
      if (n % 2 == 1) dx1 = stack_.At(i++);
      for (; i + 3 < n; i += 4) {
        CurveBy(dx1, stack_.At(i), stack_.At(i + 1), stack_.At(i + 2), 0, stack_.At(i + 3));
        dx1 = 0;
      }
      break;
    }
    case 27: {  // hhcurveto
      int i = 0;
      Fixed dy1 = 0;
      if (n % 2 == 1) dy1 = stack_.At(i++);
      for (; i + 3 < n; i += 4) {
        CurveBy(stack_.At(i), dy1, stack_.At(i + 1), stack_.At(i + 2), stack_.At(i + 3), 0);
        dy1 = 0;
      }
      break;
    }
    case 30:  // vhcurveto
    case 31: {  // hvcurveto
      bool horizontal = op == 31;
      for (int i = 0; i + 3 < n; i += 4) {
        const Fixed last = (i + 5 == n) ? stack_.At(i + 4) : 0;
        if (horizontal) {
          CurveBy(stack_.At(i), 0, stack_.At(i + 1), stack_.At(i + 2), last, stack_.At(i + 3));
        } else {
          CurveBy(0, stack_.At(i), stack_.At(i + 1), stack_.At(i + 2), stack_.At(i + 3), last);
        }
        horizontal = !horizontal;
      }
      break;
    }
    case 9:  // closepath
      ClosePath();
      break;
    case 10:  // callsubr
      CallSubroutine(false, p, end);
      return false;
    case 29:  // callgsubr
      if (type1_) ThrowRuntimeError(ctx_, kMalformed);
      CallSubroutine(true, p, end);
      return false;
    case 11:  // return
      if (depth_ == 0) ThrowRuntimeError(ctx_, kMalformed);
      --depth_;
      p = returns_[depth_].resume;
      end = returns_[depth_].end;
      return false;
    case 13: {  // hsbw
      NeedOperands(2);
      // The side bearing moves the current point from the start point; the point itself is
      // no part of the outline.
      x_ = side_bearing_x_ = Add(start_x_, stack_.At(n - 2));
      y_ = start_y_;
      width_ = stack_.At(n - 1);
      width_seen_ = true;
      break;
    }
    case 14: {  // endchar
      int first = 0;
      if (!type1_ && !width_seen_ && (n == 1 || n == 5)) {
        TakeWidth(true);
        first = 1;
      } else {
        TakeWidth(false);
      }
      ClosePath();
      if (!type1_ && n - first >= 2) {
        if (accent_) ThrowRuntimeError(ctx_, kMalformed);
        if (n - first < 4) ThrowRuntimeError(ctx_, kMalformed);
        Accent(stack_.At(first), stack_.At(first + 1), stack_.IntegerAt(first + 2),
               stack_.IntegerAt(first + 3));
      }
      ended_ = true;
      break;
    }
    case 16:  // blend
      if (!type1_) {
        const int32_t results = stack_.PopInteger();
        Blend(results, stack_, true);
        return false;
      }
      break;
    default:
      break;
  }
  return true;
}

bool CharstringMachine::EscapedOperator(int op, const uint8_t*& p, const uint8_t*& end) {
  (void)p;
  (void)end;
  const int n = stack_.Count();
  switch (op) {
    case 1:  // vstem3
    case 2:  // hstem3
      mask_ = HintMask{};
      map_.Invalidate();
      break;
    case 6: {  // seac
      if (accent_) ThrowRuntimeError(ctx_, kMalformed);
      const int32_t achar = stack_.PopInteger();
      const int32_t bchar = stack_.PopInteger();
      const Fixed ady = stack_.PopNumber();
      const Fixed adx = stack_.PopNumber();
      const Fixed asb = stack_.PopNumber();
      // adx is the offset from the base's side-bearing point to the accent's: the accent's
      // charstring starts asb to the left of that point, and its hsbw adds its own side
      // bearing (asb) back.
      Accent(WrapSub32(Add(side_bearing_x_, adx), asb), Add(start_y_, ady), bchar, achar);
      ended_ = true;
      break;
    }
    case 7:  // sbw
      NeedOperands(4);
      sbw_advance_ = stack_.At(n - 2);
      width_ = sbw_advance_;
      width_seen_ = true;
      break;
    case 12: {  // div
      const Operand b = stack_.Pop();
      const Operand a = stack_.Pop();
      int64_t numerator = a.is_real ? a.value : int64_t{a.value} << 16;
      int64_t denominator = b.is_real ? b.value : int64_t{b.value} << 16;
      Fixed quotient = kFixedMax;
      if (denominator != 0) {
        const int64_t q = numerator * 65536 / denominator;
        quotient = static_cast<Fixed>(std::clamp<int64_t>(q, kFixedMin, kFixedMax));
      } else if (numerator == 0) {
        quotient = 0;
      }
      stack_.PushReal(quotient);
      return false;
    }
    case 16:  // callothersubr
      CallOtherSubr();
      return false;
    case 17:  // pop
      stack_.Push(transient_.Pop());
      return false;
    case 33:  // setcurrentpoint
      NeedOperands(2);
      x_ = stack_.At(n - 2);
      y_ = stack_.At(n - 1);
      break;
    case 34: {  // hflex
      NeedOperands(7);
      const Fixed x1 = Add(x_, stack_.At(0)), y1 = y_;
      const Fixed x2 = Add(x1, stack_.At(1)), y2 = Add(y1, stack_.At(2));
      const Fixed x3 = Add(x2, stack_.At(3)), y3 = y2;
      const Fixed x4 = Add(x3, stack_.At(4)), y4 = y2;
      const Fixed x5 = Add(x4, stack_.At(5)), y5 = y_;
      const Fixed x6 = Add(x5, stack_.At(6)), y6 = y_;
      CurveTo(x1, y1, x2, y2, x3, y3);
      CurveTo(x4, y4, x5, y5, x6, y6);
      break;
    }
    case 35: {  // flex
      NeedOperands(13);
      CurveBy(stack_.At(0), stack_.At(1), stack_.At(2), stack_.At(3), stack_.At(4), stack_.At(5));
      CurveBy(stack_.At(6), stack_.At(7), stack_.At(8), stack_.At(9), stack_.At(10), stack_.At(11));
      break;
    }
    case 36: {  // hflex1
      NeedOperands(9);
      const Fixed start_y = y_;
      const Fixed x1 = Add(x_, stack_.At(0)), y1 = Add(y_, stack_.At(1));
      const Fixed x2 = Add(x1, stack_.At(2)), y2 = Add(y1, stack_.At(3));
      const Fixed x3 = Add(x2, stack_.At(4)), y3 = y2;
      const Fixed x4 = Add(x3, stack_.At(5)), y4 = y2;
      const Fixed x5 = Add(x4, stack_.At(6)), y5 = Add(y4, stack_.At(7));
      const Fixed x6 = Add(x5, stack_.At(8)), y6 = start_y;
      CurveTo(x1, y1, x2, y2, x3, y3);
      CurveTo(x4, y4, x5, y5, x6, y6);
      break;
    }
    case 37: {  // flex1
      NeedOperands(11);
      const Fixed start_x = x_, start_y = y_;
      Fixed px[5], py[5];
      Fixed cx = x_, cy = y_;
      int64_t dx = 0, dy = 0;
      for (int i = 0; i < 5; ++i) {
        cx = Add(cx, stack_.At(2 * i));
        cy = Add(cy, stack_.At(2 * i + 1));
        dx += stack_.At(2 * i);
        dy += stack_.At(2 * i + 1);
        px[i] = cx;
        py[i] = cy;
      }
      Fixed x6 = start_x, y6 = start_y;
      if (std::llabs(dx) > std::llabs(dy)) {
        x6 = Add(cx, stack_.At(10));
      } else {
        y6 = Add(cy, stack_.At(10));
      }
      CurveTo(px[0], py[0], px[1], py[1], px[2], py[2]);
      CurveTo(px[3], py[3], px[4], py[4], x6, y6);
      break;
    }
    default:  // dotsection, arithmetic and storage operators, reserved codes
      break;
  }
  return true;
}

void CharstringMachine::CallSubroutine(bool global, const uint8_t*& p, const uint8_t*& end) {
  if (depth_ == kMaxSubroutineDepth) ThrowRuntimeError(ctx_, kMalformed);
  const int64_t index = int64_t{stack_.PopInteger()} + (global ? global_bias_ : local_bias_);
  const int64_t key = global ? index + (int64_t{1} << 32) : index;
  SubroutineSlot& slot = shared_.cache[static_cast<uint64_t>(index) % kSubroutineCacheSlots];
  CharstringLocation range;
  if (global) {
    range = program_.GlobalSubrRange(stream_, index);
  } else {
    range = program_.LocalSubrRange(stream_, dict_, index);
  }
  if (slot.key != key) {
    Arena& arena = ctx_.CurrentTask().TransientArena();
    slot.bytes = global ? program_.LoadGlobalSubr(stream_, arena, range)
                        : program_.LoadLocalSubr(stream_, arena, range);
    slot.key = key;
  }
  returns_[depth_++] = {p, end};
  p = slot.bytes;
  end = slot.bytes + range.length;
}

void CharstringMachine::Blend(int results, OperandStack& into, bool in_place) {
  const Fixed* weights = program_.BlendWeights();
  if (weights == nullptr || results < 0 || results > kStackDepth) ThrowRuntimeError(ctx_, kMalformed);
  const int operands = results * 4;
  const int n = stack_.Count();
  if (n < operands) ThrowRuntimeError(ctx_, kMalformed);
  const int base = n - operands;
  if (record_ != nullptr) {
    // A record keeps the terms of a blend of plain numbers; a blend of blended values, or
    // one whose results go elsewhere than the stack, is not kept.
    for (int i = base; i < n && record_ != nullptr; ++i) {
      if (IsBlended(i) || !in_place) AbandonRecord();
    }
  }
  Fixed values[kStackDepth];
  for (int i = 0; i < results; ++i) {
    Fixed v = stack_.At(base + i);
    if (record_ != nullptr) terms_[base + i][0] = v;
    for (int m = 0; m < 3; ++m) {
      const Fixed delta = stack_.At(base + results + 3 * i + m);
      if (record_ != nullptr) terms_[base + i][m + 1] = delta;
      v = Add(v, FixedMul(weights[m + 1], delta));
    }
    values[i] = v;
  }
  if (record_ != nullptr) {
    for (int i = 0; i < results; ++i) blended_ |= uint64_t{1} << (base + i);
  }
  stack_.Drop(operands);
  if (in_place) {
    for (int i = 0; i < results; ++i) into.PushReal(values[i]);
  } else {
    // Successive pops deliver the results in order.
    for (int i = results - 1; i >= 0; --i) into.PushReal(values[i]);
  }
}

void CharstringMachine::CallOtherSubr() {
  const int32_t number = stack_.PopInteger();
  const int32_t count = stack_.PopInteger();
  // The arguments must be on the stack.
  if (count < 0 || count > stack_.Count()) ThrowRuntimeError(ctx_, kMalformed);
  switch (number) {
    case 0: {  // end of flex: two curves from the seven collected points
      stack_.Drop(std::min(3, stack_.Count()));
      if (flex_.Count() < 14) ThrowRuntimeError(ctx_, kMalformed);
      const auto px = [&](int i) { return flex_.At(2 * i); };
      const auto py = [&](int i) { return flex_.At(2 * i + 1); };
      flex_mode_ = false;
      CurveTo(px(1), py(1), px(2), py(2), px(3), py(3));
      CurveTo(px(4), py(4), px(5), py(5), px(6), py(6));
      flex_.Clear();
      transient_.PushReal(y_);
      transient_.PushReal(x_);
      break;
    }
    case 1:  // start of flex
      flex_.Clear();
      flex_mode_ = true;
      stack_.Drop(std::min(count, stack_.Count()));
      break;
    case 3: {  // hint replacement
      hstem_count_ = vstem_count_ = 0;
      mask_ = HintMask{};
      map_.Invalidate();
      transient_.Push(stack_.Pop());
      stack_.Drop(std::max(0, std::min(count - 1, stack_.Count())));
      break;
    }
    case 14: Blend(1, transient_, false); break;
    case 15: Blend(2, transient_, false); break;
    case 16: Blend(3, transient_, false); break;
    case 17: Blend(4, transient_, false); break;
    case 18: Blend(6, transient_, false); break;
    default:  // every other othersubr: its operands go with the stack
      stack_.Clear();
      break;
  }
}

void CharstringMachine::Accent(Fixed adx, Fixed ady, int32_t bchar, int32_t achar) {
  // The parts are two more charstrings, which a record does not follow.
  if (record_ != nullptr) AbandonRecord();
  const uint32_t accent_glyph = program_.StandardCodeToGlyph(achar);
  const uint32_t base_glyph = program_.StandardCodeToGlyph(bchar);
  {
    CharstringMachine accent(program_, stream_, path_, dict_, matrix_, true, shared_);
    accent.Run(program_.CharstringRange(stream_, accent_glyph), adx, ady);
  }
  CharstringMachine base(program_, stream_, path_, dict_, matrix_, true, shared_);
  base.Run(program_.CharstringRange(stream_, base_glyph), start_x_, start_y_);
}

// A record is a sequence of operators, each as: a word of its code and (above bit 16) its
// operand count; two words of the mask of blended operands (low half first); each operand, one
// word for a plain number or the four terms of a blended one; for hintmask and cntrmask a
// word of the mask's byte count and its bytes, four to a word.
void CharstringMachine::RecordOperator(int code) {
  const int n = stack_.Count();
  switch (code) {
    case 10:  // callsubr, callgsubr, blend: the top operand chooses what runs
    case 29:
    case 16:
      if (IsBlended(n - 1)) AbandonRecord();
      return;
    case 11:  // return
      return;
    case kEscapedCode | 12:  // div
      if (IsBlended(n - 1) || IsBlended(n - 2)) AbandonRecord();
      return;
    case kEscapedCode | 6:   // seac
    case kEscapedCode | 16:  // callothersubr
    case kEscapedCode | 17:  // pop
      AbandonRecord();
      return;
    default:
      break;
  }
  const uint64_t mask = n == 64 ? blended_ : blended_ & ((uint64_t{1} << n) - 1);
  record_->Append(code | n << 16);
  record_->Append(static_cast<int32_t>(static_cast<uint32_t>(mask)));
  record_->Append(static_cast<int32_t>(static_cast<uint32_t>(mask >> 32)));
  for (int i = 0; i < n; ++i) {
    if (((mask >> i) & 1) != 0) {
      for (const Fixed term : terms_[i]) record_->Append(term);
    } else {
      record_->Append(stack_.At(i));
    }
  }
}

void CharstringMachine::RecordMaskBytes(const uint8_t* from, const uint8_t* to) {
  if (record_ == nullptr) return;
  const auto count = static_cast<int32_t>(to - from);
  record_->Append(count);
  for (int32_t i = 0; i < count; i += 4) {
    uint32_t word = 0;
    for (int32_t k = 0; k < 4 && i + k < count; ++k) word |= uint32_t{from[i + k]} << (8 * k);
    record_->Append(static_cast<int32_t>(word));
  }
}

void CharstringMachine::Replay(std::span<const int32_t> words) {
  const Fixed* weights = program_.BlendWeights();
  size_t at = 0;
  const auto next = [&]() -> int32_t {
    if (at >= words.size()) ThrowRuntimeError(ctx_, kMalformed);
    return words[at++];
  };
  while (!ended_ && at < words.size()) {
    const int32_t header = next();
    const int code = header & 0xFFFF;
    const int n = header >> 16;
    const uint64_t mask = uint64_t{static_cast<uint32_t>(next())} |
                          uint64_t{static_cast<uint32_t>(next())} << 32;
    if (mask != 0 && weights == nullptr) ThrowRuntimeError(ctx_, kMalformed);
    stack_.Clear();
    for (int i = 0; i < n; ++i) {
      Fixed v = next();
      if (((mask >> i) & 1) != 0) {
        // As Blend weighs them.
        for (int m = 0; m < 3; ++m) v = Add(v, FixedMul(weights[m + 1], next()));
      }
      stack_.PushReal(v);
    }
    uint8_t bytes[kMaxHintMaskBytes] = {};
    int32_t count = 0;
    if (code == 19 || code == 20) {
      count = next();
      if (count < 0 || count > kMaxHintMaskBytes) ThrowRuntimeError(ctx_, kMalformed);
      for (int32_t i = 0; i < count; i += 4) {
        const auto word = static_cast<uint32_t>(next());
        for (int32_t k = 0; k < 4 && i + k < count; ++k) {
          bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
        }
      }
    }
    const uint8_t* p = bytes;
    const uint8_t* end = bytes + count;
    if ((code & kEscapedCode) != 0) {
      EscapedOperator(code & 0xFF, p, end);
    } else {
      Operator(code, p, end);
    }
  }
}

}  // namespace

void RunAndRecordCharstring(CharstringProgram& program, DataSourceStream* stream,
                            GlyphOutlineSink& path, const CharstringLocation& range,
                            const CffFontDict& dict, const FixedMatrix& matrix,
                            CharstringOutlineRecord& record) {
  GlyphRunShared shared;
  CharstringMachine machine(program, stream, path, dict, matrix, false, shared);
  machine.Record(record);
  machine.Run(range, 0, 0);
}

void ReplayCharstringOutline(CharstringProgram& program, GlyphOutlineSink& path,
                             std::span<const int32_t> words, const CffFontDict& dict,
                             const FixedMatrix& matrix) {
  GlyphRunShared shared;
  CharstringMachine machine(program, nullptr, path, dict, matrix, false, shared);
  machine.Replay(words);
}

void RunCharstring(CharstringProgram& program, DataSourceStream* stream, GlyphOutlineSink& path,
                   const CharstringLocation& range, const CffFontDict& dict,
                   const FixedMatrix& matrix, bool accent, Fixed start_x, Fixed start_y,
                   Fixed* advance_width) {
  GlyphRunShared shared;
  CharstringMachine machine(program, stream, path, dict, matrix, accent, shared);
  machine.Run(range, start_x, start_y);
  if (advance_width != nullptr) *advance_width = machine.Width();
}

}  // namespace scryva
