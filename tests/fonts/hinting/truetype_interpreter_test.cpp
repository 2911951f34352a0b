#include "fonts/hinting/truetype_interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scryva {
namespace {

// Opcodes the fixtures use, by name, so the byte strings read as programs.
enum : uint8_t {
  SRP0 = 0x10, SZP0 = 0x13, SLOOP = 0x17, RTG = 0x18, ELSE = 0x1B, JMPR = 0x1C, DUP = 0x20,
  POP = 0x21, CLEAR = 0x22, SWAP = 0x23, DEPTH = 0x24, CINDEX = 0x25, MINDEX = 0x26,
  LOOPCALL = 0x2A, CALL = 0x2B, FDEF = 0x2C, ENDF = 0x2D, NPUSHB = 0x40, NPUSHW = 0x41,
  WS = 0x42, RS = 0x43, WCVTP = 0x44, RCVT = 0x45, MPPEM = 0x4B, LT = 0x50, EQ = 0x54,
  ODD = 0x56, EVEN = 0x57, IF = 0x58, EIF = 0x59, AND = 0x5A, NOT = 0x5C, ADD = 0x60,
  SUB = 0x61, DIV = 0x62, MUL = 0x63, ABS = 0x64, NEG = 0x65, FLOOR = 0x66, CEILING = 0x67,
  ROUND = 0x68, SROUND = 0x76, JROT = 0x78, JROF = 0x79, RDTG = 0x7D, GETINFO = 0x88,
  IDEF = 0x89, ROLL = 0x8A, MAX = 0x8B, MIN = 0x8C, PUSHB1 = 0xB0, PUSHB2 = 0xB1,
  PUSHB3 = 0xB2, PUSHW1 = 0xB8, PUSHW2 = 0xB9,
};

using Bytes = std::vector<uint8_t>;

// The words of PUSHW as two bytes each.
constexpr uint8_t Hi(int v) { return static_cast<uint8_t>((v >> 8) & 0xFF); }
constexpr uint8_t Lo(int v) { return static_cast<uint8_t>(v & 0xFF); }

HintingLimits SmallLimits() {
  HintingLimits limits;
  limits.max_stack = 32;
  limits.max_storage = 8;
  limits.max_function_defs = 8;
  limits.max_instruction_defs = 2;
  limits.cvt_count = 10;
  return limits;
}

struct ProgramCase {
  std::string name;
  Bytes code;
  uint32_t code_expected;
  std::vector<int32_t> stack;  // bottom first; checked only when the run succeeds
};

std::vector<int32_t> StackOf(const HintingState& state, const HintingRun& run) {
  return {state.stack.begin(), state.stack.begin() + run.stack_depth};
}

// INT_MIN << 6 is out of reach of a push: -2^25 is built as -32768 * 65536 in 26.6.
const Bytes kMinus2To25 = {PUSHW2, Hi(-32768), Lo(-32768), 0x7F, 0xFF, PUSHW1, 0x7F, 0xFF,
                           ADD, PUSHB1, 2, ADD, MUL};

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(TrueTypeInterpreter, GlyphProgramTable) {
  const std::vector<ProgramCase> cases = {
      {"bytes and words", {PUSHB2, 3, 200, PUSHW1, 0xFF, 0xFE, NPUSHB, 1, 9}, 0, {3, 200, -2, 9}},
      {"npushw", {NPUSHW, 2, 0x80, 0x00, 0x00, 0x05}, 0, {-32768, 5}},
      {"add sub", {PUSHB3, 7, 5, 3, SUB, ADD}, 0, {9}},
      {"div 1 by 2", {PUSHB2, 1, 2, DIV}, 0, {32}},
      {"div by zero", {PUSHB2, 1, 0, DIV}, kHintingDivideByZero, {}},
      {"div INT_MIN by -1 saturates", Concat(kMinus2To25, {PUSHW1, 0xFF, 0xFF, DIV}), 0, {INT32_MAX}},
      {"add wraps, neg of INT_MIN",
       Concat(kMinus2To25, {PUSHW1, 0xFF, 0xFF, DIV, PUSHB1, 1, ADD, DUP, NEG}), 0,
       {INT32_MIN, INT32_MIN}},
      {"abs floor ceiling", {PUSHW1, 0xFF, 0x9C, ABS, DUP, FLOOR, SWAP, CEILING}, 0, {64, 128}},
      {"mul small negative rounds half up", {PUSHW2, 0xFF, 0xFD, 0, 32, MUL}, 0, {-1}},
      {"max min", {PUSHB3, 4, 9, 6, MAX, MIN}, 0, {4}},
      {"compare and logic", {PUSHB2, 1, 2, LT, PUSHB2, 3, 3, EQ, AND, NOT}, 0, {0}},
      {"depth clear", {PUSHB3, 1, 2, 3, DEPTH, CLEAR, PUSHB1, 8}, 0, {8}},
      {"cindex copies", {PUSHB3, 10, 20, 2, CINDEX}, 0, {10, 20, 10}},
      {"mindex moves", {PUSHB3, 10, 20, 30, PUSHB1, 3, MINDEX}, 0, {20, 30, 10}},
      {"roll", {PUSHB3, 1, 2, 3, ROLL}, 0, {2, 3, 1}},
      {"cindex zero", {PUSHB2, 1, 0, CINDEX}, kHintingBadStackIndex, {}},
      {"cindex below bottom", {PUSHB2, 1, 5, CINDEX}, kHintingStackUnderflow, {}},
      {"pop of empty stack", {POP}, kHintingStackUnderflow, {}},
      {"roll of two", {PUSHB2, 1, 2, ROLL}, kHintingStackUnderflow, {}},
      {"storage round trip", {PUSHB2, 7, 99, WS, PUSHB1, 7, RS}, 0, {99}},
      {"storage at its size", {PUSHB2, 8, 1, WS}, kHintingBadStorageIndex, {}},
      {"negative storage index", {PUSHW2, 0xFF, 0xFF, 0, 1, WS}, kHintingBadStorageIndex, {}},
      {"negative storage read", {PUSHW1, 0x80, 0x00, RS}, kHintingBadStorageIndex, {}},
      {"cvt write and read", {PUSHB2, 3, 77, WCVTP, PUSHB1, 3, RCVT}, 0, {77}},
      {"cvt read past the font's count", {PUSHB1, 200, RCVT}, 0, {0}},
      {"cvt write past the font's count", {PUSHB2, 200, 1, WCVTP}, kHintingBadCvtIndex, {}},
      {"cvt read at 256", {PUSHW1, 1, 0, RCVT}, kHintingBadCvtIndex, {}},
      {"negative cvt read", {PUSHW1, 0xFF, 0xFF, RCVT}, kHintingBadCvtIndex, {}},
      {"if true", {PUSHB1, 1, IF, PUSHB1, 5, ELSE, PUSHB1, 6, EIF}, 0, {5}},
      {"if false", {PUSHB1, 0, IF, PUSHB1, 5, ELSE, PUSHB1, 6, EIF}, 0, {6}},
      {"nested if skipped", {PUSHB1, 0, IF, PUSHB1, 1, IF, ELSE, EIF, ELSE, PUSHB1, 6, EIF}, 0, {6}},
      // The skip steps over push operands, so a data byte equal to EIF does not end it.
      {"skip over push data", {PUSHB1, 0, IF, PUSHB1, EIF, EIF, PUSHB1, 4}, 0, {4}},
      {"empty if skipped", {PUSHB1, 0, IF, EIF, PUSHB1, 4}, 0, {4}},
      {"if without eif", {PUSHB1, 0, IF, PUSHB1, 5}, kHintingUnterminatedIf, {}},
      {"jump forward", {PUSHB1, 3, JMPR, PUSHB1, 1, PUSHB1, 2}, 0, {2}},
      {"jump past the end", {PUSHB1, 100, JMPR, PUSHB1, 1}, 0, {}},
      {"jump before start", {PUSHW1, 0xFF, 0xF0, JMPR}, kHintingJumpBeforeStart, {}},
      {"endless jump loop", {PUSHW1, 0xFF, 0xFD, JMPR}, kHintingJumpsUsedUp, {}},
      {"jrot false jumps not", {PUSHB2, 100, 0, JROT, PUSHB1, 3}, 0, {3}},
      {"jrof false jumps", {PUSHB2, 4, 0, JROF, PUSHB1, 3}, 0, {}},
      {"fdef in glyph", {PUSHB1, 0, FDEF, ENDF}, kHintingFunctionDefInGlyph, {}},
      {"idef in glyph", {PUSHB1, 0x83, IDEF, ENDF}, kHintingInstructionDefInGlyph, {}},
      {"stray endf", {ENDF}, kHintingInvalidOpcode, {}},
      {"undefined opcode", {0x83}, kHintingInvalidOpcode, {}},
      {"call of undefined function", {PUSHB1, 3, CALL}, kHintingUndefinedFunction, {}},
      {"function number at the limit", {PUSHB1, 8, CALL}, kHintingBadFunctionNumber, {}},
      {"negative function number", {PUSHW1, 0xFF, 0xFF, CALL}, kHintingBadFunctionNumber, {}},
      {"truncated pushb", {PUSHB2, 1}, kHintingTruncatedPush, {}},
      {"npushb without count", {NPUSHB}, kHintingTruncatedPush, {}},
      {"truncated npushw", {NPUSHW, 2, 0, 1, 0}, kHintingTruncatedPush, {}},
      {"bad zone", {PUSHB1, 2, SZP0}, kHintingBadZone, {}},
      {"negative zone", {PUSHW1, 0xFF, 0xFF, SZP0}, kHintingBadZone, {}},
      {"negative loop count", {PUSHW1, 0xFF, 0xFF, SLOOP}, kHintingStackUnderflow, {}},
      {"odd of 32 under round down", {RDTG, PUSHB1, 32, ODD}, 0, {1}},
      {"even of 96", {PUSHB1, 96, EVEN}, 0, {1}},
      {"round to grid", {RTG, PUSHB2, 95, 96, ROUND, SWAP, ROUND}, 0, {128, 64}},
      {"super round in a program", {PUSHB1, 0x48, SROUND, PUSHB1, 40, ROUND}, 0, {64}},
      {"getinfo version", {PUSHB1, 1, GETINFO}, 0, {37}},
      {"mppem", {MPPEM}, 0, {12}},
  };
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.name);
    HintingState state(SmallLimits());
    state.ppem = 12;
    const HintingRun run = RunHintingProgram(state, c.code, kGlyphProgramKind);
    EXPECT_EQ(run.code, c.code_expected);
    if (c.code_expected == 0) {
      EXPECT_EQ(StackOf(state, run), c.stack);
    }
  }
}

