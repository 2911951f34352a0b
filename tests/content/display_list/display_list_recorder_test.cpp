#include "content/display_list/display_list_recorder.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

struct Case {
  const char* content;
  const char* expected;  // the recorded lines; "error N" for a stored error
};

// Resources that the XObject, ExtGState and marked-content cases name.
testing::PageSpec ResourcePage(const std::string& page_entries = "") {
  testing::PageSpec spec;
  spec.resources =
      "<< /XObject << /Im1 5 0 R /Fm1 6 0 R /Fm2 7 0 R /Ps 8 0 R /NoType 9 0 R >>"
      " /ExtGState << /G1 << /LW 2 /CA 0.5 >> /G2 << /LC 1 >> /Bad << /LC 3 >> >>"
      " /Properties << /MC0 << /MCID 3 >> /MC1 << /MCID 2.5 >> >> >>";
  spec.page_entries = page_entries;
  spec.streams[5] = {"<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 >>", "x"};
  spec.streams[6] = {"<< /Subtype /Form /BBox [0 0 10 20] /Matrix [2 0 0 2 5 5] >>", "0 g"};
  spec.streams[7] = {"<< /Subtype /Form /BBox [10 10 0 0] >>", "0 g"};
  spec.streams[8] = {"<< /Subtype /PS >>", "x"};
  spec.streams[9] = {"<< /Type /XObject >>", "x"};
  return spec;
}

class DisplayListRecorderTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  // The recorded text of a page with `content` (and the given resources).
  std::string Record(const std::string& content, testing::PageSpec spec = {}) {
    spec.content = content;
    std::string text;
    RunInEngine(ctx(), [&] {
      testing::ContentTestDocument document(ctx(), spec);
      DisplayList list(ctx(), document.Scope());
      list.RecordAll();
      text = testing::ListText(list);
    });
    return text;
  }

  void ExpectTable(const Case* cases, size_t count, const testing::PageSpec& spec = {}) {
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ(Record(cases[i].content, spec), cases[i].expected) << cases[i].content;
    }
  }

  testing::TestEngine engine;
};

// Tokens and operand checks of the content lexer.
TEST_F(DisplayListRecorderTest, TokensAndOperandChecks) {
  static const Case kCases[] = {
      // q directly followed by Q is one unknown token; a delimiter ends a keyword.
      {"q qQ", "q\nerror 2\n"},
      {"0 0 m 10 0 l f*/A BMC", "0 0 m 10 0 l fill evenodd box [0 0 10 0.00006]\nBMC\n"},
      // Unknown tokens are skipped inside BX ... EX; g takes the number on top.
      {"BX /A 1 foo EX 0 g", "0 g\n"},
      {"EX BX foo", "error 2\n"},
      {"EX BX BX foo EX EX q", "q\n"},
      // Line styles are integers 0 to 2; widths and flatness are not negative.
      {"2 J 0 j", "2 J\n0 j\n"},
      {"3 J", "error 2\n"},
      {"-1 j", "error 2\n"},
      {"1.5 J", "error 2\n"},
      {"0 w -0.5 w", "0 w\nerror 2\n"},
      {"-1 i", "error 2\n"},
      // 50 Tz passes 0x7FFF, 100 Tz exactly 1.0.
      {"BT 50 Tz 100 Tz ET", "BT\n0.49998 Tz\n1 Tz\nET\n"},
      // An integer operand beyond 32767 saturates.
      {"40000 w", "32767.99998 w\n"},
      // BMC takes its tag along; rg reads its three numbers.
      {"/Tag BMC 1 0 0 rg", "BMC\n1 0 0 rg\n"},
      // ID outside an inline image; R and trailer are ignored with the byte after them.
      {"q ID", "q\nerror 2\n"},
      {"1 0 R q trailer Q", "q\nQ\n"},
      {"1 0 obj q endobj d0 d1 Q", "q\nQ\n"},
      {"1.5 0 obj q", "error 2\n"},
      // Operands left at the end of the data are dropped.
      {"q 1 2", "q\n"},
      {"q %comment Q\nQ", "q\nQ\n"},
      // After ID one white-space byte must follow, unless the filter is an ASCII one; inline
      // images are not recorded yet.
      {"q BI /W 1 /H 1 ID(", "q\nerror 2\n"},
      {"q BI /W 1 /H 1 /BPC 8 /CS /G ID x EI Q", "q\nBI\nQ\n"},
      // The ASCII filters need no white space after ID.
      {"q BI /W 1 /H 1 /BPC 8 /CS /G /F /AHx ID<41> EI Q", "q\nBI\nQ\n"},
      {"q BI /W 1 /H 1 /BPC 8 /CS /G /F [/A85 /Fl] ID GarOL!!%QMJH~> EI Q", "q\nBI\nQ\n"},
      {"q BI /W 1 /H 1 /BPC 8 /CS /G /F /A85 ID 5l~> EI Q", "q\nBI\nQ\n"},
      {"q BI /W 1 /H 1 /BPC 8 /CS /G /F [/AHx /Fl] ID 789c6b000000810081> EI Q", "q\nBI\nQ\n"},
      {"q BI /W 1 /H 1 /F [/Fl /A85] ID<", "q\nerror 2\n"},
      // A wrong operand type, or too few operands.
      {"/A w", "error 2\n"},
      {"1 Tf", "error 2\n"},
      {"(x) gs", "error 2\n"},
  };
  ExpectTable(kCases, std::size(kCases));
}

