#pragma once
// Text searches over small documents written in memory: a scripted session that answers the
// questions and logs what the search asks of it, with each match shown as the text it covers.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/search/text_search_job.h"
#include "document/text/recorded_text_page_source.h"
#include "document/text/text_capture_consumer.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/drive_loops.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva::testing {

// F1 is Helvetica (WinAnsi); F2 is Helvetica whose codes map through a ToUnicode CMap: 61
// "a", 62 "b", 63 U+FB01 (fi), 64 U+2019, 65 "t", 66 U+00AD, 67 U+00C9, 68 U+00DF, 69 "c",
// 6A U+4E2D, 6B U+4E8C, 6C U+0130, 6D U+D835 U+DC00 (a letter beyond U+FFFF), 6E, 6F and 70
// the Hebrew letters alef, bet and gimel.
inline std::string WriteSearchDocument(const std::vector<std::string>& contents) {
  TestPdfWriter writer;
  const int pages = static_cast<int>(contents.size());
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                          " >>");
  writer.AddObject(3, "<< /Font << /F1 4 0 R /F2 5 0 R >> >>");
  writer.AddObject(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                      "/Encoding /WinAnsiEncoding >>");
  writer.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>");
  writer.AddStream(6, "<< >>",
                   "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Test-UCS def /CMapType 2 def\n"
                   "1 begincodespacerange <00> <FF> endcodespacerange\n"
                   "16 beginbfchar\n<61> <0061>\n<62> <0062>\n<63> <FB01>\n<64> <2019>\n"
                   "<65> <0074>\n<66> <00AD>\n<67> <00C9>\n<68> <00DF>\n<69> <0063>\n"
                   "<6A> <4E2D>\n<6B> <4E8C>\n<6C> <0130>\n<6D> <D835DC00>\n"
                   "<6E> <05D0>\n<6F> <05D1>\n<70> <05D2>\n"
                   "endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n");
  for (int i = 0; i < pages; ++i) {
    const int page = 10 + 2 * i;
    writer.AddObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 3 0 R "
                           "/Contents " + std::to_string(page + 1) + " 0 R >>");
    writer.AddStream(page + 1, "<< >>", contents[static_cast<size_t>(i)]);
  }
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

// One line of Helvetica 12 at (72, y).
inline std::string Line(const std::string& text, int y = 700) {
  return "BT /F1 12 Tf 72 " + std::to_string(y) + " Td (" + text + ") Tj ET\n";
}

// The pages of a document, one of which cannot be read: its recorded content is asked for in
// vain (runtime code 2, as for content that is not a stream).
class FailingPageSource final : public TextPageSource {
 public:
  FailingPageSource(EngineContext& ctx, TextPageSource& pages, int32_t failing_page)
      : ctx_(ctx), pages_(pages), failing_page_(failing_page) {}
  DisplayList& LookupPageCache(int32_t page_index) override {
    if (page_index == failing_page_) ThrowRuntimeError(ctx_, kMalformed);
    return pages_.LookupPageCache(page_index);
  }
  FontCache& Fonts() override { return pages_.Fonts(); }
  UnicodeMapCache& UnicodeMaps() override { return pages_.UnicodeMaps(); }
  DocumentColorContext& ListParameter() override { return pages_.ListParameter(); }

 private:
  EngineContext& ctx_;
  TextPageSource& pages_;
  int32_t failing_page_;
};

// Every captured character with its position, as the search takes them (no duplicates, no
// runs off the page), case and quotes kept.
class PositionedTextCapture final : public TextCaptureConsumer {
 public:
  PositionedTextCapture(TextPageContext& page, const ContentScope* resources, int32_t index,
                        std::vector<std::pair<TextPosition, uint32_t>>& out)
      : TextCaptureConsumer(page, resources, index, false, false), out_(out) {}
  bool BeginShow(bool duplicate, bool has_unicode, bool on_page) override {
    return !duplicate && has_unicode && on_page;
  }
  void EndShow() override {}
  bool BeginRun(const uint8_t*, const uint8_t*, const CodeMapping&, bool, bool,
                RunRelation) override {
    return true;
  }
  void EndRun(bool) override {}
  bool BeginGlyph(bool, bool) override { return true; }
  void EndGlyph() override {}
  void AddCharacter(uint32_t c, bool, bool) override { out_.emplace_back(CurrentPosition(), c); }
  RunRelation ResolveAmbiguousRelation() override { return kRelationNewLine; }
  bool GetRelationParameter() override { return true; }

 private:
  std::vector<std::pair<TextPosition, uint32_t>>& out_;
};

// Logs what the search asks: "match TEXT" (the characters the match covers, "|" at a page
// break, "?" for controls and characters beyond ASCII), "ask 77" / "ask 78" (the questions), "count N" and
// "failure". Answers the questions from `answers` (yes when it runs out).
class ScriptedSearchSession final : public TextSearchSession {
 public:
  bool LoadPageGeometry(int32_t page) override { return page >= 0 && page < page_count; }
  void ShowSearchMatch(const TextRange& match) override {
    log.push_back("match " + Describe(match));
    matches.push_back(match);
  }
  bool AskResumeSearchFromBeginning() override { return Ask(77); }
  bool AskResumeSearchFromEnd() override { return Ask(78); }
  void ReportSearchMatchCount(int32_t count) override {
    log.push_back("count " + std::to_string(count));
  }
  void ReportSearchFailure() override { log.push_back("failure"); }

