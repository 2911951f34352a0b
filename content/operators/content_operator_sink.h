#pragma once
// The receiver of a content stream's operators, and the graphics-object states they are
// checked against.

#include <cstdint>

#include "pdf/objects/content_token_consumer.h"
#include "pdf/objects/pdf_value.h"
#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"

namespace scryva {

class InputStream;
class OperandStack;
struct PdfContainer;

// Where a content stream stands between operators. The values are bits, so that an
// operator's allowed states form a mask.
enum GraphicsObjectState : int32_t {
  kPageLevel = 1,
  kPathUnderConstruction = 2,
  kClipPending = 4,  // after W or W*, until the path is painted
  kInTextObject = 8,
};

// The clip rule that W and W* leave for the next path-painting operator.
enum PendingClipRule : int32_t {
  kClipNonzero = 0,
  kClipEvenOdd = 1,
  kClipNone = 2,
};

// The fill rules of path painting (2: the path is not filled).
enum FillRule : int32_t {
  kFillNonzero = 0,
  kFillEvenOdd = 1,
  kFillNone = 2,
};

// What was wrong with a malformed operator, dropped or repaired. The values are bits, so
// that a recording keeps the set of kinds it met.
enum MalformedOperatorKind : uint32_t {
  kMalformedOperands = 1,   // operands missing, of the wrong type or out of range
  kMalformedPlacement = 2,  // out of place: the graphics-object state or nesting forbids it
  kMalformedResource = 4,   // a named resource that is missing or cannot be used
  kMalformedUnknown = 8,    // a token that is no operator, outside BX ... EX
  // Not malformed, but beyond what 16.16 numbers hold: operands past +-32767, clamped. The
  // operator is kept; what it draws may land in the wrong place.
  kMalformedClampedNumbers = 16,
};

// The colour families of G/g, RG/rg and K/k.
enum DeviceColorFamily : int32_t {
  kDeviceGrayFamily = 0,
  kDeviceRgbFamily = 1,
  kDeviceCmykFamily = 2,
};

// The lexer of content streams (content_operator_trie.h) converts and checks each operator's
// operands and calls one of these operations; the sink interprets them. Every operation
// answers whether the scan goes on: false ends it after this operator (a recording chunk
// ends, a path re-read stops at its painting operator). Name, string and container operands
// live on the operand stack's arena and die with the scan. After each operator, known or
// skipped inside BX ... EX, the operand stack is empty: no operand outlives its operator.
//
// A malformed operator (operands missing, of the wrong type or out of range, an operator out
// of place, a missing resource, a token that is no operator) is dropped with its operands and
// the scan goes on at the next token, as other readers of the same files do: one bad
// operator must not cost the rest of the content. The sink hears of it through
// OnOperatorDropped. Only what leaves the content unreadable ends the scan with an error:
// the stream itself failing, an inline image whose data cannot be delimited, the budget and
// the nesting and size limits.
//
// The defaults do nothing and continue, so that a sink interested in a few operators (the
// path collector) overrides only those.
class ContentOperatorSink : public ContentTokenConsumer {
 public:
  explicit ContentOperatorSink(EngineContext& ctx);

  int32_t GraphicsState() const { return graphics_state_; }
  int32_t ClipRule() const { return clip_rule_; }

  bool OnUnknown(bool at_end) override;

  // Runs one operator's handler (its operand conversions and the sink's operation); a
  // malformed operator (runtime code 2) is dropped and the scan goes on. Any other error
  // passes on.
  bool RunOperator(bool (*handler)(TokenConsumer&));
  // Called after an operator was dropped, with its kind; the operand stack is already
  // empty. Anything the operator wrote before it failed is the sink's to undo.
  virtual void OnOperatorDropped(MalformedOperatorKind /*kind*/) {}
  // An operator that ran with operands clamped to the 16.16 range.
  virtual void OnNumbersClamped() {}

  // General graphics state.
  virtual bool SaveState() { return true; }
  virtual bool RestoreState() { return true; }
  virtual bool ConcatMatrix(const FixedMatrix& /*matrix*/) { return true; }
  virtual bool SetLineWidth(Fixed /*width*/) { return true; }
  virtual bool SetLineCap(int32_t /*cap*/) { return true; }
  virtual bool SetLineJoin(int32_t /*join*/) { return true; }
  virtual bool SetMiterLimit(Fixed /*limit*/) { return true; }
  // `array` is the array operand itself, unchecked beyond its type.
  virtual bool SetDash(const PdfContainer& /*array*/, Fixed /*phase*/) { return true; }
  virtual bool SetRenderingIntent(const PdfName& /*name*/) { return true; }
  virtual bool SetFlatness(Fixed /*flatness*/) { return true; }
  virtual bool SetExtGState(const PdfName& /*name*/) { return true; }