// Repeat codes, state masks, dash arrays and XObjects.
TEST_F(DisplayListRecorderTest, RecordingRules) {
  static const Case kCases[] = {
      {"1 0 0 RG 1 0 0 RG", "1 0 0 RG\n1 0 0 RG  % repeat 0\n"},
      // A repeated matrix keeps its own translation.
      {"1 0 0 1 5 6 cm 1 0 0 1 7 8 cm", "1 0 0 1 5 6 cm\n1 0 0 1 7 8 cm  % repeat 0\n"},
      {"BT 2 0 0 2 5 6 Tm 1 0 0 1 5 6 Tm 2 0 0 2 0 0 Tm ET",
       "BT\n2 0 0 2 5 6 Tm\n1 0 0 1 5 6 Tm\n2 0 0 2 0 0 Tm  % repeat 0\nET\n"},
      // Every state operator of the same kind and operands is a repeat.
      {"/CS0 cs /CS0 cs /CS0 CS 1 w 1 w 2 w /F1 9 Tf /F1 9 Tf /F1 10 Tf /Sh sh /Sh sh",
       "/CS0 cs\n/CS0 cs  % repeat 0\n/CS0 CS\n1 w\n1 w  % repeat 2\n2 w\n/F1 9 Tf\n"
       "/F1 9 Tf  % repeat 4\n/F1 10 Tf\n/Sh sh\n/Sh sh  % repeat 6\n"},
      {"0.5 /P1 scn 0.5 /P1 scn /P1 scn 1 2 sc 1 2 3 sc",
       "0.49998 /P1 scn\n0.49998 /P1 scn  % repeat 0\n/P1 scn\n1 2 sc\n1 2 3 sc\n"},
      // State masks.
      {"BT 10 20 m", "BT\nerror 2\n"},
      {"1 0 0 1 0 0 Tm", "error 2\n"},
      {"0 0 m W Q", "error 2\n"},
      {"0 0 m q 1 0 0 1 0 0 cm 5 5 l S",
       "q\n1 0 0 1 0 0 cm\n0 0 m 5 5 l stroke fill none box [0 0 5 5]\n"},
      {"BT 0 0 m", "BT\nerror 2\n"},
      {"1 1 2 2 3 3 c", "error 2\n"},
      {"BT ET ET", "BT\nET\nerror 2\n"},
      {"BT BT", "BT\nerror 2\n"},
      {"1 2 Td", "error 2\n"},
      {"(x) Tj", "error 2\n"},
      {"0 0 m BT", "BT\n"},
      // W without a path, then n: an empty path with the clip.
      {"W n", "(no points) fill none clip W box [0 0 0 0]\n"},
      {"0 0 m 4 4 l W* f", "0 0 m 4 4 l fill nonzero clip W* box [0 0 4 4]\n"},
      // A path that is never painted is dropped by the next one.
      {"0 0 m 9 9 l BT ET 1 1 m 2 2 l S",
       "BT\nET\n1 1 m 2 2 l stroke fill none box [1 1 2 2]\n"},
      // Text render modes 0 to 7.
      {"BT 7 Tr ET", "BT\n7 Tr\nET\n"},
      {"BT 8 Tr", "BT\nerror 2\n"},
      {"-1 Tr", "error 2\n"},
      // Dash arrays: no negative element, not all zero unless empty.
      {"[0 0] 0 d", "error 2\n"},
      {"[] 0 d", "[] 0 d\n"},
      {"[3 -1] 0 d", "error 2\n"},
      {"[3 0] 1 d [3 0] 1 d", "[3 0] 1 d\n[3 0] 1 d  % repeat 0\n"},
      {"[/A] 0 d", "error 2\n"},
      // Paths of every kind.
      {"0 0 10 10 re s", "0 0 m 10 0 l 10 10 l 0 10 l h h stroke fill none box [0 0 10 10]\n"},
      {"0 0 m 1 1 2 2 3 3 c 4 4 5 5 v 6 6 7 7 y h b*",
       "0 0 m 1 1 c 2 2 c 3 3 c 3 3 c 4 4 c 5 5 c 6 6 c 7 7 c 7 7 c h h stroke fill evenodd "
       "box [0 0 7 7]\n"},
      {"0 0 m 1 0 l B 0 0 m 1 0 l B* 0 0 m 1 0 l b 0 0 m 1 0 l F",
       "0 0 m 1 0 l stroke fill nonzero box [0 0 1 0.00006]\n"
       "0 0 m 1 0 l stroke fill evenodd box [0 0 1 0.00006]\n"
       "0 0 m 1 0 l h stroke fill nonzero box [0 0 1 0.00006]\n"
       "0 0 m 1 0 l fill nonzero box [0 0 1 0.00006]\n"},
      // The box keeps the path's points, control points included; its lower corner is
      // truncated to 1/128.
      // The least coordinate is stored as -0x7FFFFE00, in the points and the box alike.
      {"-32768 -40000 m 1 1 l S",
       "-32767.99218 -32767.99218 m 1 1 l stroke fill none box [-32767.99218 -32767.99218 1 1]\n"},
      {"0.3 0.3 m 2 -1 3 5 4 4 c S",
       "0.29687 0.29687 m 2 -1 c 3 5 c 4 4 c stroke fill none box [0.29687 -1 4 5]\n"},
  };
  ExpectTable(kCases, std::size(kCases));
}

