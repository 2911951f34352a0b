// Operands that a careless producer leaves before an operator that takes none (or fewer)
// die with that operator. The recorder scans in chunks, each with a fresh operand stack, and
// ends a chunk after q, Q, painting, BT, ET, marked content and sh; a sink scanning the
// stream in one go keeps one stack throughout. sc and scn take every number on the stack,
// so any operand that outlived its operator made the two read different colours.

#include <gtest/gtest.h>

#include <string>

#include "content/display_list/display_list_text.h"
#include "content/operators/content_operator_sink.h"
#include "pdf/objects/operand_stack.h"
#include "pdf/objects/pdf_value.h"
#include "runtime/arena.h"
#include "runtime/chunked_sequence.h"
#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

// Writes each sc/scn with the numbers it finds on the stack, as the recorder reads them.
class ColourSink final : public ContentOperatorSink {
 public:
  explicit ColourSink(EngineContext& ctx) : ContentOperatorSink(ctx) {}
  std::string text;

  bool SetColor(bool stroke, bool pattern, OperandStack& stack) override {
    std::string name;
    if (pattern && !stack.IsEmpty() && stack.Top().type == kValueName) {
      name = "/" + std::string(stack.Top().payload.name->Text()) + " ";
      stack.Pop();
    }
    std::string values;
    while (!stack.IsEmpty() && (stack.Top().type == kValueInteger ||
                                stack.Top().type == kValueReal)) {
      values = FormatFixed(PopOperandFixed(stack)) + " " + values;
    }
    // The recorder writes scn/SCN only for a colour with a pattern name.
    text += values + name + (stroke ? "SC" : "sc") + (name.empty() ? "" : stroke ? "N" : "n") +
            "\n";
    return true;
  }
};

// The colour lines of the recorded list, in the recorder's own notation.
std::string RecordedColours(const std::string& list_text) {
  std::string out;
  size_t start = 0;
  while (start < list_text.size()) {
    const size_t end = list_text.find('\n', start);
    const std::string line = list_text.substr(start, end - start);
    const std::string op = line.substr(line.find_last_of(' ') + 1);
    if (op == "sc" || op == "scn" || op == "SC" || op == "SCN" || line.rfind("error", 0) == 0) {
      out += line + "\n";
    }
    start = end + 1;
  }
  return out;
}

TEST(StrayOperandsTest, AnOperatorTakesTheOperandsLeftBeforeIt) {
  struct Case {
    const char* content;
    const char* colours;  // what both the recorded list and a one-stack scan give
  };
  static const Case kCases[] = {
      // Operators that end a recording chunk.
      {"7 q 1 sc Q", "1 sc\n"},
      {"q 7 Q 1 sc", "1 sc\n"},
      {"0 0 m 1 1 l 7 S 1 sc", "1 sc\n"},
      {"0 0 m 7 h 1 1 l f 1 sc", "1 sc\n"},
      {"7 W n 1 sc", "1 sc\n"},
      {"BT 7 ET 1 sc", "1 sc\n"},
      {"/T BMC 7 EMC 1 sc", "1 sc\n"},
      {"7 /Sh sh 0.5 /P0 scn", "0.49998 /P0 scn\n"},
      // Operators that do not end a chunk, where the stray numbers reached sc in both.
      {"7 BX EX 1 sc", "1 sc\n"},
      {"BX 7 8 foo EX 1 sc", "1 sc\n"},
      {"7 8 d0 1 sc", "1 sc\n"},
      {"1 0 obj 7 endobj 1 sc", "1 sc\n"},
      {"7 trailer 1 sc", "1 sc\n"},
      {"7 /X MP 1 sc", "1 sc\n"},
      {"7 /X <<>> DP 1 SC", "1 SC\n"},
      // A colour's own operands all stay.
      {"1 2 3 sc 4 5 6 7 SCN", "1 2 3 sc\n4 5 6 7 SC\n"},
  };
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  for (const Case& c : kCases) {
    std::string recorded;
    std::string scanned;
    RunInEngine(ctx, [&] {
      testing::PageSpec spec;
      spec.content = c.content;
      spec.resources = "<< /Shading << /Sh << /ShadingType 2 >> >> >>";
      testing::ContentTestDocument document(ctx, spec);
      const ContentScopeHandle scope = document.Scope();
      DisplayList list(ctx, scope);
      list.RecordAll();
      recorded = RecordedColours(testing::ListText(list));

      ColourSink sink(ctx);
      Arena& arena = ctx.CurrentTask().TransientArena();
      ArenaCheckpoint checkpoint(arena);
      ChunkedSequence<PdfValue> values(arena, 10);
      OperandStack stack(values, arena);
      sink.ResetStream(scope->OpenContents(), 0);
      while (!sink.AtEnd()) sink.Scan(stack);
      scanned = sink.text;
    });
    EXPECT_EQ(recorded, c.colours) << c.content;
    EXPECT_EQ(scanned, c.colours) << c.content;
  }
}

}  // namespace
}  // namespace scryva