TEST(TrueTypeInterpreter, StackLimitIsExact) {
  HintingLimits limits = SmallLimits();
  limits.max_stack = 0;
  HintingState empty(limits);
  EXPECT_EQ(RunHintingProgram(empty, Bytes{PUSHB1, 1}, kGlyphProgramKind).code,
            kHintingStackOverflow);
  limits.max_stack = 2;
  HintingState two(limits);
  // An NPUSHB that does not fit pushes nothing.
  const HintingRun run = RunHintingProgram(two, Bytes{NPUSHB, 3, 1, 2, 3}, kGlyphProgramKind);
  EXPECT_EQ(run.code, kHintingStackOverflow);
  EXPECT_EQ(run.stack_depth, 0u);
}

TEST(TrueTypeInterpreter, FunctionsOutliveTheirProgram) {
  HintingState state(SmallLimits());
  // fpgm: function 1 adds 10 to the top value; function 2 calls function 1.
  const Bytes fpgm = {PUSHB1, 1, FDEF, PUSHB1, 10, ADD, ENDF,
                      PUSHB1, 2, FDEF, PUSHB1, 1, CALL, ENDF};
  ASSERT_EQ(RunHintingProgram(state, fpgm, kFontProgramKind).code, 0u);
  // prep: function 3 doubles, and opcode 0x91 becomes "push 7".
  const Bytes prep = {PUSHB1, 3, FDEF, DUP, ADD, ENDF, PUSHB1, 0x91, IDEF, PUSHB1, 7, ENDF};
  ASSERT_EQ(RunHintingProgram(state, prep, kCvtProgramKind).code, 0u);
  // The glyph program's ranges live in the other two programs' bytes.
  const Bytes glyph = {PUSHB1, 1, PUSHB1, 2, CALL, PUSHB1, 3, CALL, 0x91,
                       PUSHB2, 3, 3, LOOPCALL};
  const HintingRun run = RunHintingProgram(state, glyph, kGlyphProgramKind);
  ASSERT_EQ(run.code, 0u);
  // (1 + 10) * 2 = 22; then 7 doubled three times by LOOPCALL.
  EXPECT_EQ(StackOf(state, run), (std::vector<int32_t>{22, 56}));
  // A font program run starts the definitions afresh.
  ASSERT_EQ(RunHintingProgram(state, Bytes{}, kFontProgramKind).code, 0u);
  EXPECT_EQ(RunHintingProgram(state, Bytes{PUSHB1, 1, CALL}, kGlyphProgramKind).code,
            kHintingUndefinedFunction);
}

