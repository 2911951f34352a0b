#pragma once
// The TrueType bytecode machine: stack, storage, CVT, function and instruction definitions,
// flow control, arithmetic, the round states, and the instructions that measure and move
// the points of the twilight and glyph zones. It knows nothing of files; the caller gives
// it the "maxp" limits and the programs. Every failure is a status code, never an exception:
// hostile fonts must not be able to crash, hang or reach outside a table.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fonts/hinting/glyph_zone.h"
#include "fonts/hinting/truetype_scaling.h"

namespace scryva {

// Interpreter status codes. 0 is success.
enum HintingCode : uint32_t {
  kHintingOk = 0,
  kHintingInvalidOpcode = 0x1101,
  kHintingDivideByZero = 0x1103,
  kHintingUnterminatedDefinition = 0x1104,
  kHintingUnterminatedIf = 0x1105,
  kHintingCallTooDeep = 0x1106,
  kHintingJumpsUsedUp = 0x1107,
  kHintingFunctionDefInGlyph = 0x1108,
  kHintingInstructionDefInGlyph = 0x1109,
  kHintingJumpBeforeStart = 0x110B,
  kHintingGlyphOnlyOpcode = 0x110D,
  kHintingStackUnderflow = 0x1110,
  kHintingStackOverflow = 0x1111,
  kHintingBadPoint = 0x1112,
  kHintingBadStackIndex = 0x1113,
  kHintingBadFunctionNumber = 0x1114,
  kHintingUndefinedFunction = 0x1115,
  kHintingBadZone = 0x1116,
  kHintingBadInstructionDefOpcode = 0x1117,
  kHintingTooManyInstructionDefs = 0x1118,
  kHintingBadStorageIndex = 0x1119,
  kHintingBadContour = 0x111A,
  kHintingBadCvtIndex = 0x111B,
  kHintingNoGlyphZone = 0x111C,
  // This machine's own codes: the work budget of one run is used up (a LOOPCALL of 2^31
  // repetitions nested 100 deep would otherwise run for ever without yielding).
  kHintingBudgetExhausted = 0x1130,
  // A push whose inline operands run past the end of the range.
  kHintingTruncatedPush = 0x1132,
};

// Instructions one program run may execute; real fonts use a few thousand per glyph.
inline constexpr uint64_t kHintingInstructionBudget = 4'000'000;
inline constexpr int32_t kHintingJumpLimit = 10000;
inline constexpr int32_t kHintingCallDepthLimit = 100;
// The CVT always holds at least this many entries, so reads of low indexes never fail.
inline constexpr uint32_t kMinimumCvtEntries = 256;

enum TrueTypeProgramKind : uint8_t {
  kCvtProgramKind = 0,
  kFontProgramKind = 1,
  kGlyphProgramKind = 2,
  kUndefinedProgramKind = 2,  // a definition slot nobody has filled
};

enum RoundState : uint8_t {
  kRoundToHalfGrid = 0,
  kRoundToGrid = 1,
  kRoundToDoubleGrid = 2,
  kRoundDownToGrid = 3,
  kRoundUpToGrid = 4,
  kRoundOff = 5,
  kRoundSuper = 6,
  kRoundSuper45 = 7,
};

// The graphics state that instructions change and each glyph program starts from anew.
struct GraphicsStateBlock {
  int32_t control_value_cut_in = 68;
  int32_t single_width_cut_in = 0;
  int32_t single_width_value = 0;  // 26.6, from the font-unit value below
  int32_t single_width_units = 0;
  int32_t angle_weight = 128;
  uint32_t scan_control = 0;
  uint32_t instruction_control = 0;
  int32_t minimum_distance = 64;
  RoundState round_state = kRoundToGrid;
  int32_t super_mask = -64;
  int32_t super_period45 = 0;  // 2.14 parts of 64
  int32_t super_period = 64;
  int32_t super_phase = 0;
  int32_t super_threshold = 32;
  int32_t delta_base = 9;
  int32_t delta_shift = 3;
  bool auto_flip = true;
};

struct FunctionDef {
  uint32_t start = 0;
  uint32_t length = 0;
  uint8_t kind = kUndefinedProgramKind;  // the program whose bytes the range is in
  uint8_t opcode = 0;                    // for instruction definitions
};

struct HintingLimits {
  uint32_t max_stack = 0;
  uint32_t max_storage = 0;
  uint32_t max_function_defs = 0;
  uint32_t max_instruction_defs = 0;
  uint32_t cvt_count = 0;  // entries the font's "cvt " defines
};

// What outlives one run: the font's definitions, storage and CVT, sized once from "maxp".
struct HintingState {
  explicit HintingState(const HintingLimits& limits);

  HintingLimits limits;
  std::vector<int32_t> stack;
  std::vector<int32_t> storage;
  std::vector<int32_t> cvt;  // max(cvt_count, 256) entries, 26.6
  std::vector<FunctionDef> functions;
  std::vector<FunctionDef> instruction_defs;
  uint32_t instruction_def_count = 0;
  GraphicsStateBlock defaults;
  GraphicsStateBlock live;
  std::span<const uint8_t> font_program;
  std::span<const uint8_t> cvt_program;
  uint16_t ppem = 0;
  uint16_t point_size = 72;
  bool rotated = false;
  bool stretched = false;
  bool instctrl_permitted = false;
  // Zone 0, kept by the font (null: a zone without points), and zone 1, the view of the glyph
  // or component being hinted (empty outside glyph programs).
  GlyphZone* twilight = nullptr;
  GlyphZone glyph_zone;
  // Original distances in font units go through these scalers; non-square pixels scale
  // measurements along each axis by its ratio.
  Scaler x_scaler, y_scaler, larger_scaler;
  int32_t x_ratio = 0x10000, y_ratio = 0x10000;
  bool square_pixels = true;
  // The node is measured in its scaled coordinates rather than its font units.
  bool measure_scaled = false;
  // Set when a glyph program writes the CVT or the storage area, so the caller can restore
  // them: a glyph's outline must not depend on the glyphs loaded before it.
  bool glyph_wrote_tables = false;
};

// The result of one run beyond its code, for checks: the stack as left.
struct HintingRun {
  uint32_t code = kHintingOk;
  uint32_t stack_depth = 0;
  uint64_t instructions = 0;
};

// Runs `code` as a program of `kind` against `state`. The font and CVT programs' bytes must
// outlive `state`: the definitions they make are ranges within them. For a glyph program the live block
// starts from the defaults. Definitions made by the font and CVT programs stay in `state`.
HintingRun RunHintingProgram(HintingState& state, std::span<const uint8_t> code,
                             TrueTypeProgramKind kind);

// The round states as functions of a 26.6 value and a compensation.
int32_t RoundValue(const GraphicsStateBlock& block, int32_t value, int32_t compensation);
// Decodes the SROUND (or, with `is45`, S45ROUND) operand into the block.
void SetSuperRound(GraphicsStateBlock& block, int32_t operand, bool is45);
// (a * b + 32) >> 6 in 64 bits with the sign applied to the magnitude, saturated.
int32_t Mul26Dot6(int32_t a, int32_t b);

}  // namespace scryva
