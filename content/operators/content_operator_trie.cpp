#include "content/operators/content_operator_trie.h"

#include "content/operators/content_operator_sink.h"
#include "pdf/io/character_classes.h"
#include "pdf/io/input_stream.h"
#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/inline_image_filters.h"
#include "pdf/objects/operand_stack.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/token_handlers.h"
#include "pdf/objects/value_syntax_rules.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

ContentOperatorSink& SinkOf(TokenConsumer& consumer) {
  return static_cast<ContentOperatorSink&>(consumer);
}

// Every operator consumes its operands: the ones that take a name, string or container read
// it on top of the stack and leave it there, and the ones that take none ignore what lies
// there. Once the sink has run, the stack is emptied, so that numbers left by a careless
// producer never reach a later operator (sc and scn take every number on the stack), and
// a recording that ends its chunk after an operator, with a fresh stack for the next,
// sees the same operands as one scan over the whole stream.
bool Emptied(TokenConsumer& consumer, bool result) {
  consumer.Stack().Clear();
  return result;
}

// Numbers are popped from the top, so the last operand of an operator is read first.
void PopNumbers(OperandStack& stack, Fixed* out, int count) {
  for (int i = count - 1; i >= 0; --i) out[i] = PopOperandFixed(stack);
}

FixedMatrix PopMatrix(OperandStack& stack) {
  Fixed m[6];
  PopNumbers(stack, m, 6);
  return FixedMatrix{m[0], m[1], m[2], m[3], m[4], m[5]};
}

const PdfName& TopName(TokenConsumer& consumer) {
  return *TopOperandAsName(consumer.Stack()).value->payload.name;
}
const PdfString& TopString(TokenConsumer& consumer) {
  return *TopOperandAsString(consumer.Stack()).value->payload.string;
}

// General graphics state.
bool OpSave(TokenConsumer& c) { return Emptied(c, SinkOf(c).SaveState()); }
bool OpRestore(TokenConsumer& c) { return Emptied(c, SinkOf(c).RestoreState()); }
bool OpConcat(TokenConsumer& c) {
  const FixedMatrix m = PopMatrix(c.Stack());
  return Emptied(c, SinkOf(c).ConcatMatrix(m));
}
bool OpLineWidth(TokenConsumer& c) {
  const Fixed width = PopOperandFixed(c.Stack());
  if (width < 0) ThrowRuntimeError(c.Context(), kMalformed);
  return Emptied(c, SinkOf(c).SetLineWidth(width));
}
int32_t PopStyle(TokenConsumer& c) {
  const int32_t value = PopOperandInt(c.Stack());
  if (value < 0 || value > 2) ThrowRuntimeError(c.Context(), kMalformed);
  return value;
}
bool OpLineCap(TokenConsumer& c) {
  const int32_t cap = PopStyle(c);
  return Emptied(c, SinkOf(c).SetLineCap(cap));
}
bool OpLineJoin(TokenConsumer& c) {
  const int32_t join = PopStyle(c);
  return Emptied(c, SinkOf(c).SetLineJoin(join));
}
bool OpMiterLimit(TokenConsumer& c) {
  const Fixed limit = PopOperandFixed(c.Stack());
  return Emptied(c, SinkOf(c).SetMiterLimit(limit));
}
bool OpDash(TokenConsumer& c) {
  const Fixed phase = PopOperandFixed(c.Stack());
  const PdfContainer& array = *TopOperandAsArray(c.Stack()).value->payload.container;
  return Emptied(c, SinkOf(c).SetDash(array, phase));
}
bool OpIntent(TokenConsumer& c) { return Emptied(c, SinkOf(c).SetRenderingIntent(TopName(c))); }
bool OpFlatness(TokenConsumer& c) {
  const Fixed flatness = PopOperandFixed(c.Stack());
  if (flatness < 0) ThrowRuntimeError(c.Context(), kMalformed);
  return Emptied(c, SinkOf(c).SetFlatness(flatness));
}
bool OpExtGState(TokenConsumer& c) { return Emptied(c, SinkOf(c).SetExtGState(TopName(c))); }

