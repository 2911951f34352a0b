#pragma once
// A consumer that writes one line per call it receives, for the replay tests and the replay
// fuzz target.

#include <cstdint>
#include <string>
#include <string_view>

#include "content/consumer/content_consumer.h"
#include "content/display_list/display_list_text.h"
#include "content/marked/marked_content_op.h"
#include "content/render/type3_glyph_render.h"
#include "content/resources/parsed_ext_gstate.h"
#include "content/replay/display_list_replay.h"

namespace scryva::testing {

// Every call appends a line; the state operators then run the base behaviour, so the state
// can be inspected afterwards. Paths report their points' count; colours their components.
class LoggingConsumer : public ContentConsumer {
 public:
  LoggingConsumer(EngineContext& ctx, InitialGraphicsState& start, const ContentScope* resources,
                  FontCache* fonts = nullptr)
      : ContentConsumer(ctx, start, 0, resources), fonts_(fonts) {}

  std::string log;
  // Set to log only the calls that the recorded operators make (not BeginOperator).
  bool log_begin_operator = false;

  void Line(const std::string& text) { log += text + "\n"; }
  static std::string F(Fixed value) { return FormatFixed(value); }
  static std::string M(const FixedMatrix& m) {
    return "[" + F(m.a) + " " + F(m.b) + " " + F(m.c) + " " + F(m.d) + " " + F(m.tx) + " " +
           F(m.ty) + "]";
  }