  std::string Describe(const TextRange& match) const {
    std::string text;
    int32_t page = match.start.PageIndex();
    for (const auto& [at, c] : text_) {
      if (SixPartKeyLess(at, match.start) || SixPartKeyGreater(at, match.end)) continue;
      if (at.PageIndex() != page) text += '|';
      page = at.PageIndex();
      text += c >= 0x20 && c < 0x80 ? static_cast<char>(c) : '?';
    }
    return text;
  }

  int32_t page_count = 0;
  std::deque<bool> answers;
  std::vector<std::string> log;
  std::vector<TextRange> matches;
  std::vector<std::pair<TextPosition, uint32_t>> text_;

 private:
  bool Ask(int32_t number) {
    log.push_back("ask " + std::to_string(number));
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

struct SearchOptions {
  bool match_case = false;
  bool whole_word = false;
  bool backwards = false;
  // Where the first pass starts; none: the document's start (backwards: its end).
  std::optional<TextPosition> start;
};
inline SearchOptions WholeWord() {
  SearchOptions options;
  options.whole_word = true;
  return options;
}
inline SearchOptions MatchCase() {
  SearchOptions options;
  options.match_case = true;
  return options;
}
// Backwards from `start`, or from the end.
inline SearchOptions Backwards(std::optional<TextPosition> start = std::nullopt) {
  SearchOptions options;
  options.backwards = true;
  options.start = start;
  return options;
}
inline SearchOptions From(const TextPosition& start) {
  SearchOptions options;
  options.start = start;
  return options;
}

// A document opened from bytes with its page source and the scripted session; the text of
// every page is captured first, for the session's descriptions.
class SearchBench {
 public:
  // The page `failing_page` cannot be read.
  SearchBench(EngineContext& ctx, const std::vector<std::string>& contents,
              int32_t failing_page = -1)
      : ctx_(ctx), bytes_(WriteSearchDocument(contents)) {
    document_ = MakeAccounted<PdfDocument>(
        ctx, ctx,
        MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(bytes_.data()),
                                      bytes_.size()));
    source_.emplace(ctx, *document_, FontResources{});
    failing_.emplace(ctx, *source_, failing_page);
    session.page_count = static_cast<int32_t>(contents.size());
    Arena& arena = ctx.CurrentTask().TransientArena();
    TextPageContext page(ctx, *document_, arena, *source_);
    for (int32_t p = 0; p < session.page_count; ++p) {
      ArenaCheckpoint checkpoint(arena);
      DisplayList& content = source_->LookupPageCache(p);
      PositionedTextCapture capture(page, &content.Scope(), p, session.text_);
      RunContentForTextExtract(capture, content);
    }
  }

  // Builds the job (runtime errors of the constructor reach the caller).
  TextSearchJob& Begin(const std::u16string& text, const SearchOptions& options = {}) {
    const TextPosition start =
        options.start ? *options.start
        : options.backwards ? PageEndPosition(session.page_count - 1)
                            : PageStartPosition(0);
    job_.reset();
    job_ = MakeAccounted<TextSearchJob>(ctx_, ctx_, session, *document_, *failing_, start, text,
                                        options.match_case, options.whole_word,
                                        options.backwards);
    return *job_;
  }
  // Find or Find Next: starts or resumes the task and runs it until it waits or ends; the
  // log lines added meanwhile.
  std::vector<std::string> Step() {
    const size_t before = session.log.size();
    job_->Start();
    RunTasksUntil(ctx_, [&] { return !job_->IsTaskUnfinished(); });
    return {session.log.begin() + static_cast<std::ptrdiff_t>(before), session.log.end()};
  }
  // Every step until the task ends: the whole log.
  std::vector<std::string> RunToEnd() {
    for (int i = 0; i < 10'000 && (i == 0 || job_->IsTaskUnfinished()); ++i) Step();
    return session.log;
  }
  TextSearchJob& Job() { return *job_; }
  void DropJob() { job_.reset(); }
  PdfDocument& Document() { return *document_; }

  ScriptedSearchSession session;

 private:
  EngineContext& ctx_;
  std::string bytes_;
  AccountedPtr<PdfDocument> document_;
  std::optional<RecordedTextPageSource> source_;
  std::optional<FailingPageSource> failing_;
  AccountedPtr<TextSearchJob> job_;
};

// Every match of `text` over the pages, searched from the start to the end.
inline std::vector<std::string> FindAll(EngineContext& ctx, const std::vector<std::string>& pages,
                                        const std::u16string& text,
                                        const SearchOptions& options = {}) {
  std::vector<std::string> log;
  RunInEngine(ctx, [&] {
    SearchBench bench(ctx, pages);
    bench.Begin(text, options);
    log = bench.RunToEnd();
    bench.DropJob();
  });
  return log;
}

}  // namespace scryva::testing