TEST(TrueTypeInterpreter, CallDepthIsBounded) {
  HintingState state(SmallLimits());
  // Function 0 calls itself while storage[0] counts down from the pushed depth.
  const Bytes fpgm = {PUSHB1, 0, FDEF,
                      PUSHB1, 0, RS, PUSHB1, 1, SUB, DUP, PUSHB1, 0, SWAP, WS,
                      IF, PUSHB1, 0, CALL, EIF, ENDF};
  ASSERT_EQ(RunHintingProgram(state, fpgm, kFontProgramKind).code, 0u);
  auto nested_calls = [&](int depth) {
    const Bytes glyph = {PUSHB2, 0, static_cast<uint8_t>(depth), WS, PUSHB1, 0, CALL};
    return RunHintingProgram(state, glyph, kGlyphProgramKind).code;
  };
  EXPECT_EQ(nested_calls(99), 0u);
  EXPECT_EQ(nested_calls(100), kHintingCallTooDeep);
  EXPECT_EQ(nested_calls(200), kHintingCallTooDeep);
}

TEST(TrueTypeInterpreter, HostileLoopCallStopsAtTheBudget) {
  HintingState state(SmallLimits());
  // Function 0 runs function 1 32767 times, which runs the empty function 2 32767 times.
  const Bytes fpgm = {PUSHB1, 2, FDEF, ENDF,
                      PUSHB1, 1, FDEF, PUSHW1, 0x7F, 0xFF, PUSHB1, 2, LOOPCALL, ENDF,
                      PUSHB1, 0, FDEF, PUSHW1, 0x7F, 0xFF, PUSHB1, 1, LOOPCALL, ENDF};
  ASSERT_EQ(RunHintingProgram(state, fpgm, kFontProgramKind).code, 0u);
  const HintingRun run = RunHintingProgram(state, Bytes{PUSHB1, 0, CALL}, kGlyphProgramKind);
  EXPECT_EQ(run.code, kHintingBudgetExhausted);
  EXPECT_EQ(run.instructions, kHintingInstructionBudget + 1);
}