TEST_F(DisplayListRecorderTest, XObjectsAndExtGStates) {
  static const Case kCases[] = {
      {"/Im1 Do /Im1 Do", "/Im1 Do\n/Im1 Do  % repeat 0\n"},
      {"/Fm1 Do /Fm1 Do",
       "/Fm1 matrix [2 0 0 2 5 5] bbox [0 0 10 20] Do\n"
       "/Fm1 matrix [2 0 0 2 5 5] bbox [0 0 10 20] Do\n"},
      // No Matrix: the identity; the BBox as stored.
      {"/Fm2 Do", "/Fm2 matrix [1 0 0 1 0 0] bbox [10 10 0 0] Do\n"},
      // A PostScript XObject is skipped and the chunk goes on.
      {"/Ps Do q", "q\n"},
      {"/Missing Do", "error 2\n"},
      {"/NoType Do", "error 2\n"},
      {"BT /Im1 Do", "BT\nerror 2\n"},
      // One parsed object per name: a repeated gs is a repeat code.
      {"/G1 gs /G2 gs /G1 gs", "#0 gs\n#1 gs\n#0 gs  % repeat 0\n"},
      {"BT /G1 gs ET", "BT\n#0 gs\nET\n"},
      {"/Bad gs", "error 2\n"},
      {"/Nothing gs", "error 2\n"},
  };
  ExpectTable(kCases, std::size(kCases), ResourcePage());
}

