// scryva-tool search FILE TEXT [--case] [--word] [--backwards] [--password P]: searches the
// whole document for TEXT (UTF-8) as the Find command does (Match case off unless --case,
// Whole word with --word), from the first page forwards or from the last page backwards,
// without questions: every match found is printed at once and the search goes on. One line
// per match, "START END", each position "PAGE OPERATOR.RUN.GLYPH.CHAR" with the page 1-based
// (END is the match's last character), then "matches: N".
//
// A page that cannot be searched ends the search as it ends the viewer's: the matches before
// it are printed, then the "error:" line, and the exit code is 1.

#include <cstdio>
#include <optional>
#include <string>

#include "document/search/text_search_job.h"
#include "document/text/recorded_text_page_source.h"
#include "runtime/drive_loops.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "tools/document_opener.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

namespace {

constexpr char kSearchUsage[] = "search FILE TEXT [--case] [--word] [--backwards] [--password P]";

// Nothing for bytes that are not UTF-8.
std::optional<std::u16string> Utf16FromUtf8(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3
                          : (lead >> 3) == 30                ? 4
                                                             : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    if (c > 0x10FFFF) return std::nullopt;
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += length;
  }
  return out;
}

std::string FormatPosition(const TextPosition& at) {
  char text[80];
  std::snprintf(text, sizeof text, "%d %u.%u.%u.%u", at.PageIndex() + 1, at.OperatorIndex(),
                at.RunIndex(), at.GlyphIndex(), static_cast<unsigned>(at.CharIndex()));
  return text;
}

// Answers as a user who wants every match and no questions.
class PrintingSearchSession final : public TextSearchSession {
 public:
  explicit PrintingSearchSession(PdfDocument& document) : document_(document) {}

  bool LoadPageGeometry(int32_t page) override {
    return page >= 0 && page < document_.PageCount();
  }
  void ShowSearchMatch(const TextRange& match) override {
    std::printf("%s %s\n", FormatPosition(match.start).c_str(),
                FormatPosition(match.end).c_str());
  }
  bool AskResumeSearchFromBeginning() override { return false; }
  bool AskResumeSearchFromEnd() override { return false; }
  void ReportSearchMatchCount(int32_t count) override { count_ = count; }
  void ReportSearchFailure() override {}

  std::optional<int32_t> Count() const { return count_; }

 private:
  PdfDocument& document_;
  std::optional<int32_t> count_;
};

}  // namespace

int RunSearch(EngineContext& ctx, const Arguments& arguments) {
  Arguments rest = arguments;
  const bool match_case = TakeFlag(rest, "--case");
  const bool whole_word = TakeFlag(rest, "--word");
  const bool backwards = TakeFlag(rest, "--backwards");
  const auto parsed = ParseDocumentArguments(rest);
  if (!parsed) return 2;
  if (parsed->positional.size() != 2) return UsageError(kSearchUsage);
  const std::string& path = parsed->positional[0];
  const std::optional<std::u16string> text = Utf16FromUtf8(parsed->positional[1]);
  if (!text) return UsageError("TEXT is not UTF-8");
  std::string step = "opening the file";
  DocumentOpener opener(path, parsed->password);
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    step = "counting the pages";
    const int32_t pages = document->PageCount();
    RecordedTextPageSource source(ctx, *document, FontResources{});
    PrintingSearchSession session(*document);
    const TextPosition start = backwards ? PageEndPosition(pages - 1) : PageStartPosition(0);
    step = "reading the search string";
    TextSearchJob job(ctx, session, *document, source, start, *text, match_case, whole_word,
                      backwards);
    step = "searching";
    // Find Next after every match, until the task has ended.
    job.Start();
    for (;;) {
      RunTasksUntil(ctx, [&] { return !job.IsTaskUnfinished(); });
      if (!job.IsTaskUnfinished()) break;
      job.Start();
    }
    if (job.EndError()) ThrowError(ctx, *job.EndError());
    if (!session.Count()) ThrowRuntimeError(ctx, kOutOfRange);
    std::printf("matches: %d\n", *session.Count());
  });
  std::fflush(stdout);
  if (error) return opener.Fail(*error, step + " of " + path);
  return 0;
}

}  // namespace scryva::tool