TEST(TrueTypeInterpreter, UnterminatedDefinitions) {
  HintingState state(SmallLimits());
  EXPECT_EQ(RunHintingProgram(state, Bytes{PUSHB1, 0, FDEF, PUSHB1, 1}, kFontProgramKind).code,
            kHintingUnterminatedDefinition);
  EXPECT_EQ(RunHintingProgram(state, Bytes{PUSHB1, 0x28}, kFontProgramKind).code, 0u);
  EXPECT_EQ(RunHintingProgram(state, Bytes{0x28}, kFontProgramKind).code,
            kHintingGlyphOnlyOpcode);
  EXPECT_EQ(RunHintingProgram(state, Bytes{PUSHW1, 1, 0, IDEF, ENDF}, kFontProgramKind).code,
            kHintingBadInstructionDefOpcode);
  EXPECT_EQ(RunHintingProgram(state, Bytes{PUSHB3, 0x91, 0x92, 0x93, IDEF, ENDF, IDEF, ENDF,
                                           IDEF, ENDF},
                              kFontProgramKind)
                .code,
            kHintingTooManyInstructionDefs);
}

TEST(TrueTypeInterpreter, InstructionControl) {
  HintingState state(SmallLimits());
  // A glyph program may not set the flags; its INSTCTRL is ignored.
  ASSERT_EQ(RunHintingProgram(state, Bytes{PUSHB2, 1, 1, 0x8E}, kGlyphProgramKind).code, 0u);
  EXPECT_EQ(state.live.instruction_control, 0u);
  // The CVT program may: bit 0 then stops glyph programs from running at all.
  ASSERT_EQ(RunHintingProgram(state, Bytes{PUSHB2, 1, 1, 0x8E}, kCvtProgramKind).code, 0u);
  EXPECT_EQ(state.live.instruction_control, 1u);
  state.defaults = state.live;
  const HintingRun run = RunHintingProgram(state, Bytes{POP}, kGlyphProgramKind);
  EXPECT_EQ(run.code, 0u);
  EXPECT_EQ(run.instructions, 0u);
}