TEST_F(DisplayListRecorderTest, MarkedContent) {
  static const Case kWithoutStructParents[] = {
      {"/Span BMC EMC", "BMC\nEMC\n"},
      {"/P <</MCID 3>> BDC EMC", "BMC\nEMC\n"},
      // Named properties with an MCID, without StructParents: the MCID is dropped too.
      {"/P /MC0 BDC EMC", "BMC\nEMC\n"},
      {"/P /Missing BDC", "BMC\n"},
      {"/P <</MCID 2.5>> BDC", "BMC\n"},
      {"/P 5 BDC", "error 2\n"},
      {"/P MP /P <<>> DP", "BMC\nEMC\nBMC\nEMC\n"},
      {"BT /P BMC 0 0 m", "BT\nBMC\nerror 2\n"},
  };
  ExpectTable(kWithoutStructParents, std::size(kWithoutStructParents), ResourcePage());
  static const Case kWithStructParents[] = {
      {"/P <</MCID 3>> BDC EMC", "BDC mcid 3 structparents 7\nEMC\n"},
      {"/P /MC0 BDC", "BDC mcid 3 structparents 7\n"},
      {"/P /MC1 BDC", "BMC\n"},
      {"/P <</MCID 2.5>> BDC", "BMC\n"},
  };
  ExpectTable(kWithStructParents, std::size(kWithStructParents),
              ResourcePage("/StructParents 7"));
  static const Case kWithBadStructParents[] = {
      {"/P <</MCID 3>> BDC", "error 2\n"},
      {"/P /MC0 BDC", "error 2\n"},
      {"/P <</MCID 2.5>> BDC", "BMC\n"},
  };
  ExpectTable(kWithBadStructParents, std::size(kWithBadStructParents),
              ResourcePage("/StructParents /X"));
}

// The tenth operator is unknown: the nine before it stay recorded, then the stored error.
TEST_F(DisplayListRecorderTest, AnErrorKeepsWhatWasCommitted) {
  EXPECT_EQ(Record("q 1 w 2 w 1 J 0 g 1 g q Q Q 3 w foo 4 w"),
            "q\n1 w\n2 w\n1 J\n0 g\n1 g\nq\nQ\nQ\n3 w\nerror 2\n");
}

// After 220 distinct looked-up operators the least recently used entry is reused; a
// repeat makes its entry the most recent.
TEST_F(DisplayListRecorderTest, RecentOperatorsAreEvictedLeastRecentlyUsedFirst) {
  std::string content;
  std::string expected;
  for (int i = 0; i < 220; ++i) {
    content += std::to_string(i) + " w ";
    expected += std::to_string(i) + " w\n";
  }
  // Entry 0 becomes the newest; 220 w then takes entry 1, the oldest.
  content += "0 w 220 w 1 w 0 w 220 w";
  expected += "0 w  % repeat 0\n220 w\n1 w\n0 w  % repeat 0\n220 w  % repeat 1\n";
  EXPECT_EQ(Record(content), expected);
}

// More than 255 colour components cannot be counted in the record's count byte.
TEST_F(DisplayListRecorderTest, ColourComponentsAreLimitedTo255) {
  std::string components;
  for (int i = 0; i < 255; ++i) components += "0 ";
  EXPECT_EQ(Record(components + "sc").substr(0, 8), "0 0 0 0 ");
  EXPECT_EQ(Record("q " + components + "0 sc"), "q\nerror 2\n");
}

TEST_F(DisplayListRecorderTest, TextObjects) {
  EXPECT_EQ(Record("BT /F1 12 Tf 1 2 Td (Hi) Tj [(a) -120 (b) 2.5] TJ (x) ' 1 2 (y) \" "
                   "<00FF> Tj T* 3 4 TD ET"),
            "BT\n/F1 12 Tf\n1 2 Td\n(Hi) Tj\n[(a) -120 (b) 2.49998] TJ\n(x) '\n1 2 (y) \"\n"
            "<00FF> Tj\nT*\n3 4 TD\nET\n");
  EXPECT_EQ(Record("BT [(a) /B] TJ"), "BT\nerror 2\n");
}

}  // namespace
}  // namespace scryva