  void ApplyExtGState(const ParsedExtGState& entries) override {
    Line("ApplyExtGState" + std::string(entries.has_line_width ? " LW " + F(entries.line_width) : ""));
    ContentConsumer::ApplyExtGState(entries);
  }
  void RunSavedState(ReplayRange& range, ReplayCursor& cursor) override {
    Line("RunSavedState");
    ContentConsumer::RunSavedState(range, cursor);
    Line("EndSavedState");
  }
  void BeginMarkedContent(const MarkedContentOp& marked) override {
    Line("BeginMarkedContent " + std::to_string(marked.mcid_present ? marked.mcid : -1));
  }
  void EndMarkedContent() override { Line("EndMarkedContent"); }
  void SetRenderingIntent(int32_t intent) override {
    Line("SetRenderingIntent " + std::to_string(intent));
    ContentConsumer::SetRenderingIntent(intent);
  }
  void SetColorSpace(int32_t kind, bool stroke, std::optional<ListNamePosition> name) override {
    Line("SetColorSpace " + std::to_string(kind) + (stroke ? " stroke" : " fill") +
         (name ? " /" + ReadListName(*name) : std::string(" none")));
    ContentConsumer::SetColorSpace(kind, stroke, name);
  }
  void SetColor(bool stroke, uint32_t count, ListWordPosition components,
                std::optional<ListNamePosition> pattern) override {
    std::string line = std::string("SetColor") + (stroke ? " stroke " : " fill ") +
                       std::to_string(count) + " [";
    ListWordPosition at = components;
    for (uint32_t i = 0; i < count; ++i, ++at) {
      line += (i == 0 ? "" : " ") + F(static_cast<Fixed>(*at));
    }
    line += "]";
    if (pattern) line += " /" + ReadListName(*pattern);
    Line(line);
    ContentConsumer::SetColor(stroke, count, components, pattern);
  }
  void ConcatMatrix(const FixedMatrix& m) override {
    Line("ConcatMatrix " + M(m));
    ContentConsumer::ConcatMatrix(m);
  }
  void SetLineWidth(Fixed v) override {
    Line("SetLineWidth " + F(v));
    ContentConsumer::SetLineWidth(v);
  }
  void SetLineCap(int32_t v) override {
    Line("SetLineCap " + std::to_string(v));
    ContentConsumer::SetLineCap(v);
  }
  void SetLineJoin(int32_t v) override {
    Line("SetLineJoin " + std::to_string(v));
    ContentConsumer::SetLineJoin(v);
  }
  void SetMiterLimit(Fixed v) override {
    Line("SetMiterLimit " + F(v));
    ContentConsumer::SetMiterLimit(v);
  }
  void SetDash(const Fixed* elements, size_t count, Fixed phase) override {
    std::string line = "SetDash [";
    for (size_t i = 0; i < count; ++i) line += (i == 0 ? "" : " ") + F(elements[i]);
    Line(line + "] " + F(phase));
    ContentConsumer::SetDash(elements, count, phase);
  }
  void SetFlatness(Fixed v) override {
    Line("SetFlatness " + F(v));
    ContentConsumer::SetFlatness(v);
  }
  bool IsBoxVisible(const FixedRect& box, bool stroke) override {
    Line("IsBoxVisible [" + F(box.x0) + " " + F(box.y0) + " " + F(box.x1) + " " + F(box.y1) +
         "]" + (stroke ? " stroke" : ""));
    return visible_;
  }
  void PaintPath(ReplayCursor& /*cursor*/, bool visible, PathPointPosition first,
                 PathPointPosition end, bool stroke, int32_t fill_rule,
                 int32_t clip_rule) override {
    size_t points = 0;
    for (PathPointPosition at = first; at != end; ++at) ++points;
    Line("PaintPath visible " + std::to_string(visible) + " points " + std::to_string(points) +
         (stroke ? " stroke" : "") + " fill " + std::to_string(fill_rule) + " clip " +
         std::to_string(clip_rule));
  }
  void RunForm(std::string_view name, const FixedMatrix& m, const FixedRect& /*box*/) override {
    Line("RunForm /" + std::string(name) + " " + M(m));
  }
  void DrawXObject(std::string_view name) override { Line("DrawXObject /" + std::string(name)); }
  void PaintShading(std::string_view name) override { Line("PaintShading /" + std::string(name)); }
  void SetCharSpacing(Fixed v) override {
    Line("SetCharSpacing " + F(v));
    ContentConsumer::SetCharSpacing(v);
  }
  void SetWordSpacing(Fixed v) override {
    Line("SetWordSpacing " + F(v));
    ContentConsumer::SetWordSpacing(v);
  }
  void SetHorizontalScaling(Fixed v) override {
    Line("SetHorizontalScaling " + F(v));
    ContentConsumer::SetHorizontalScaling(v);
  }
  void SetLeading(Fixed v) override {
    Line("SetLeading " + F(v));
    ContentConsumer::SetLeading(v);
  }
  void SetTextRenderMode(int32_t v) override {
    Line("SetTextRenderMode " + std::to_string(v));
    ContentConsumer::SetTextRenderMode(v);
  }
  void SetTextRise(Fixed v) override {
    Line("SetTextRise " + F(v));
    ContentConsumer::SetTextRise(v);
  }
  void MoveText(Fixed tx, Fixed ty, bool set_leading) override {
    Line("MoveText " + F(tx) + " " + F(ty) + (set_leading ? " set-leading" : ""));
    ContentConsumer::MoveText(tx, ty, set_leading);
  }
  void SetTextMatrix(const FixedMatrix& m) override {
    Line("SetTextMatrix " + M(m));
    ContentConsumer::SetTextMatrix(m);
  }
  void NextLine() override {
    Line("NextLine");
    ContentConsumer::NextLine();
  }
  void SetFont(Fixed size, std::string_view name) override {
    Line("SetFont /" + std::string(name) + " " + F(size));
    ContentConsumer::SetFont(size, name);
  }
  void ShowText(const uint8_t* bytes, size_t length, TextBoundsRecord& /*bounds*/) override {
    Line("ShowText (" + std::string(reinterpret_cast<const char*>(bytes), length) + ") Tm " +
         M(TextMatrix()));
  }
  void ShowTextArray(const PackedTextArray& array, TextBoundsRecord& /*bounds*/) override {
    Line("ShowTextArray " + std::to_string(array.Count()) + " Tm " + M(TextMatrix()));
  }
  void BeginTextObject() override { Line("BeginTextObject"); }
  void EndTextObject(ReplayRange& /*range*/, ReplayCursor& /*cursor*/) override {
    Line("EndTextObject");
  }
  void BeginOperator() override {
    if (log_begin_operator) Line("BeginOperator");
    ContentConsumer::BeginOperator();
  }
  void BeginOperators(uint32_t count) override {
    for (uint32_t i = 0; i < count; ++i) BeginOperator();
  }
  FontCache* GetFontCache() override { return fonts_; }
  Type3FontMaker GetType3FontMaker() override { return MakeType3Font; }
  DocumentColorContext* GetListParameter() override { return State().colors; }
  void NoteMalformedOperators(uint32_t kinds) override {
    Line("NoteMalformedOperators " + std::to_string(kinds));
  }

  PathSink* GetPathSink() override { return sink_; }

  void SetVisible(bool visible) { visible_ = visible; }
  void SetPathSink(PathSink* sink) { sink_ = sink; }

 private:
  PathSink* sink_ = nullptr;
  FontCache* fonts_;
  bool visible_ = true;
};

}  // namespace scryva::testing
