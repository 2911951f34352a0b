// Fuzzes display-list replay: the input (after its first byte, which chooses the block size
// the content is read in) is the content of a page with a few resources. The content is
// recorded and replayed into a consumer that writes one line per call; a second sink receives
// the operators straight from the lexer and writes the lines the replay should have made for
// them, leaving out the operators the recorder drops (out of place, missing resources,
// malformed operands: the sink keeps the recorder's graphics-object states and lookups, and a
// malformed operator is dropped in the lexer for both). Without a stored error the two must
// be equal; with one, the replay's lines must be a prefix of the sink's. Any drift between
// the recorder's and the replay's repeat caches (an operator replayed with another's
// operands) shows as a difference. The list is replayed a
// second time, which must give the same lines.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "content/consumer/content_consumer.h"
#include "content/display_list/display_list.h"
#include "content/marked/marked_content_op.h"
#include "content/operators/content_operator_sink.h"
#include "colour/color_space_family.h"
#include "content/resources/blend_intent_names.h"
#include "content/resources/parsed_ext_gstate.h"
#include "content/replay/display_list_replay.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/io/view_provider.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/operand_stack.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/resource_lookup.h"
#include "pdf/objects/value_checks.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/content_fuzz_page.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string ResourceFile() {
  const char* const kObjects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /StructParents 0 /Resources << "
       "/ExtGState << /G0 << /LW 2 /LC 1 >> /G1 << /CA 0.5 >> /G2 << /LC 7 >> >> "
       "/XObject << /Fm0 4 0 R /Im0 5 0 R >> /Properties << /MC0 << /MCID 1 >> >> "
       "/ColorSpace << /C0 /DeviceRGB >> >> >>"),
      "<< /Subtype /Form /BBox [0 0 10 10] /Length 3 >>\nstream\n0 g\nendstream",
      ("<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
       "/Length 1 >>\nstream\nx\nendstream"),
  };
  return fuzz::AssemblePdfFile(kObjects);
}


// The lines both sides write.
struct Lines {
  std::string text;
  void Add(const std::string& line) { text += line + '\n'; }
  static std::string V(Fixed value) { return std::to_string(value); }
  static std::string M(const FixedMatrix& m) {
    return V(m.a) + " " + V(m.b) + " " + V(m.c) + " " + V(m.d) + " " + V(m.tx) + " " + V(m.ty);
  }
  // Names are recorded cut to 255 bytes.
  static std::string N(std::string_view name) { return std::string(name.substr(0, 255)); }
};

// The replay side: one line per call, no state kept beyond what nesting needs.
class LineConsumer final : public ContentConsumer {
 public:
  LineConsumer(EngineContext& ctx, InitialGraphicsState& start, const ContentScope* scope)
      : ContentConsumer(ctx, start, 0, scope) {}
  Lines lines;

