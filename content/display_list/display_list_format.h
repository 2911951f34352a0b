#pragma once
// The byte format of recorded operators: opcodes, path words and boxes.

#include <cstdint>

#include "runtime/fixed.h"

namespace scryva {

// Every recorded operator starts with one opcode byte; its operands follow in the
// operand-byte and word streams in the layout its opcode fixes (see DisplayList).
enum Opcode : uint8_t {
  kOpRecordedObject = 0,  // word: index of the RecordedOperator in the list's object table
  kOpSaveState = 1,
  kOpRestoreState = 2,
  kOpEndMarkedContent = 3,
  kOpConcatMatrix = 4,   // words a b c d (looked up), then e f
  kOpLineWidth = 5,      // word
  kOpLineCap = 6,        // byte
  kOpLineJoin = 7,       // byte
  kOpMiterLimit = 8,     // word
  kOpDash = 9,           // words: phase, count n, n elements
  kOpFlatness = 10,      // word
  kOpExtGState = 11,     // word: number of the packed graphics state (ExtGStateAt)
  kOpPaintPath = 12,     // path word, box or position words
  kOpClipPathRun = 13,   // word: repeat count and box flag; a box record when flagged
  kOpForm = 14,          // name; words: matrix (6), BBox (4) as stored
  kOpImage = 15,         // name
  kOpShading = 16,       // name
  kOpRenderingIntent = 17,  // byte: intent number
  kOpColorSpace = 18,    // bytes: stroke flag, name
  kOpGray = 19,          // byte: stroke flag; word: gray
  kOpRgb = 20,           // byte: stroke flag; words: r g b
  kOpCmyk = 21,          // byte: stroke flag; words: c m y k
  kOpColor = 22,         // bytes: flags, [pattern name], count n; n words
  kOpBeginText = 23,
  kOpEndText = 24,
  kOpCharSpacing = 25,   // word
  kOpWordSpacing = 26,   // word
  kOpHorizontalScaling = 27,  // word: factor
  kOpLeading = 28,       // word
  kOpFont = 29,          // name; word: size
  kOpTextRenderMode = 30,  // byte
  kOpTextRise = 31,      // word
  kOpMoveText = 32,      // words tx ty
  kOpMoveTextSetLeading = 33,  // words tx ty
  kOpTextMatrix = 34,    // words a b c d (looked up), then e f
  kOpNextLine = 35,
  kOpFirstRepeat = 36,   // 36 + i: a repeat of entry i of the recent-operator cache
};

// Entries of the recent-operator cache: opcodes 36 to 255.
inline constexpr int kRecentOperatorCount = 220;

// Flags of opcode 22's first byte.
inline constexpr uint8_t kColorStrokeFlag = 1;
inline constexpr uint8_t kColorPatternFlag = 2;

// The top byte of a path word, from bit 0: clip rule (2 bits), fill rule (2 bits), stroke,
// by-position form, long position, new box.
inline constexpr uint32_t kPathWordStroke = 0x10;
inline constexpr uint32_t kPathWordByPosition = 0x20;
inline constexpr uint32_t kPathWordLongPosition = 0x40;
inline constexpr uint32_t kPathWordNewBox = 0x80;
// A run of one clip-only path: its word holds the repeat count (low 24 bits, at most this)
// and kPathWordNewBox when a box record follows.
inline constexpr uint32_t kMaxClipPathRun = 0xFFFFFF;
// The stored form's point count stays below this (runtime code 5 at it).
inline constexpr uint32_t kMaxStoredPathPoints = 0x1000000;
// A by-position path whose start lies at or beyond this is written with two position words.
inline constexpr uint64_t kShortPositionLimit = 0xFFFFFF;
// A by-position record starts a new box when this many path records precede it, times n.
inline constexpr uint32_t kPathsPerBox = 10;
// Paths are stored while the point stream holds fewer points than this at their start;
// later paths are recorded by their position in the content and read again when drawn.
inline constexpr uint64_t kMaxStoredPoints = 40000;

// The path word's fields.
struct PathWord {
  uint32_t count_or_position = 0;  // low 24 bits
  int32_t clip_rule = 0;
  int32_t fill_rule = 0;
  bool stroke = false;
  bool by_position = false;
  bool long_position = false;
  bool new_box = false;
};
// Inline: every path record of every replay is decoded, some twice (a look-ahead first).
inline PathWord DecodePathWord(uint32_t word) {
  const uint32_t flags = word >> 24;
  PathWord decoded;
  decoded.count_or_position = word & 0xFFFFFF;
  decoded.clip_rule = static_cast<int32_t>(flags & 3);
  decoded.fill_rule = static_cast<int32_t>((flags >> 2) & 3);
  decoded.stroke = (flags & kPathWordStroke) != 0;
  decoded.by_position = (flags & kPathWordByPosition) != 0;
  decoded.long_position = (flags & kPathWordLongPosition) != 0;
  decoded.new_box = (flags & kPathWordNewBox) != 0;
  return decoded;
}
uint32_t EncodePathFlags(bool stroke, int32_t fill_rule, int32_t clip_rule);

// A box record's lower corner is kept to the precision of packed points: truncated to a
// multiple of 0x200, with 0x80000000 stored as 0x80000200.
Fixed TruncateToPointPrecision(Fixed value);

}  // namespace scryva
