// scryva-tool text FILE [PAGE] [--password P] [--boxes]: the text of one page (1-based) or of
// every page, as the search sees it: a line break before a run that starts a line, a space
// before a run after a word break, strings drawn twice at one place and strings off the crop
// box left out, ligatures split. Pages are separated by a form feed line. With --boxes each
// character is a line "U+XXXX X Y" instead: its code point and the origin of its glyph (in
// vertical writing the point the glyph is placed at, not the pen) in the page's default user
// space.
//
// A page whose content stops with an error keeps the text before it and gives one "warning:"
// line; only a file that cannot be read ends with the "error:" line and exit 1.

#include <cstdio>
#include <string>

#include "document/page_tree.h"
#include "document/text/recorded_text_page_source.h"
#include "document/text/text_capture_consumer.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

namespace {

constexpr char kUsage[] = "text FILE [PAGE] [--password P] [--boxes]";

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Control characters, unpaired surrogates and code points beyond Unicode would garble the
// lines: they are not printed.
bool Printable(uint32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  return !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
}

class TextPrinter final : public TextCaptureConsumer {
 public:
  TextPrinter(TextPageContext& page, const ContentScope* resources, int32_t page_index,
              bool boxes, std::string& out)
      : TextCaptureConsumer(page, resources, page_index, false, false),
        boxes_(boxes),
        out_(out) {}

  bool BeginShow(bool duplicate, bool /*has_unicode*/, bool on_page) override {
    return !duplicate && on_page;
  }
  void EndShow() override {}
  bool BeginRun(const uint8_t* /*begin*/, const uint8_t* /*end*/, const CodeMapping& /*map*/,
                bool /*last*/, bool starts_line, RunRelation relation) override {
    if (!boxes_ && !out_.empty()) {
      if (starts_line) {
        out_ += '\n';
      } else if (relation == kRelationWordBreak) {
        out_ += ' ';
      }
    }
    return true;
  }
  void EndRun(bool /*stopped_early*/) override {}
  bool BeginGlyph(bool /*last*/, bool /*first*/) override { return true; }
  void EndGlyph() override {}
  void AddCharacter(uint32_t c, bool /*last*/, bool /*first*/) override {
    if (!Printable(c)) return;
    if (!boxes_) {
      AppendUtf8(out_, c);
      return;
    }
    const TextPosition at = CurrentPosition();
    const GlyphRun& run = *CurrentGlyphRun();
    const size_t glyph = run.Starts()[at.RunIndex()] + at.GlyphIndex();
    // Where the glyph's own origin lies: in vertical writing the pen stands above the glyph.
    const GlyphRecord& record = run.At(glyph);
    const FixedPoint pen = run.CharacterTextPoint(glyph, at.CharIndex(), at.char_count, true);
    const FixedPoint origin = TransformPoint(
        run.RunMatrix(), {pen.x + record.placement.x - record.origin.x,
                          pen.y + record.placement.y - record.origin.y});
    char line[64];
    std::snprintf(line, sizeof line, "U+%04X %.2f %.2f\n", c, origin.x / 65536.0,
                  origin.y / 65536.0);
    out_ += line;
  }
  // A wide gap inside a line still separates words.
  RunRelation ResolveAmbiguousRelation() override { return kRelationWordBreak; }
  bool GetRelationParameter() override { return false; }

 private:
  bool boxes_;
  std::string& out_;
};

}  // namespace

int RunText(EngineContext& ctx, const Arguments& arguments) {
  const auto parsed = ParsePageArguments(arguments, "--boxes", kUsage);
  if (!parsed) return 2;
  const std::string& path = parsed->file;
  const bool boxes = parsed->switch_given;
  const int32_t only_page = parsed->page;
  std::string step = "opening the file";
  std::string refusal;
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = OpenDocument(ctx, path, parsed->password, refusal);
    step = "counting the pages";
    const int32_t count = only_page > 0 ? only_page : document->PageCount();
    const int32_t first = only_page > 0 ? only_page : 1;
    FontResources resources;
    resources.cid_font_folder = CidFontFolderBesideTool();
    RecordedTextPageSource source(ctx, *document, std::move(resources));
    Arena& arena = ctx.CurrentTask().TransientArena();
    TextPageContext page_context(ctx, *document, arena, source);
    for (int32_t number = first; number <= count; ++number) {
      step = "finding page " + std::to_string(number);
      if (only_page > 0) GetPageByIndex(*document, number - 1);
      std::string text;
      const auto page_error = TryRun(ctx, [&] {
        ArenaCheckpoint checkpoint(arena);
        DisplayList& content = source.LookupPageCache(number - 1);
        TextPrinter printer(page_context, &content.Scope(), number - 1, boxes, text);
        RunContentForTextExtract(printer, content);
      });
      if (number > first) std::fputs("\f\n", stdout);
      std::fputs(text.c_str(), stdout);
      if (!boxes && !text.empty()) std::fputc('\n', stdout);
      if (page_error) {
        std::fflush(stdout);
        std::fprintf(stderr, "warning: page %d: %s %d: the text stops there\n", number,
                     page_error->domain, page_error->code);
      }
    }
  });
  std::fflush(stdout);
  if (error) return Fail(*error, WithRefusal(step + " of " + path, refusal));
  return 0;
}

}  // namespace scryva::tool