  void ApplyExtGState(const ParsedExtGState&) override { lines.Add("gs"); }
  void RunSavedState(ReplayRange& range, ReplayCursor& cursor) override {
    lines.Add("q");
    ContentConsumer::RunSavedState(range, cursor);
  }
  void BeginMarkedContent(const MarkedContentOp&) override { lines.Add("BMC"); }
  void EndMarkedContent() override { lines.Add("EMC"); }
  void SetRenderingIntent(int32_t intent) override { lines.Add("ri " + std::to_string(intent)); }
  void SetColorSpace(int32_t kind, bool stroke, std::optional<ListNamePosition> name) override {
    lines.Add("CS " + std::to_string(kind) + " " + std::to_string(stroke) +
              (name ? " /" + ReadListName(*name) : std::string()));
  }
  void SetColor(bool stroke, uint32_t count, ListWordPosition components,
                std::optional<ListNamePosition> pattern) override {
    std::string line = "color " + std::to_string(stroke) + " " + std::to_string(count);
    for (uint32_t i = 0; i < count; ++i, ++components) {
      line += " " + Lines::V(static_cast<Fixed>(*components));
    }
    if (pattern) line += " /" + ReadListName(*pattern);
    lines.Add(line);
  }
  void ConcatMatrix(const FixedMatrix& m) override { lines.Add("cm " + Lines::M(m)); }
  void SetLineWidth(Fixed v) override { lines.Add("w " + Lines::V(v)); }
  void SetLineCap(int32_t v) override { lines.Add("J " + std::to_string(v)); }
  void SetLineJoin(int32_t v) override { lines.Add("j " + std::to_string(v)); }
  void SetMiterLimit(Fixed v) override { lines.Add("M " + Lines::V(v)); }
  void SetDash(const Fixed* elements, size_t count, Fixed phase) override {
    std::string line = "d";
    for (size_t i = 0; i < count; ++i) line += " " + Lines::V(elements[i]);
    lines.Add(line + " / " + Lines::V(phase));
  }
  void SetFlatness(Fixed v) override { lines.Add("i " + Lines::V(v)); }
  bool IsBoxVisible(const FixedRect&, bool) override { return true; }
  void PaintPath(ReplayCursor&, bool, PathPointPosition, PathPointPosition, bool stroke,
                 int32_t fill_rule, int32_t clip_rule) override {
    lines.Add("paint " + std::to_string(stroke) + " " + std::to_string(fill_rule) + " " +
              std::to_string(clip_rule));
  }
  void RunForm(std::string_view name, const FixedMatrix&, const FixedRect&) override {
    lines.Add("Do /" + std::string(name));
  }
  void DrawXObject(std::string_view name) override { lines.Add("Do /" + std::string(name)); }
  void PaintShading(std::string_view name) override { lines.Add("sh /" + std::string(name)); }
  void SetCharSpacing(Fixed v) override { lines.Add("Tc " + Lines::V(v)); }
  void SetWordSpacing(Fixed v) override { lines.Add("Tw " + Lines::V(v)); }
  void SetHorizontalScaling(Fixed v) override { lines.Add("Tz " + Lines::V(v)); }
  void SetLeading(Fixed v) override { lines.Add("TL " + Lines::V(v)); }
  void SetTextRenderMode(int32_t v) override { lines.Add("Tr " + std::to_string(v)); }
  void SetTextRise(Fixed v) override { lines.Add("Ts " + Lines::V(v)); }
  void MoveText(Fixed tx, Fixed ty, bool set_leading) override {
    lines.Add(std::string(set_leading ? "TD " : "Td ") + Lines::V(tx) + " " + Lines::V(ty));
  }
  void SetTextMatrix(const FixedMatrix& m) override { lines.Add("Tm " + Lines::M(m)); }
  void NextLine() override { lines.Add("T*"); }
  void SetFont(Fixed size, std::string_view name) override {
    lines.Add("Tf /" + std::string(name) + " " + Lines::V(size));
  }
  void ShowText(const uint8_t* bytes, size_t length, TextBoundsRecord&) override {
    lines.Add("Tj " + std::string(reinterpret_cast<const char*>(bytes), length));
  }
  void ShowTextArray(const PackedTextArray& array, TextBoundsRecord&) override {
    lines.Add("TJ " + std::to_string(array.Count()));
  }
  FontCache* GetFontCache() override { return nullptr; }
  Type3FontMaker GetType3FontMaker() override { return nullptr; }
  DocumentColorContext* GetListParameter() override { return State().colors; }
};

// The lexer side: the lines the replay should make, written as the operators arrive.
class LineSink final : public ContentOperatorSink {
 public:
  LineSink(EngineContext& ctx, const ContentScope& scope) : ContentOperatorSink(ctx), scope_(scope) {}
  Lines lines;