  // Path construction.
  virtual bool MoveTo(Fixed /*x*/, Fixed /*y*/) { return true; }
  virtual bool LineTo(Fixed /*x*/, Fixed /*y*/) { return true; }
  virtual bool CurveTo(Fixed /*x1*/, Fixed /*y1*/, Fixed /*x2*/, Fixed /*y2*/, Fixed /*x3*/,
                       Fixed /*y3*/) {
    return true;
  }
  // v: the first control point is the current point.
  virtual bool CurveToV(Fixed /*x2*/, Fixed /*y2*/, Fixed /*x3*/, Fixed /*y3*/) { return true; }
  // y: the second control point is the end point.
  virtual bool CurveToY(Fixed /*x1*/, Fixed /*y1*/, Fixed /*x3*/, Fixed /*y3*/) { return true; }
  virtual bool ClosePath() { return true; }
  virtual bool AppendRectangle(Fixed /*x*/, Fixed /*y*/, Fixed /*width*/, Fixed /*height*/) {
    return true;
  }

  // XObjects, images, shadings.
  virtual bool DoXObject(const PdfName& /*name*/) { return true; }
  // `stream` stands at the image's first data byte; reading the data and EI is the sink's.
  virtual bool InlineImage(const PdfValue& /*dictionary*/, InputStream& /*stream*/) {
    return true;
  }
  virtual bool PaintShading(const PdfName& /*name*/) { return true; }

  // Clipping and painting.
  virtual bool SetClip(int32_t /*rule*/) { return true; }
  virtual bool PaintPath(bool /*stroke*/, int32_t /*fill_rule*/) { return true; }

  // Colour. The colour operators get the operand stack and pop their components.
  virtual bool SetColorSpace(bool /*stroke*/, const PdfName& /*name*/) { return true; }
  virtual bool SetDeviceColor(int32_t /*family*/, bool /*stroke*/, OperandStack& /*stack*/) {
    return true;
  }
  virtual bool SetColor(bool /*stroke*/, bool /*pattern*/, OperandStack& /*stack*/) {
    return true;
  }

  // Text.
  virtual bool BeginText() { return true; }
  virtual bool EndText() { return true; }
  virtual bool SetCharSpacing(Fixed /*value*/) { return true; }
  virtual bool SetWordSpacing(Fixed /*value*/) { return true; }
  // `factor` is the percentage divided by 100.
  virtual bool SetHorizontalScaling(Fixed /*factor*/) { return true; }
  virtual bool SetLeading(Fixed /*value*/) { return true; }
  virtual bool SetFont(Fixed /*size*/, const PdfName& /*name*/) { return true; }
  virtual bool SetTextRenderMode(int32_t /*mode*/) { return true; }
  virtual bool SetTextRise(Fixed /*value*/) { return true; }
  virtual bool MoveText(Fixed /*tx*/, Fixed /*ty*/) { return true; }
  virtual bool MoveTextSetLeading(Fixed /*tx*/, Fixed /*ty*/) { return true; }
  virtual bool SetTextMatrix(const FixedMatrix& /*matrix*/) { return true; }
  virtual bool NextLine() { return true; }
  virtual bool ShowText(const PdfString& /*text*/) { return true; }
  virtual bool ShowTextArray(const PdfContainer& /*array*/) { return true; }
  virtual bool NextLineShowText(const PdfString& /*text*/) { return true; }
  virtual bool NextLineShowTextSpaced(const PdfString& /*text*/, Fixed /*word_spacing*/,
                                      Fixed /*char_spacing*/) {
    return true;
  }

  // Marked content. `properties` is BDC's properties operand (a name or a dictionary, not
  // checked here), null for BMC, MP and DP.
  virtual bool BeginMarkedContent(const PdfValue* /*properties*/) { return true; }
  virtual bool EndMarkedContent() { return true; }

 protected:
  void SetGraphicsState(int32_t state) { graphics_state_ = state; }
  void SetClipRule(int32_t rule) { clip_rule_ = rule; }
  // What a failure of the current operator is reported as: kMalformedOperands unless the sink
  // says otherwise before the check that fails (a state check, a resource lookup).
  void SetFailureKind(MalformedOperatorKind kind) { failure_kind_ = kind; }

 private:
  int32_t graphics_state_ = kPageLevel;
  int32_t clip_rule_ = kClipNone;
  MalformedOperatorKind failure_kind_ = kMalformedOperands;
};

}  // namespace scryva
