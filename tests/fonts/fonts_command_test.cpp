// scryva-tool fonts over a generated document: every font dictionary the pages use, through
// the page resources, a form inside a form and an annotation's appearance, once each.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/cff_writer.h"
#include "scryva_build_paths.h"
#include "tests/support/external_tools.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva::testing {
namespace {

TEST(FontsCommandTest, ListsEachFontDictionaryOnce) {
  if (std::string(SCRYVA_TOOL_PATH).empty()) GTEST_SKIP() << "no scryva-tool";
  CffFixture fixture;
  fixture.glyphs = {{".notdef", 0, Cat({CsOp(14)})}, {"A", 0, Cat({CsOp(14)})}};
  const Bytes cff = WriteCff(fixture);
  TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources << /Font "
                      "<< /F1 10 0 R /F2 11 0 R /F3 10 0 R >> /XObject << /X 20 0 R >> >> "
                      "/Annots [<< /Subtype /Text /AP << /N 22 0 R >> >>] >>");
  writer.AddObject(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources << /Font "
                      "<< /F1 10 0 R /F4 13 0 R >> >> >>");
  writer.AddObject(10, "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Test /FontDescriptor "
                       "<< /Flags 32 /FontFile3 12 0 R >> /FirstChar 65 /LastChar 65 "
                       "/Widths [500] >>");
  writer.AddObject(11, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
  writer.AddStream(12, "<< /Subtype /Type1C >>", std::string(cff.begin(), cff.end()), true);
  writer.AddObject(13, "<< /Type /Font /Subtype /TrueType >>");  // no BaseFont
  writer.AddObject(14, "<< /Type /Font /Subtype /Type0 /BaseFont /CJK >>");
  writer.AddStream(20, "<< /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Y 21 0 R "
                       ">> >> >>", "");
  writer.AddStream(21, "<< /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Y 20 0 R "
                       ">> /Font << /F 14 0 R >> >> >>", "");
  writer.AddStream(22, "<< /Subtype /Form /BBox [0 0 1 1] /Resources << /Font << /A 11 0 R "
                       "/B 13 0 R >> >> >>", "");
  writer.SetTrailer("/Root 1 0 R");
  ScratchDirectory scratch;
  writer.WriteTo(scratch.File("fonts.pdf"));
  const CommandResult run =
      RunCommand(ShellQuote(SCRYVA_TOOL_PATH) + " fonts " + ShellQuote(scratch.File("fonts.pdf")));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output,
            "10 Type1 ABCDEF+Test embedded yes\n"
            "11 Type1 ZapfDingbats standard yes\n"
            "14 Type0 CJK error 2\n"
            "13 TrueType - substitute yes\n");
}

}  // namespace
}  // namespace scryva::testing