// Path construction.
bool OpMove(TokenConsumer& c) {
  Fixed p[2];
  PopNumbers(c.Stack(), p, 2);
  return Emptied(c, SinkOf(c).MoveTo(p[0], p[1]));
}
bool OpLine(TokenConsumer& c) {
  Fixed p[2];
  PopNumbers(c.Stack(), p, 2);
  return Emptied(c, SinkOf(c).LineTo(p[0], p[1]));
}
bool OpCurve(TokenConsumer& c) {
  Fixed p[6];
  PopNumbers(c.Stack(), p, 6);
  return Emptied(c, SinkOf(c).CurveTo(p[0], p[1], p[2], p[3], p[4], p[5]));
}
bool OpCurveV(TokenConsumer& c) {
  Fixed p[4];
  PopNumbers(c.Stack(), p, 4);
  return Emptied(c, SinkOf(c).CurveToV(p[0], p[1], p[2], p[3]));
}
bool OpCurveY(TokenConsumer& c) {
  Fixed p[4];
  PopNumbers(c.Stack(), p, 4);
  return Emptied(c, SinkOf(c).CurveToY(p[0], p[1], p[2], p[3]));
}
bool OpClose(TokenConsumer& c) { return Emptied(c, SinkOf(c).ClosePath()); }
bool OpRectangle(TokenConsumer& c) {
  Fixed r[4];
  PopNumbers(c.Stack(), r, 4);
  return Emptied(c, SinkOf(c).AppendRectangle(r[0], r[1], r[2], r[3]));
}

// XObjects, inline images, shadings.
bool OpDo(TokenConsumer& c) { return Emptied(c, SinkOf(c).DoXObject(TopName(c))); }
bool OpShading(TokenConsumer& c) { return Emptied(c, SinkOf(c).PaintShading(TopName(c))); }

bool OpBeginImage(TokenConsumer& c) {
  c.OnOpenDictionary(true);
  const PdfValue dictionary = TopOperandAsDictionary(c.Stack()).value[0];
  InputStream& stream = c.Stream();
  if (!FirstInlineFilterIsAscii(c.Context(), dictionary)) {
    if (!stream.EnsureData(false) ||
        (kCharacterClasses[stream.CurrentByte()] & kClassWhitespace) == 0) {
      ThrowRuntimeError(c.Context(), kMalformed);
    }
    stream.Advance(1);
  }
  return Emptied(c, SinkOf(c).InlineImage(dictionary, stream));
}

// Clipping and painting.
bool OpClip(TokenConsumer& c) { return Emptied(c, SinkOf(c).SetClip(kClipNonzero)); }
bool OpClipEvenOdd(TokenConsumer& c) { return Emptied(c, SinkOf(c).SetClip(kClipEvenOdd)); }
bool OpStroke(TokenConsumer& c) { return Emptied(c, SinkOf(c).PaintPath(true, kFillNone)); }
bool OpCloseStroke(TokenConsumer& c) {
  SinkOf(c).ClosePath();
  return Emptied(c, SinkOf(c).PaintPath(true, kFillNone));
}
bool OpFill(TokenConsumer& c) { return Emptied(c, SinkOf(c).PaintPath(false, kFillNonzero)); }
bool OpFillEvenOdd(TokenConsumer& c) {
  return Emptied(c, SinkOf(c).PaintPath(false, kFillEvenOdd));
}
bool OpFillStroke(TokenConsumer& c) {
  return Emptied(c, SinkOf(c).PaintPath(true, kFillNonzero));
}
bool OpFillStrokeEvenOdd(TokenConsumer& c) {
  return Emptied(c, SinkOf(c).PaintPath(true, kFillEvenOdd));
}
bool OpCloseFillStroke(TokenConsumer& c) {
  SinkOf(c).ClosePath();
  return Emptied(c, SinkOf(c).PaintPath(true, kFillNonzero));
}
bool OpCloseFillStrokeEvenOdd(TokenConsumer& c) {
  SinkOf(c).ClosePath();
  return Emptied(c, SinkOf(c).PaintPath(true, kFillEvenOdd));
}
bool OpEndPath(TokenConsumer& c) { return Emptied(c, SinkOf(c).PaintPath(false, kFillNone)); }