  bool SaveState() override { return AddIn(kPage | kPath | kClip, "q"); }
  bool RestoreState() override { return Require(kPage | kPath); }
  bool ConcatMatrix(const FixedMatrix& m) override {
    return AddIn(kStyle, "cm " + Lines::M(m));
  }
  bool SetLineWidth(Fixed v) override { return AddIn(kStyle, "w " + Lines::V(v)); }
  bool SetLineCap(int32_t v) override { return AddIn(kStyle, "J " + std::to_string(v)); }
  bool SetLineJoin(int32_t v) override { return AddIn(kStyle, "j " + std::to_string(v)); }
  bool SetMiterLimit(Fixed v) override { return AddIn(kStyle, "M " + Lines::V(v)); }
  bool SetDash(const PdfContainer& array, Fixed phase) override {
    Require(kPage | kText);
    std::string line = "d";
    bool all_zero = true;
    for (const PdfValue& element : array.values) {
      const Fixed dash = NumberToFixed(Context(), element);
      if (dash < 0) ThrowRuntimeError(Context(), kMalformed);
      if (dash != 0) all_zero = false;
      line += " " + Lines::V(dash);
    }
    if (array.Count() != 0 && all_zero) ThrowRuntimeError(Context(), kMalformed);
    return Add(line + " / " + Lines::V(phase));
  }
  bool SetRenderingIntent(const PdfName& name) override {
    return AddIn(kPage | kText, "ri " + std::to_string(RenderingIntentFromName(name.Text())));
  }
  bool SetFlatness(Fixed v) override { return AddIn(kPage | kText, "i " + Lines::V(v)); }
  bool SetExtGState(const PdfName& name) override {
    const PdfObject dictionary =
        LookupResourceDictionary(Context(), scope_.Resources(), "ExtGState", name.Text());
    Arena& arena = Context().CurrentTask().TransientArena();
    ParsedExtGState parsed;
    ReadExtGState(parsed, arena, dictionary);
    return Add("gs");
  }
  bool DoXObject(const PdfName& name) override {
    Require(kPage | kPath);
    const PdfObject xobject =
        LookupResourceDictionary(Context(), scope_.Resources(), "XObject", name.Text());
    const std::string_view subtype = xobject.GetName("Subtype").NameText();
    if (subtype == "Image" || subtype == "Form") Add("Do /" + Lines::N(name.Text()));
    return true;
  }
  bool InlineImage(const PdfValue&, InputStream&) override { return Add("BI"); }
  bool PaintShading(const PdfName& name) override {
    LookupResource(Context(), scope_.Resources(), "Shading", name.Text());
    return Add("sh /" + Lines::N(name.Text()));
  }
  bool MoveTo(Fixed, Fixed) override { return Begin(kPage | kPath | kClip); }
  bool AppendRectangle(Fixed, Fixed, Fixed, Fixed) override { return Begin(kPage | kPath | kClip); }
  bool LineTo(Fixed, Fixed) override { return Require(kPage | kPath); }
  bool CurveTo(Fixed, Fixed, Fixed, Fixed, Fixed, Fixed) override { return Require(kPath); }
  bool CurveToV(Fixed, Fixed, Fixed, Fixed) override { return Require(kPath); }
  bool CurveToY(Fixed, Fixed, Fixed, Fixed) override { return Require(kPath); }
  bool ClosePath() override { return Require(kPage | kPath | kClip); }
  bool SetClip(int32_t rule) override {
    Require(kPage | kPath);
    state_ = kClip;
    clip_ = rule;
    return true;
  }
  bool PaintPath(bool stroke, int32_t fill_rule) override {
    Require(kPage | kPath | kClip);
    Add("paint " + std::to_string(stroke) + " " + std::to_string(fill_rule) + " " +
        std::to_string(clip_));
    clip_ = kClipNone;
    state_ = kPage;
    return true;
  }
  bool SetColorSpace(bool stroke, const PdfName& name) override {
    Require(kPage | kPath | kText);
    if (LookupColorSpaceFamily(name.Text(), false) == kColorFamilyNamed) {
      LookupResource(Context(), scope_.Resources(), "ColorSpace", name.Text());
    }
    return Add("CS 3 " + std::to_string(stroke) + " /" + Lines::N(name.Text()));
  }
  bool SetDeviceColor(int32_t family, bool stroke, OperandStack& stack) override {
    Require(kPage | kPath | kText);
    const int count = family == kDeviceGrayFamily ? 1 : family == kDeviceRgbFamily ? 3 : 4;
    // Too few numbers: the first components, the rest 0; none: dropped.
    Fixed popped[4];
    int given = 0;
    while (given < count && !stack.IsEmpty() &&
           (stack.Top().type == kValueInteger || stack.Top().type == kValueReal ||
            stack.Top().type == kValueOverflowInteger)) {
      popped[given++] = PopOperandFixed(stack);
    }
    if (given == 0) ThrowRuntimeError(Context(), kMalformed);
    Fixed components[4] = {};
    for (int i = 0; i < given; ++i) components[i] = popped[given - 1 - i];
    Add("CS " + std::to_string(family) + " " + std::to_string(stroke));
    std::string line = "color " + std::to_string(stroke) + " " + std::to_string(count);
    for (int i = 0; i < count; ++i) line += " " + Lines::V(components[i]);
    return Add(line);
  }
  bool SetColor(bool stroke, bool pattern, OperandStack& stack) override {
    std::string name;
    if (pattern && !stack.IsEmpty() && stack.Top().type == kValueName) {
      name = " /" + Lines::N(stack.Top().payload.name->Text());
      stack.Pop();
    }
    std::string values;
    size_t count = 0;
    while (!stack.IsEmpty() && (stack.Top().type == kValueInteger || stack.Top().type == kValueReal ||
                                stack.Top().type == kValueOverflowInteger)) {
      if (count == 255) ThrowRuntimeError(Context(), kMalformed);
      values = " " + Lines::V(PopOperandFixed(stack)) + values;
      ++count;
    }
    if (count == 0 && name.empty()) ThrowRuntimeError(Context(), kMalformed);
    return Add("color " + std::to_string(stroke) + " " + std::to_string(count) + values + name);
  }
  // A BT inside a text object starts a new one.
  bool BeginText() override {
    if (state_ != kText) Require(kPage | kPath);
    state_ = kText;
    return true;
  }
  bool EndText() override {
    Require(kText);
    state_ = kPage;
    return true;
  }
  bool SetCharSpacing(Fixed v) override { return Text("Tc " + Lines::V(v)); }
  bool SetWordSpacing(Fixed v) override { return Text("Tw " + Lines::V(v)); }
  bool SetHorizontalScaling(Fixed v) override { return Text("Tz " + Lines::V(v)); }
  bool SetLeading(Fixed v) override { return Text("TL " + Lines::V(v)); }
  bool SetFont(Fixed size, const PdfName& name) override {
    return Text("Tf /" + Lines::N(name.Text()) + " " + Lines::V(size));
  }
  bool SetTextRenderMode(int32_t v) override {
    if (v < 0 || v > 7) ThrowRuntimeError(Context(), kMalformed);
    return Text("Tr " + std::to_string(v));
  }
  bool SetTextRise(Fixed v) override { return Text("Ts " + Lines::V(v)); }
  bool MoveText(Fixed tx, Fixed ty) override {
    return Text("Td " + Lines::V(tx) + " " + Lines::V(ty));
  }
  bool MoveTextSetLeading(Fixed tx, Fixed ty) override {
    return Text("TD " + Lines::V(tx) + " " + Lines::V(ty));
  }
  bool SetTextMatrix(const FixedMatrix& m) override { return Text("Tm " + Lines::M(m)); }
  bool NextLine() override { return Text("T*"); }
  bool ShowText(const PdfString& text) override { return Text("Tj " + std::string(text.Text())); }
  bool ShowTextArray(const PdfContainer& array) override {
    Require(kPage | kText);
    for (const PdfValue& value : array.values) {
      if (value.type != kValueString && value.type != kValueInteger && value.type != kValueReal) {
        ThrowRuntimeError(Context(), kMalformed);
      }
    }
    return Add("TJ " + std::to_string(array.Count()));
  }
  bool NextLineShowText(const PdfString& text) override {
    Text("T*");
    return Add("Tj " + std::string(text.Text()));
  }
  bool NextLineShowTextSpaced(const PdfString& text, Fixed word_spacing,
                              Fixed char_spacing) override {
    Text("Tw " + Lines::V(word_spacing));
    Add("Tc " + Lines::V(char_spacing));
    Add("T*");
    return Add("Tj " + std::string(text.Text()));
  }
  bool BeginMarkedContent(const PdfValue*) override { return Add("BMC"); }
  bool EndMarkedContent() override { return Add("EMC"); }

