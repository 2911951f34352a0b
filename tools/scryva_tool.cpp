// scryva-tool: the developer tool. Every subcommand exits 0 on success; on failure it prints
// one line on standard error and exits 1:
//   error: cannot open FILE: REASON
// when the document did not open, REASON in the program's words (not found, permission
// denied, not a PDF, damaged, unsupported encryption, wrong password, needs a password (give
// it with --password), out of memory), and otherwise
//   error: WHAT: WORDS (DOMAIN CODE)
// saying what failed, the error in words and the engine's record of it, e.g. "error: reading
// the boxes of page 1 of FILE: malformed data (velantria_runtime 2)". "warning:" lines tell of
// what a command went past.

#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/services.h"
#include "runtime/engine_context.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace {

using scryva::tool::Arguments;

struct Command {
  const char* name;
  int (*run)(scryva::EngineContext& ctx, const Arguments& arguments);
  const char* usage;
};

// One line per command.
constexpr Command kCommands[] = {
    {"demo", scryva::tool::RunDemo, "demo                          exercise the engine runtime"},
    {"decode", scryva::tool::RunDecode,
     "decode FILTER[:KEY=VALUE,...]... <raw >decoded\n"
     "      pass standard input through decode filters, first named first: FlateDecode\n"
     "      (Predictor, Columns, BitsPerComponent, Colors), LZWDecode (EarlyChange and the\n"
     "      same predictor keys), ASCII85Decode, ASCIIHexDecode, RunLengthDecode,\n"
     "      DCTDecode (Scale: 1, 2, 4 or 8)"},
    {"info", scryva::tool::RunInfo,
     "info FILE [--password P]      page count, version, encryption"},
    {"object", scryva::tool::RunObject,
     "object FILE NUM [GEN] [--password P]\n"
     "      the object in PDF syntax (a stream: its dictionary)"},
    {"stream", scryva::tool::RunStream,
     "stream FILE NUM [GEN] [--password P]\n"
     "      the stream's decoded data on standard output\n"
     "stream FILE --each DIR [--password P]\n"
     "      for each \"NUM GEN\" line on standard input, the stream's data in DIR/NUM-GEN\n"
     "      (its error line in DIR/NUM-GEN.error)"},
    {"check", scryva::tool::RunCheck,
     "check FILE [--password P]     resolve every object, decode every stream"},
    {"hints", scryva::tool::RunHints,
     "hints FILE [--password P]\n"
     "      the hint tables of a linearized file: each page's object, offset and length"},
    {"pages", scryva::tool::RunPages,
     "pages FILE [--password P] [--round-trip]\n"
     "      one line per page: INDEX NUM GEN x0 y0 x1 y1 ROTATE (the visible box, the\n"
     "      rotation); --round-trip also finds each index again from its reference"},
    {"outline", scryva::tool::RunOutline,
     "outline FILE [--password P] [--round-trip] [--timing]\n"
     "      the bookmark tree as the outline task loads it: one line per entry, a tab per\n"
     "      level, the title, a tab, open or closed; --round-trip finds each entry again by\n"
     "      its position; --timing prints the item count and pass times on standard error"},
    {"content", scryva::tool::RunContent,
     "content FILE [PAGE] [--password P] [--count]\n"
     "      the page's (1-based, default 1) content as recorded: one operator per line,\n"
     "      repeats marked, then the error that ended the recording; --count prints only\n"
     "      the number of operators and the error"},
    {"glyph", scryva::tool::RunGlyph,
     "glyph FONTFILE GLYPH [--px N] -o OUT.png\n"
     "      one glyph (a number, or a name of the font) of a font file at N pixels per em\n"
     "      (default 48), as a grey PNG: black ink on white"},
    {"colour", scryva::tool::RunColour,
     "colour FROM TO [--intent N] <colours\n"
     "      convert colours, one per line (gray and RGB 0..255, CMYK 0..100, Lab L* a* b*);\n"
     "      a space is gray, rgb, cmyk, srgb, lab or an ICC profile file"},
    {"fonts", scryva::tool::RunFonts,
     "fonts FILE [--password P]\n"
     "      one line per font dictionary the pages use: NUM SUBTYPE BASEFONT PROGRAM USABLE\n"
     "      (PROGRAM: embedded, standard, substitute or none; USABLE: yes or no)"},
    {"render", scryva::tool::RunRender,
     "render FILE [PAGE] [--dpi N] [--password P] [--pixels bgr24|bgrx32|rgb565]\n"
     "      [--budget BYTES] [-o OUT]\n"
     "      the page (1-based, default 1) at N dpi (default 96) as an RGB PNG, to OUT or to\n"
     "      standard output; what could not be drawn is a warning line per kind"},
    {"text", scryva::tool::RunText,
     "text FILE [PAGE] [--password P] [--boxes]\n"
     "      the text of the page (1-based; every page without it) as the search sees it;\n"
     "      --boxes prints each character as U+XXXX X Y, its origin in default user space"},
    {"search", scryva::tool::RunSearch,
     "search FILE TEXT [--case] [--word] [--backwards] [--password P]\n"
     "      every match of TEXT in the document, as Find and Find Next show them (--case:\n"
     "      Match case, --word: Whole word): START END per match, each PAGE OP.RUN.GLYPH.CHAR\n"
     "      (END is the last character), then matches: N"},
    {"select", scryva::tool::RunSelect,
     "select FILE PAGE X0 Y0 X1 Y1 [--mode M] [--password P] [-o OUT] [--dpi N]\n"
     "      the text range that points (X0, Y0) to (X1, Y1) in user space select (mode 0\n"
     "      touching, 1 inside, 2 between the nearest characters); -o also writes the page\n"
     "      as render draws it, outlined\n"
     "select FILE PAGE --each [--password P]\n"
     "      one selection per \"X0 Y0 X1 Y1 MODE\" line on standard input, each after a\n"
     "      \"case\" line"},
    {"layout", scryva::tool::RunLayout,
     "layout FILE [--password P] [--window WxH] [--mode M] [--zoom page|width|height|PERCENT]\n"
     "      [--page N] [--rotate R]\n"
     "      lays the pages out as a view of that window (default 240x320, mode 0, fit page,\n"
     "      page 1, rotation 0): one line for the layout, one per laid-out page with its\n"
     "      rectangle in window pixels; lists (--mode 0,1 --window 240x320,1280x800) lay\n"
     "      out every combination in one run, each after a \"case\" line"},
    {"reflow", scryva::tool::RunReflow,
     "reflow FILE [PAGE] --blocks [--password P]\n"
     "      the reflow's analysis of the page (1-based, default 1): orientation, whether it\n"
     "      is one whole-page leaf, then each block's leaves (kind, first and last position,\n"
     "      rectangle, links) with their text\n"
     "  reflow FILE [PAGE] --width N [--dpi D] [--screen H] [--text] [render's options]\n"
     "      the page reflowed into a window N pixels wide (screens of H pixels): prints\n"
     "      'height: T leaves: L replays: R' and writes the PNG, or 'fallback: yes' and the\n"
     "      page as render draws it; --text prints the placed text instead"},
};

int Usage() {
  std::fprintf(stderr, "usage:\n");
  for (const Command& command : kCommands) std::fprintf(stderr, "  scryva-tool %s\n", command.usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view name = argv[1];
  for (const Command& command : kCommands) {
    if (name != command.name) continue;
    scryva::platform::SystemServices services;
    std::unique_ptr<scryva::EngineContext> ctx =
        scryva::EngineContext::Create(nullptr, services.Get());
    if (!ctx) return scryva::tool::Fail(scryva::RuntimeError(scryva::kOutOfMemory), "engine set-up");
    return command.run(*ctx, Arguments(argv + 2, argv + argc));
  }
  return Usage();
}
