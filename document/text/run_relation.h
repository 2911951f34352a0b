#pragma once
// How a captured run relates to the line being assembled, measured in the line's turned
// frame so that any text direction works, and how the run then changes the line.

#include <cstdint>

#include "document/text/capture_line_state.h"
#include "document/text/captured_run.h"
#include "document/text/text_position.h"

namespace scryva {

enum RunRelation : int32_t {
  // The line was empty: the run starts it.
  kRelationLineStart = 0,
  // The run cannot join the line: it starts a new one.
  kRelationNewLine = 1,
  kRelationSameWord = 2,
  // A gap of at least 0.4 average character widths.
  kRelationWordBreak = 3,
  // A gap of more than 3 average character widths (10 after a bullet symbol): the consumer
  // decides.
  kRelationFarGap = 4,
  // Nothing measurable: it only becomes the line's last position.
  kRelationAttached = 5,
  // A small kana run beside a much taller line.
  kRelationRuby = 6,
};

// The run's box for the classification: its own box with Unicode, else its rectangle as a
// free horizontal box.
DirectionBox RunBoxForClassify(const CapturedRun& run);
RunRelation ClassifyRun(CaptureLineState& line, const CapturedRun& run,
                        const TextPosition& position, bool allow_ruby);
// The geometric part of ClassifyRun, on the line's joined boxes.
RunRelation MeasureRunAgainstLine(CaptureLineState& line, bool ruby);
// Takes the run into the line after ClassifyRun (a new line is reset first).
void UpdateLineState(CaptureLineState& line, const CapturedRun& run,
                     const TextPosition& position, RunRelation relation);

}  // namespace scryva