 private:
  // The recorder's graphics-object states: an operator outside its states is dropped.
  static constexpr int32_t kPage = kPageLevel;
  static constexpr int32_t kPath = kPathUnderConstruction;
  static constexpr int32_t kClip = kClipPending;
  static constexpr int32_t kText = kInTextObject;
  // cm and the line styles: anywhere but with a clip pending.
  static constexpr int32_t kStyle = kPage | kPath | kText;
  bool Require(int32_t mask) {
    if ((state_ & mask) == 0) ThrowRuntimeError(Context(), kMalformed);
    return true;
  }
  bool Begin(int32_t mask) {
    Require(mask);
    state_ = kPath;
    return true;
  }
  // Text state, positioning and showing: at page level or in a text object.
  bool Text(const std::string& line) { return AddIn(kPage | kText, line); }
  bool Add(const std::string& line) {
    lines.Add(line);
    return true;
  }
  // A line for an operator allowed in the states of `mask`.
  bool AddIn(int32_t mask, const std::string& line) {
    Require(mask);
    return Add(line);
  }
  const ContentScope& scope_;
  int32_t clip_ = kClipNone;
  int32_t state_ = kPage;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  static const std::string file = ResourceFile();
  const size_t block = 1 + data[0] * 16;
  const auto error = TryRun(ctx, [&] {
    PdfDocument document(ctx, MakeCounted<MemoryDataSource>(
                                  ctx, ctx, reinterpret_cast<const uint8_t*>(file.data()),
                                  file.size()));
    const ContentScopeHandle page =
        MakeCounted<PageContentScope>(ctx, document.GetObject(PdfReference{3, 0}));
    const ContentScopeHandle scope =
        MakeCounted<fuzz::FuzzContentScope>(ctx, page, data + 1, size - 1, block);
    DisplayList list(ctx, scope);
    DocumentColorContext colors;
    InitialGraphicsState start(ctx, kIdentityMatrix, IntRect{0, 0, 100, 100}, &colors);
    std::string first;
    for (int pass = 0; pass < 2; ++pass) {
      LineConsumer consumer(ctx, start, scope.Get());
      const auto replay_error = TryRun(ctx, [&] { RunContentStream(list, consumer); });
      Check(list.IsComplete());
      Check(replay_error.has_value() == list.StoredError().has_value());
      if (pass == 0) first = consumer.lines.text;
      Check(consumer.lines.text == first);
    }
    LineSink sink(ctx, *scope);
    TryRun(ctx, [&] {
      Arena& arena = ctx.CurrentTask().TransientArena();
      ArenaCheckpoint checkpoint(arena);
      ChunkedSequence<PdfValue> values(arena, 10);
      OperandStack stack(values, arena);
      sink.ResetStream(scope->OpenContents(), 0);
      while (!sink.AtEnd()) sink.Scan(stack);
    });
    const std::string& expected = sink.lines.text;
    const std::string& replayed = first;
    if (list.StoredError()) {
      Check(expected.compare(0, replayed.size(), replayed) == 0);
    } else {
      Check(replayed == expected);
    }
  });
  Check(!error || error->IsRuntime(kOutOfMemory));
  return 0;
}