// Colour.
bool OpStrokeSpace(TokenConsumer& c) { return Emptied(c, SinkOf(c).SetColorSpace(true, TopName(c))); }
bool OpFillSpace(TokenConsumer& c) { return Emptied(c, SinkOf(c).SetColorSpace(false, TopName(c))); }
template <int32_t kFamily, bool kStroke>
bool OpDeviceColor(TokenConsumer& c) {
  return Emptied(c, SinkOf(c).SetDeviceColor(kFamily, kStroke, c.Stack()));
}
template <bool kStroke, bool kPattern>
bool OpColor(TokenConsumer& c) {
  return Emptied(c, SinkOf(c).SetColor(kStroke, kPattern, c.Stack()));
}

// Text.
bool OpBeginText(TokenConsumer& c) { return Emptied(c, SinkOf(c).BeginText()); }
bool OpEndText(TokenConsumer& c) { return Emptied(c, SinkOf(c).EndText()); }
template <bool (ContentOperatorSink::*kSetter)(Fixed)>
bool OpTextValue(TokenConsumer& c) {
  const Fixed value = PopOperandFixed(c.Stack());
  return Emptied(c, (SinkOf(c).*kSetter)(value));
}
bool OpHorizontalScaling(TokenConsumer& c) {
  const Fixed percentage = PopOperandFixed(c.Stack());
  return Emptied(c, SinkOf(c).SetHorizontalScaling(HorizontalScalingFactor(percentage)));
}
bool OpFont(TokenConsumer& c) {
  const Fixed size = PopOperandFixed(c.Stack());
  return Emptied(c, SinkOf(c).SetFont(size, TopName(c)));
}
bool OpRenderMode(TokenConsumer& c) {
  const int32_t mode = PopOperandInt(c.Stack());
  return Emptied(c, SinkOf(c).SetTextRenderMode(mode));
}
bool OpMoveText(TokenConsumer& c) {
  Fixed t[2];
  PopNumbers(c.Stack(), t, 2);
  return Emptied(c, SinkOf(c).MoveText(t[0], t[1]));
}
bool OpMoveTextLeading(TokenConsumer& c) {
  Fixed t[2];
  PopNumbers(c.Stack(), t, 2);
  return Emptied(c, SinkOf(c).MoveTextSetLeading(t[0], t[1]));
}
bool OpTextMatrix(TokenConsumer& c) {
  const FixedMatrix m = PopMatrix(c.Stack());
  return Emptied(c, SinkOf(c).SetTextMatrix(m));
}
bool OpNextLine(TokenConsumer& c) { return Emptied(c, SinkOf(c).NextLine()); }
bool OpShowText(TokenConsumer& c) { return Emptied(c, SinkOf(c).ShowText(TopString(c))); }
bool OpShowTextArray(TokenConsumer& c) {
  const PdfContainer& array = *TopOperandAsArray(c.Stack()).value->payload.container;
  return Emptied(c, SinkOf(c).ShowTextArray(array));
}
bool OpNextLineShowText(TokenConsumer& c) {
  return Emptied(c, SinkOf(c).NextLineShowText(TopString(c)));
}
bool OpNextLineShowTextSpaced(TokenConsumer& c) {
  // The string lies above the two spacings; it stays valid on the arena once popped.
  const PdfString& text = TopString(c);
  c.Stack().Pop();
  const Fixed char_spacing = PopOperandFixed(c.Stack());
  const Fixed word_spacing = PopOperandFixed(c.Stack());
  return Emptied(c, SinkOf(c).NextLineShowTextSpaced(text, word_spacing, char_spacing));
}

