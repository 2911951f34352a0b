#pragma once
// A text capture of a one-page fixture through a consumer that records what it receives.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "document/text/recorded_text_page_source.h"
#include "document/text/text_capture_consumer.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {

struct CaptureOptions {
  bool allow_ruby = false;
  // AddCharacter throws {"TextExtract", 0} at this character (counted from 0); -1 never.
  int stop_at_char = -1;
};

struct ShowEvent {
  bool duplicate;
  bool has_unicode;
  bool on_page;
};

struct RunEvent {
  TextPosition at;
  RunRelation relation;
  bool starts_line;
  bool last;
  bool box_empty;
  std::string text;  // the run's characters below U+0100, '?' for the others
  bool ended = false;
  bool stopped_early = false;
};

struct CharEvent {
  uint32_t c;
  TextPosition at;
  bool last;
  bool first;
  double x;
  double y;
};

struct CaptureResult {
  std::vector<ShowEvent> shows;
  std::vector<RunEvent> runs;
  std::vector<CharEvent> chars;
  std::optional<ErrorRecord> error;
  Fixed drop_cap_size = 0;
  int32_t line_chars = 0;
  DirectionBox line_box;

  // Every run's text, with "|" before a run of the same word, " " before a word break, "/"
  // before a run that starts a line, "^" before a far gap and "+" before an attached or ruby
  // run (the first run has no mark).
  std::string Marked() const {
    std::string out;
    for (size_t i = 0; i < runs.size(); ++i) {
      if (i > 0) {
        switch (runs[i].relation) {
          case kRelationSameWord: out += '|'; break;
          case kRelationWordBreak: out += ' '; break;
          case kRelationFarGap: out += '^'; break;
          case kRelationLineStart:
          case kRelationNewLine: out += '/'; break;
          default: out += '+'; break;
        }
      }
      out += runs[i].text;
    }
    return out;
  }
};

class RecordingConsumer final : public TextCaptureConsumer {
 public:
  RecordingConsumer(TextPageContext& page, const ContentScope* resources,
                    const CaptureOptions& options, CaptureResult& result)
      : TextCaptureConsumer(page, resources, 0, false, false),
        options_(options),
        result_(result) {}

  bool BeginShow(bool duplicate, bool has_unicode, bool on_page) override {
    result_.shows.push_back({duplicate, has_unicode, on_page});
    return true;
  }
  void EndShow() override {}
  bool BeginRun(const uint8_t*, const uint8_t*, const CodeMapping&, bool last, bool starts_line,
                RunRelation relation) override {
    result_.runs.push_back(
        {CurrentPosition(), relation, starts_line, last, CurrentCapturedRun()->box.IsEmpty(), ""});
    return true;
  }
  void EndRun(bool stopped_early) override {
    result_.runs.back().ended = true;
    result_.runs.back().stopped_early = stopped_early;
  }
  bool BeginGlyph(bool, bool) override { return true; }
  void EndGlyph() override {}
  void AddCharacter(uint32_t c, bool last, bool first) override {
    if (static_cast<int>(result_.chars.size()) == options_.stop_at_char) {
      ThrowTextExtractStop(Context());
    }
    const TextPosition at = CurrentPosition();
    const GlyphRun& run = *CurrentGlyphRun();
    const FixedPoint origin = run.CharacterDevicePoint(
        run.Starts()[at.RunIndex()] + at.GlyphIndex(), at.CharIndex(), at.char_count);
    result_.chars.push_back({c, at, last, first, origin.x / 65536.0, origin.y / 65536.0});
    result_.runs.back().text += c < 0x100 ? static_cast<char>(c) : '?';
  }
  RunRelation ResolveAmbiguousRelation() override { return kRelationFarGap; }
  bool GetRelationParameter() override { return options_.allow_ruby; }

 private:
  CaptureOptions options_;
  CaptureResult& result_;
};

inline CaptureResult CaptureText(EngineContext& ctx, const PageSpec& spec,
                                 const CaptureOptions& options = {}) {
  CaptureResult result;
  RunInEngine(ctx, [&] {
    ContentTestDocument document(ctx, spec);
    RecordedTextPageSource source(ctx, document.Document(), FontResources{});
    Arena& arena = ctx.CurrentTask().TransientArena();
    TextPageContext page(ctx, document.Document(), arena, source);
    DisplayList& content = source.LookupPageCache(0);
    RecordingConsumer consumer(page, &content.Scope(), options, result);
    result.error = CaptureError(ctx, [&] { RunContentForTextExtract(consumer, content); });
    result.drop_cap_size = consumer.LineState().drop_cap_size;
    result.line_chars = consumer.LineState().char_count;
    result.line_box = consumer.LineState().line_box;
  });
  return result;
}

// A page whose font F1 is Helvetica (WinAnsi) and F2 Helvetica with `to_unicode` as its
// ToUnicode CMap (bfchar lines "<61> <3042>").
inline PageSpec HelveticaPage(const std::string& content, const std::string& to_unicode = "") {
  PageSpec spec;
  spec.resources = "<< /Font << /F1 5 0 R /F2 6 0 R >> >>";
  spec.objects[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                    "/Encoding /WinAnsiEncoding >>";
  spec.objects[6] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 7 0 R >>";
  int lines = 0;
  for (char c : to_unicode) lines += c == '\n';
  spec.streams[7] = {
      "<< >>",
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Test-UCS def /CMapType 2 def\n"
      "1 begincodespacerange <00> <FF> endcodespacerange\n" +
          std::to_string(lines) + " beginbfchar\n" + to_unicode +
          "endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n"};
  spec.content = content;
  return spec;
}

}  // namespace scryva::testing
