// scryva-tool glyph: a glyph of a font file as a grey PNG, one error line for every failure.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/cff_writer.h"
#include "scryva_build_paths.h"
#include "tests/support/external_tools.h"
#include "tests/support/png_image.h"
#include "tests/support/sfnt_writer.h"

#ifndef SCRYVA_TOOL_PATH
#define SCRYVA_TOOL_PATH ""
#endif

namespace scryva::testing {
namespace {

class GlyphCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_TOOL_PATH).empty()) GTEST_SKIP() << "no scryva-tool";
    CffFixture fixture;
    // "box": a 590 x 690 unit rectangle at (105, 5), clear of pixel boundaries at 20 px.
    fixture.glyphs = {{".notdef", 0, Cat({CsOp(14)})},
                   {"box", 0,
                    Cat({CsInt(105), CsInt(5), CsOp(21), CsInt(590), CsOp(6), CsInt(690), CsOp(7),
                         CsInt(-590), CsOp(6), CsOp(14)})}};
    Write("font.cff", WriteCff(fixture));
    fixture.font_names = {"A", "B"};
    Write("broken.cff", WriteCff(fixture));
    // The same box as a TrueType glyph, named by "post"; and a TrueType file without "maxp".
    TrueTypeSpec truetype;
    const SfntBytes box = SimpleGlyph({{{105, 5}, {105, 695}, {695, 695}, {695, 5}}});
    truetype.glyphs = {box, box};
    auto tables = TrueTypeTables(truetype);
    tables["post"] = PostTable2({0, 258}, {"box"});
    Write("font.ttf", WriteSfnt(tables));
    tables.erase("maxp");
    Write("broken.ttf", WriteSfnt(tables));
    Write("text.txt", Bytes{'n', 'o', ' ', 'f', 'o', 'n', 't', ' ', 'h', 'e', 'r', 'e', '.', '.', '\n'});
  }
  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(scratch_.File(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  CommandResult Run(const std::string& arguments) {
    return RunCommand(ShellQuote(SCRYVA_TOOL_PATH) + " glyph " + arguments + " 2>" +
                      ShellQuote(scratch_.File("err")));
  }
  std::string Errors() { return ReadFileBytes(scratch_.File("err")); }
  ScratchDirectory scratch_;
};

TEST_F(GlyphCommandTest, WritesTheGlyphByNumberOrName) {
  for (const std::string font : {"font.cff", "font.ttf"})
  for (const std::string glyph : {"1", "box"}) {
    SCOPED_TRACE(font);
    const std::string png = scratch_.File("glyph-" + glyph + ".png");
    const CommandResult run = Run(ShellQuote(scratch_.File(font)) + " " + glyph + " --px 20 -o " + ShellQuote(png));
    ASSERT_EQ(run.exit_code, 0) << Errors();
    // 20 px per em: the box spans 12 x 14 pixels, with a two-pixel margin around it.
    EXPECT_EQ(run.output, "glyph 1: box 2 -14 14 0\n");
    const auto image = ReadGrayPng(png);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 18);
    EXPECT_EQ(image->pixels[0], 255);                      // margin: white
    EXPECT_EQ(image->pixels[static_cast<size_t>(8 * 16 + 8)], 0);  // inside: black
  }
}

TEST_F(GlyphCommandTest, FailuresPrintOneErrorLine) {
  struct Case {
    std::string file;
    std::string glyph;
    int exit_code;
    std::string error_end;  // after "error: glyph GLYPH of FILE: "
  };
  const std::string out = " -o " + ShellQuote(scratch_.File("out.png"));
  const Case cases[] = {
      {"broken.cff", "1" + out, 1, "malformed data (velantria_runtime 2)"},
      {"broken.ttf", "1" + out, 1, "malformed data (velantria_runtime 2)"},
      {"text.txt", "1" + out, 1, "unsupported (velantria_runtime 5)"},
      {"missing.cff", "1" + out, 1, "out of range (velantria_runtime 1)"},
      {"font.cff", "nosuchglyph" + out, 1, "out of range (velantria_runtime 1)"},
      {"font.cff", "1", 2, ""},
      {"font.cff", "1 --px 0" + out, 2, ""},
  };
  for (const Case& c : cases) {
    const std::string file = scratch_.File(c.file);
    SCOPED_TRACE(c.file + " " + c.glyph);
    const CommandResult run = Run(ShellQuote(file) + " " + c.glyph);
    EXPECT_EQ(run.exit_code, c.exit_code);
    const std::string errors = Errors();
    if (!c.error_end.empty()) {
      const std::string glyph = c.glyph.substr(0, c.glyph.find(' '));
      EXPECT_EQ(errors, "error: glyph " + glyph + " of " + file + ": " + c.error_end + "\n");
    }
  }
}

}  // namespace
}  // namespace scryva::testing