// Marked content: the tag operand is never read.
bool OpBeginMarked(TokenConsumer& c) { return Emptied(c, SinkOf(c).BeginMarkedContent(nullptr)); }
// A BDC without its properties operand still opens a section, so that its EMC stays paired.
bool OpBeginMarkedProperties(TokenConsumer& c) {
  if (c.Stack().IsEmpty()) return Emptied(c, SinkOf(c).BeginMarkedContent(nullptr));
  const PdfValue properties = c.Stack().Top();
  return Emptied(c, SinkOf(c).BeginMarkedContent(&properties));
}
bool OpMarkPoint(TokenConsumer& c) {
  SinkOf(c).BeginMarkedContent(nullptr);
  return Emptied(c, SinkOf(c).EndMarkedContent());
}
bool OpEndMarked(TokenConsumer& c) { return Emptied(c, SinkOf(c).EndMarkedContent()); }

// Keywords of other syntaxes that careless producers leave in content (endobj, trailer, and
// a Type 3 glyph's d0 and d1 outside a glyph): they do nothing but take their operands.
bool OpIgnored(TokenConsumer& c) { return Emptied(c, true); }
bool OpIgnoredSkippingByte(TokenConsumer& c) { return Emptied(c, SkipByteAfterKeyword(c)); }

// A malformed operator is dropped with its operands and the scan goes on (the sink's
// RunOperator). The inline image's BI is not guarded: once its dictionary fails, where its
// data ends is not known.
template <bool (*kHandler)(TokenConsumer&)>
bool Guarded(TokenConsumer& c) {
  return SinkOf(c).RunOperator(kHandler);
}

// Compatibility sections.
bool OpBeginCompatibility(TokenConsumer& c) {
  static_cast<ContentTokenConsumer&>(c).AdjustCompatibilityDepth(1);
  return Emptied(c, true);
}
bool OpEndCompatibility(TokenConsumer& c) {
  static_cast<ContentTokenConsumer&>(c).AdjustCompatibilityDepth(-1);
  return Emptied(c, true);
}