struct RoundCase {
  RoundState state;
  int32_t value;
  int32_t expected;
};

TEST(TrueTypeInterpreter, RoundStates) {
  const RoundCase cases[] = {
      {kRoundToGrid, 31, 0},        {kRoundToGrid, 32, 64},       {kRoundToGrid, -32, -64},
      {kRoundToGrid, 0, 0},         {kRoundToHalfGrid, 0, 32},    {kRoundToHalfGrid, 70, 96},
      {kRoundToHalfGrid, -10, -32}, {kRoundToDoubleGrid, 47, 32}, {kRoundToDoubleGrid, 48, 64},
      {kRoundDownToGrid, 127, 64},  {kRoundDownToGrid, -127, -64}, {kRoundUpToGrid, 1, 64},
      {kRoundUpToGrid, -1, -64},    {kRoundOff, -5, -5},
      {kRoundToGrid, INT32_MAX, INT32_MAX}, {kRoundToGrid, INT32_MIN, INT32_MIN},
  };
  for (const RoundCase& c : cases) {
    GraphicsStateBlock block;
    block.round_state = c.state;
    EXPECT_EQ(RoundValue(block, c.value, 0), c.expected) << int(c.state) << " " << c.value;
  }
}

TEST(TrueTypeInterpreter, SuperRounding) {
  struct SuperCase {
    int32_t operand;
    bool is45;
    int32_t period, phase, threshold;
    int32_t value, expected;
  };
  const SuperCase cases[] = {
      // period 1, phase 0, threshold 1/2: the grid rounding.
      {0x48, false, 64, 0, 32, 95, 64},
      // period 1, phase 1/2, threshold period - 1: rounds up onto half pixels.
      {0x60, false, 64, 32, 63, 33, 96},
      // period 2, phase 1/4.
      {0x98, false, 128, 32, 64, 100, 160},
      // Small negative values round to minus the phase.
      {0x6F, false, 64, 32, 88, -1, -32},
      // The 45-degree grid: period 11591 / 256 rounded = 45.
      {0x48, true, 45, 0, 23, 50, 45},
  };
  for (const SuperCase& c : cases) {
    GraphicsStateBlock block;
    SetSuperRound(block, c.operand, c.is45);
    EXPECT_EQ(block.super_period, c.period) << c.operand;
    EXPECT_EQ(block.super_phase, c.phase) << c.operand;
    EXPECT_EQ(block.super_threshold, c.threshold) << c.operand;
    EXPECT_EQ(RoundValue(block, c.value, 0), c.expected) << c.operand;
  }
}

TEST(TrueTypeInterpreter, Mul26Dot6Paths) {
  EXPECT_EQ(Mul26Dot6(-3, 32), -1);           // 32-bit path: half up
  EXPECT_EQ(Mul26Dot6(-46341, 32), -23171);   // 64-bit path: half away from zero
  EXPECT_EQ(Mul26Dot6(64, 64), 64);
  EXPECT_EQ(Mul26Dot6(INT32_MAX, INT32_MAX), INT32_MAX);
}

}  // namespace
}  // namespace scryva