constexpr TrieRule kContentOperatorRules[] = {
    // Object syntax that content streams tolerate.
    KeywordRule("obj", Guarded<DropObjectHeader>),
    KeywordRule("endobj", OpIgnored),
    KeywordRule("d0", OpIgnored),
    KeywordRule("d1", OpIgnored),
    KeywordRule("trailer", OpIgnoredSkippingByte),
    KeywordRule("R", ReferenceKeyword),
    KeywordRule("ID", ImageDataKeyword),
    KeywordRule("BX", OpBeginCompatibility),
    KeywordRule("EX", OpEndCompatibility),
    // General graphics state.
    KeywordRule("q", Guarded<OpSave>),
    KeywordRule("Q", Guarded<OpRestore>),
    KeywordRule("cm", Guarded<OpConcat>),
    KeywordRule("w", Guarded<OpLineWidth>),
    KeywordRule("J", Guarded<OpLineCap>),
    KeywordRule("j", Guarded<OpLineJoin>),
    KeywordRule("M", Guarded<OpMiterLimit>),
    KeywordRule("d", Guarded<OpDash>),
    KeywordRule("ri", Guarded<OpIntent>),
    KeywordRule("i", Guarded<OpFlatness>),
    KeywordRule("gs", Guarded<OpExtGState>),
    // Paths.
    KeywordRule("m", Guarded<OpMove>),
    KeywordRule("l", Guarded<OpLine>),
    KeywordRule("c", Guarded<OpCurve>),
    KeywordRule("v", Guarded<OpCurveV>),
    KeywordRule("y", Guarded<OpCurveY>),
    KeywordRule("h", Guarded<OpClose>),
    KeywordRule("re", Guarded<OpRectangle>),
    KeywordRule("W", Guarded<OpClip>),
    KeywordRule("W*", Guarded<OpClipEvenOdd>),
    KeywordRule("S", Guarded<OpStroke>),
    KeywordRule("s", Guarded<OpCloseStroke>),
    KeywordRule("f", Guarded<OpFill>),
    KeywordRule("F", Guarded<OpFill>),
    KeywordRule("f*", Guarded<OpFillEvenOdd>),
    KeywordRule("B", Guarded<OpFillStroke>),
    KeywordRule("B*", Guarded<OpFillStrokeEvenOdd>),
    KeywordRule("b", Guarded<OpCloseFillStroke>),
    KeywordRule("b*", Guarded<OpCloseFillStrokeEvenOdd>),
    KeywordRule("n", Guarded<OpEndPath>),
    // XObjects, images, shadings.
    KeywordRule("Do", Guarded<OpDo>),
    KeywordRule("BI", OpBeginImage),
    KeywordRule("sh", Guarded<OpShading>),
    // Colour.
    KeywordRule("CS", Guarded<OpStrokeSpace>),
    KeywordRule("cs", Guarded<OpFillSpace>),
    KeywordRule("G", Guarded<OpDeviceColor<kDeviceGrayFamily, true>>),
    KeywordRule("g", Guarded<OpDeviceColor<kDeviceGrayFamily, false>>),
    KeywordRule("RG", Guarded<OpDeviceColor<kDeviceRgbFamily, true>>),
    KeywordRule("rg", Guarded<OpDeviceColor<kDeviceRgbFamily, false>>),
    KeywordRule("K", Guarded<OpDeviceColor<kDeviceCmykFamily, true>>),
    KeywordRule("k", Guarded<OpDeviceColor<kDeviceCmykFamily, false>>),
    KeywordRule("SC", Guarded<OpColor<true, false>>),
    KeywordRule("SCN", Guarded<OpColor<true, true>>),
    KeywordRule("sc", Guarded<OpColor<false, false>>),
    KeywordRule("scn", Guarded<OpColor<false, true>>),
    // Text.
    KeywordRule("BT", Guarded<OpBeginText>),
    KeywordRule("ET", Guarded<OpEndText>),
    KeywordRule("Tc", Guarded<OpTextValue<&ContentOperatorSink::SetCharSpacing>>),
    KeywordRule("Tw", Guarded<OpTextValue<&ContentOperatorSink::SetWordSpacing>>),
    KeywordRule("Tz", Guarded<OpHorizontalScaling>),
    KeywordRule("TL", Guarded<OpTextValue<&ContentOperatorSink::SetLeading>>),
    KeywordRule("Tf", Guarded<OpFont>),
    KeywordRule("Tr", Guarded<OpRenderMode>),
    KeywordRule("Ts", Guarded<OpTextValue<&ContentOperatorSink::SetTextRise>>),
    KeywordRule("Td", Guarded<OpMoveText>),
    KeywordRule("TD", Guarded<OpMoveTextLeading>),
    KeywordRule("Tm", Guarded<OpTextMatrix>),
    KeywordRule("T*", Guarded<OpNextLine>),
    KeywordRule("Tj", Guarded<OpShowText>),
    KeywordRule("TJ", Guarded<OpShowTextArray>),
    KeywordRule("'", Guarded<OpNextLineShowText>),
    KeywordRule("\"", Guarded<OpNextLineShowTextSpaced>),
    // Marked content.
    KeywordRule("BMC", Guarded<OpBeginMarked>),
    KeywordRule("BDC", Guarded<OpBeginMarkedProperties>),
    KeywordRule("MP", Guarded<OpMarkPoint>),
    KeywordRule("DP", Guarded<OpMarkPoint>),
    KeywordRule("EMC", Guarded<OpEndMarked>),
};

constexpr auto kContentRules = JoinTrieRules(kValueSyntaxRules, kContentOperatorRules);
constexpr auto kContentTrie =
    BuildKeywordTrie<MeasureKeywordTrie(kContentRules.rules)>(kContentRules.rules);

}  // namespace

KeywordTrieView ContentOperatorTrie() { return kContentTrie.View(); }

Fixed HorizontalScalingFactor(Fixed percentage) {
  if (percentage == 100 * kFixedOne) return kFixedOne;
  return FixedMul(percentage >> 5, 20971);
}

}  // namespace scryva
