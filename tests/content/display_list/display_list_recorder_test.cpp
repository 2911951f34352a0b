#include "content/display_list/display_list_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/objects/resource_lookup.h"
#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

struct Case {
  const char* content;
  // The recorded lines; "error N" for a stored error, "skipped K" for the kinds of the
  // malformed operators dropped.
  const char* expected;
};

// Resources that the XObject, ExtGState and marked-content cases name.
testing::PageSpec ResourcePage(const std::string& page_entries = "") {
  testing::PageSpec spec;
  spec.resources =
      "<< /XObject << /Im1 5 0 R /Fm1 6 0 R /Fm2 7 0 R /Ps 8 0 R /NoType 9 0 R"
      " /NoData 10 0 R >>"
      " /ExtGState << /G1 << /LW 2 /CA 0.5 >> /G2 << /LC 1 >> /Bad << /LC 3 >>"
      " /G3 << /CA 0.5 /LW 2 >> >>"
      " /Properties << /MC0 << /MCID 3 >> /MC1 << /MCID 2.5 >> >>"
      " /ColorSpace << /CS0 /DeviceRGB >> /Shading << /Sh << /ShadingType 2 >> >> >>";
  spec.page_entries = page_entries;
  spec.streams[5] = {"<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 >>", "x"};
  spec.streams[6] = {"<< /Subtype /Form /BBox [0 0 10 20] /Matrix [2 0 0 2 5 5] >>", "0 g"};
  spec.streams[7] = {"<< /Subtype /Form /BBox [10 10 0 0] >>", "0 g"};
  spec.streams[8] = {"<< /Subtype /PS >>", "x"};
  spec.streams[9] = {"<< /Type /XObject >>", "x"};
  spec.objects[10] = "<< /Subtype /Form /BBox [0 0 1 1] >>";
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
      if (list.MalformedOperators() != 0) {
        text += "skipped " + std::to_string(list.MalformedOperators()) + "\n";
      }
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
      {"q qQ", "q\nskipped 8\n"},
      {"0 0 m 10 0 l f*/A BMC", "0 0 m 10 0 l fill evenodd box [0 0 10 0.00006]\nBMC\n"},
      // Unknown tokens are skipped inside BX ... EX; g takes the number on top.
      {"BX /A 1 foo EX 0 g", "0 g\n"},
      {"EX BX foo", "skipped 8\n"},
      {"EX BX BX foo EX EX q", "q\n"},
      // Line styles are integers 0 to 2; widths and flatness are not negative: otherwise
      // the operator is dropped and the value stays.
      {"2 J 0 j", "2 J\n0 j\n"},
      {"3 J 1 J", "1 J\nskipped 1\n"},
      {"-1 j", "skipped 1\n"},
      {"1.5 J", "skipped 1\n"},
      {"0 w -0.5 w", "0 w\nskipped 1\n"},
      {"-1 i 101 i", "101 i\nskipped 1\n"},
      // 50 Tz passes 0x7FFF, 100 Tz exactly 1.0.
      {"BT 50 Tz 100 Tz ET", "BT\n0.49998 Tz\n1 Tz\nET\n"},
      // An operand beyond 32767, integer or real, saturates; the operator is kept and the
      // list notes the clamping (kind 16).
      {"40000 w", "32767.99998 w\nskipped 16\n"},
      {"99999.5 w 2 w", "32767.99998 w\n2 w\nskipped 16\n"},
      {"32767 w -32767 -1.5 m", "32767 w\n"},
      // Rectangle corners past the range stop at its edge instead of turning back.
      {"20000 -20000 20000 -20000 re f",
       "20000 -20000 m 32767.99218 -20000 l 32767.99218 -32767.99218 l 20000 -32767.99218 l h "
       "fill nonzero box [20000 -32767.99218 32767.99998 -19999.99993]\nskipped 16\n"},
      // BMC takes its tag along; rg reads its three numbers.
      {"/Tag BMC 1 0 0 rg", "BMC\n1 0 0 rg\n"},
      // ID outside an inline image: image data whose start is unknown ends the content; R
      // and trailer are ignored with the byte after them.
      {"q ID", "q\nerror 2\n"},
      {"1 0 R q trailer Q", "q\nQ\n"},
      {"1 0 obj q endobj d0 d1 Q", "q\nQ\n"},
      {"1.5 0 obj q", "q\nskipped 1\n"},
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
      // Filtered data that fails to decode: the image is skipped up to its EI; without an
      // EI the content ends there.
      {"q BI /W 2 /H 2 /BPC 8 /CS /G /F /DCT ID not a JPEG EI Q", "q\nBI\nQ\n"},
      {"q BI /W 2 /H 2 /BPC 8 /CS /G /F /DCT ID not a JPEG", "q\nerror 2\n"},
      // A wrong operand type, or too few operands: dropped with the operands, and the next
      // operator reads only its own.
      {"/A w", "skipped 1\n"},
      {"1 Tf", "skipped 1\n"},
      {"(x) gs", "skipped 1\n"},
      // Too few device components: those given first, the rest 0; none: dropped.
      {"0.5 rg /A g 1 g", "0.49998 0 0 rg\n1 g\nskipped 1\n"},
      {"1 2 /A w 5 w", "5 w\nskipped 1\n"},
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
      {"/DeviceRGB cs /DeviceRGB cs /DeviceRGB CS 1 w 1 w 2 w /F1 9 Tf /F1 9 Tf /F1 10 Tf "
       "/Sh sh /Sh sh",
       "/DeviceRGB cs\n/DeviceRGB cs  % repeat 0\n/DeviceRGB CS\n1 w\n1 w  % repeat 2\n2 w\n"
       "/F1 9 Tf\n"
       "/F1 9 Tf  % repeat 4\n/F1 10 Tf\n/Sh sh\n/Sh sh  % repeat 6\n"},
      {"0.5 /P1 scn 0.5 /P1 scn /P1 scn 1 2 sc 1 2 3 sc",
       "0.49998 /P1 scn\n0.49998 /P1 scn  % repeat 0\n/P1 scn\n1 2 sc\n1 2 3 sc\n"},
      // State masks: an operator out of place is dropped.
      {"BT 10 20 m", "BT\nskipped 2\n"},
      {"0 0 m W Q", "skipped 2\n"},
      {"0 0 m q 1 0 0 1 0 0 cm 5 5 l S",
       "q\n1 0 0 1 0 0 cm\n0 0 m 5 5 l stroke fill none box [0 0 5 5]\n"},
      {"BT 0 0 m", "BT\nskipped 2\n"},
      {"1 1 2 2 3 3 c", "skipped 2\n"},
      {"BT ET ET", "BT\nET\nskipped 2\n"},
      // A BT inside a text object starts a new one; text is positioned and shown outside
      // BT ... ET too.
      // Both repairs are noted as operators out of place.
      {"BT BT", "BT\nET\nBT\nskipped 2\n"},
      {"1 0 0 1 0 0 Tm", "1 0 0 1 0 0 Tm\nskipped 2\n"},
      {"1 2 Td (x) Tj T* (y) '", "1 2 Td\n(x) Tj\nT*\n(y) '\nskipped 2\n"},
      {"0 0 m (x) Tj", "skipped 2\n"},
      {"0 0 m BT", "BT\n"},
      // W without a path, then n: an empty path with the clip.
      {"W n", "(no points) fill none clip W box [0 0 0 0]\n"},
      {"0 0 m 4 4 l W* f", "0 0 m 4 4 l fill nonzero clip W* box [0 0 4 4]\n"},
      // A path that is never painted is dropped by the next one.
      {"0 0 m 9 9 l BT ET 1 1 m 2 2 l S",
       "BT\nET\n1 1 m 2 2 l stroke fill none box [1 1 2 2]\n"},
      // Text render modes 0 to 7.
      {"BT 7 Tr ET", "BT\n7 Tr\nET\n"},
      {"BT 8 Tr", "BT\nskipped 1\n"},
      {"-1 Tr", "skipped 1\n"},
      // Dash arrays: no negative element, not all zero unless empty.
      {"[0 0] 0 d", "skipped 1\n"},
      {"[] 0 d", "[] 0 d\n"},
      {"[3 -1] 0 d", "skipped 1\n"},
      {"[3 0] 1 d [3 0] 1 d", "[3 0] 1 d\n[3 0] 1 d  % repeat 0\n"},
      {"[/A] 0 d", "skipped 1\n"},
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
       "-32767.99218 -32767.99218 m 1 1 l stroke fill none box [-32767.99218 -32767.99218 1 1]\n"
       "skipped 16\n"},
      {"0.3 0.3 m 2 -1 3 5 4 4 c S",
       "0.29687 0.29687 m 2 -1 c 3 5 c 4 4 c stroke fill none box [0.29687 -1 4 5]\n"},
  };
  ExpectTable(kCases, std::size(kCases), ResourcePage());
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
      {"/Missing Do q", "q\nskipped 4\n"},
      {"/NoType Do", "skipped 4\n"},
      // A form that no stream data follows.
      {"/NoData Do q", "q\nskipped 4\n"},
      {"BT /Im1 Do", "BT\nskipped 2\n"},
      // One parsed object per name: a repeated gs is a repeat code.
      {"/G1 gs /G2 gs /G1 gs", "#0 gs\n#1 gs\n#0 gs  % repeat 0\n"},
      {"BT /G1 gs ET", "BT\n#0 gs\nET\n"},
      // Equal states under two names are one record.
      {"/G1 gs /G2 gs /G3 gs", "#0 gs\n#1 gs\n#0 gs  % repeat 0\n"},
      {"/Bad gs", "skipped 4\n"},
      {"/Nothing gs /G2 gs", "#0 gs\nskipped 4\n"},
      // A colour space is a family or a ColorSpace resource.
      {"/CS0 cs /Nothing CS /Pattern cs", "/CS0 cs\n/Pattern cs\nskipped 4\n"},
      {"/Nothing sh /Sh sh", "/Sh sh\nskipped 4\n"},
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
      // Properties that cannot be used still open a section, so that EMC stays paired.
      {"/P 5 BDC EMC", "BMC\nEMC\n"},
      {"BDC EMC", "BMC\nEMC\n"},
      {"/P MP /P <<>> DP", "BMC\nEMC\nBMC\nEMC\n"},
      {"BT /P BMC 0 0 m", "BT\nBMC\nskipped 2\n"},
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
      {"/P <</MCID 3>> BDC EMC", "BMC\nEMC\nskipped 4\n"},
      {"/P /MC0 BDC", "BMC\nskipped 4\n"},
      {"/P <</MCID 2.5>> BDC", "BMC\n"},
  };
  ExpectTable(kWithBadStructParents, std::size(kWithBadStructParents),
              ResourcePage("/StructParents /X"));
}

// The tenth operator is unknown: it is dropped and recording goes on; the kinds of every
// dropped operator are kept once.
TEST_F(DisplayListRecorderTest, AMalformedOperatorIsDroppedAndRecordingGoesOn) {
  EXPECT_EQ(Record("q 1 w 2 w 1 J 0 g 1 g q Q Q 3 w foo 4 w bar 1 2 rg BT ET 5 w"),
            "q\n1 w\n2 w\n1 J\n0 g\n1 g\nq\nQ\nQ\n3 w\n4 w\n1 2 0 rg\nBT\nET\n5 w\nskipped 9\n");
  // Inside a path the points stay: only the dropped operator's own records go.
  EXPECT_EQ(Record("0 0 m 5 l 1 0 0 1 0 0 Tm 10 0 l [/A] 0 d 10 10 l f"),
            "0 0 m 10 0 l 10 10 l fill nonzero box [0 0 10 10]\nskipped 3\n");
}

// What leaves the content unreadable still ends the recording, with what came before kept.
TEST_F(DisplayListRecorderTest, UndelimitedInlineImageDataEndsTheRecording) {
  EXPECT_EQ(Record("q 1 w BI /W 1 /H 1 ID(x EI 2 w"), "q\n1 w\nerror 2\n");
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
  EXPECT_EQ(Record("q " + components + "0 sc"), "q\nskipped 1\n");
}

TEST_F(DisplayListRecorderTest, TextObjects) {
  EXPECT_EQ(Record("BT /F1 12 Tf 1 2 Td (Hi) Tj [(a) -120 (b) 2.5] TJ (x) ' 1 2 (y) \" "
                   "<00FF> Tj T* 3 4 TD ET"),
            "BT\n/F1 12 Tf\n1 2 Td\n(Hi) Tj\n[(a) -120 (b) 2.49998] TJ\n(x) '\n1 2 (y) \"\n"
            "<00FF> Tj\nT*\n3 4 TD\nET\n");
  EXPECT_EQ(Record("BT [(a) /B] TJ"), "BT\nskipped 1\n");
}

// A TJ keeps its elements as they were written: whole numbers at the ends of the small range
// and past them, fractions, empty strings and strings too long for a one-byte length.
TEST_F(DisplayListRecorderTest, TextArraysKeepEveryElement) {
  const std::string long_string(300, 'w');
  static const Case kCases[] = {
      {"BT [(a) 127 (b) -128 (c) 128 (d) -129] TJ ET",
       "BT\n[(a) 127 (b) -128 (c) 128 (d) -129] TJ\nET\n"},
      {"BT [() 0.5 -0.25 () 32000 -32000] TJ ET",
       "BT\n[() 0.49998 -0.24998 () 32000 -32000] TJ\nET\n"},
      {"BT [] TJ [<00F0F1F2FF>] TJ ET", "BT\n[] TJ\n[<00F0F1F2FF>] TJ\nET\n"},
  };
  ExpectTable(kCases, std::size(kCases));
  EXPECT_EQ(Record("BT [(" + long_string + ") -1 (" + std::string(239, 'v') + ")] TJ ET"),
            "BT\n[(" + long_string + ") -1 (" + std::string(239, 'v') + ")] TJ\nET\n");
}

// One long text run costs the list a few bytes a glyph beyond the string's own byte: a page
// of 100,000 glyphs in one run must fit a handheld's memory with room to draw it.
TEST_F(DisplayListRecorderTest, ALongTextRunIsRecordedInAFewBytesAGlyph) {
  constexpr size_t kGlyphs = 20'000;
  std::string letters;
  for (size_t i = 0; i < kGlyphs; ++i) letters += static_cast<char>('a' + i % 26);
  std::string array;
  for (size_t i = 0; i < kGlyphs; ++i) {
    array += "(" + letters.substr(i, 1) + ") -" + std::to_string(i % 7) + " ";
  }
  std::string kerned;
  for (size_t i = 0; i < kGlyphs; ++i) {
    kerned += "(" + letters.substr(i, 1) + ") -" + std::to_string(i % 7) + ".5 ";
  }
  struct RunCase {
    std::string run;
    // The most the list may take for each glyph.
    size_t bytes_per_glyph;
  };
  const RunCase kRuns[] = {
      {"(" + letters + ") Tj", 2},
      {"[" + array + "] TJ", 5},
      {"[" + kerned + "] TJ", 8},
  };
  const auto recorded_bytes = [&](const std::string& content) {
    size_t bytes = 0;
    RunInEngine(ctx(), [&] {
      testing::PageSpec spec;
      spec.content = content;
      testing::ContentTestDocument document(ctx(), spec);
      DisplayList list(ctx(), document.Scope());
      list.RecordAll();
      EXPECT_FALSE(list.StoredError().has_value());
      bytes = list.StreamArena().TotalBytes();
    });
    return bytes;
  };
  const size_t empty = recorded_bytes("BT /F1 10 Tf 10 700 Td () Tj ET");
  for (const RunCase& c : kRuns) {
    SCOPED_TRACE(c.run.substr(0, 40));
    const size_t bytes = recorded_bytes("BT /F1 10 Tf 10 700 Td " + c.run + " ET");
    ASSERT_GE(bytes, empty);
    EXPECT_LE((bytes - empty) / kGlyphs, c.bytes_per_glyph);
  }
}

// A page that sets thousands of graphics states, each named once, keeps per gs only what the
// state sets and where its name was found: the list must fit beside the page on a handheld.
// Measured against the same page without the gs operators, in the accountant's bytes (the
// list's arena and whatever it holds on the heap).
TEST_F(DisplayListRecorderTest, AGraphicsStateNamedOnceCostsAFewBytesAGs) {
  constexpr size_t kStates = 3'000;
  struct StateCase {
    const char* label;
    // The dictionary of state i.
    std::string (*dictionary)(size_t i);
    // The most the list may take for each gs.
    size_t bytes_per_gs;
  };
  const StateCase kCases[] = {
      // A few distinct states under many names, as generated pages and merged files have.
      {"shared", [](size_t i) { return "<< /ca 0." + std::to_string(1 + i % 5) + " /LW 2 >>"; },
       8},
      // Every state its own, setting one or three parameters.
      {"distinct one", [](size_t i) { return "<< /CA " + std::to_string(i) + " >>"; }, 48},
      {"distinct three",
       [](size_t i) { return "<< /CA " + std::to_string(i) + " /ca 0.5 /LJ 1 >>"; }, 48},
  };
  const auto list_bytes = [&](const StateCase& c, bool with_gs) {
    size_t bytes = 0;
    RunInEngine(ctx(), [&] {
      testing::PageSpec spec;
      spec.resources = "<< /ExtGState <<";
      for (size_t i = 0; i < kStates; ++i) {
        spec.resources += " /G" + std::to_string(i) + " " + c.dictionary(i);
        if (with_gs) spec.content += "/G" + std::to_string(i) + " gs ";
        spec.content += "0 0 m f\n";
      }
      spec.resources += " >> >>";
      testing::ContentTestDocument document(ctx(), spec);
      // The index of the page's resources is the page's, whoever asks first.
      const ContentScopeHandle scope = document.Scope();
      LookupResourceDictionary(ctx(), *scope, "ExtGState", "G0");
      const size_t before = ctx().Accountant().BytesInUse();
      DisplayList list(ctx(), scope);
      list.RecordAll();
      EXPECT_FALSE(list.StoredError().has_value());
      EXPECT_EQ(list.MalformedOperators(), 0u);
      bytes = ctx().Accountant().BytesInUse() - before;
    });
    return bytes;
  };
  for (const StateCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const size_t without = list_bytes(c, false);
    const size_t with = list_bytes(c, true);
    ASSERT_GE(with, without);
    EXPECT_LE((with - without) / kStates, c.bytes_per_gs);
  }
}

// Past the points the list stores, paths are recorded by their position in the content. A
// path with the points of the last one so recorded is recorded at that one's position (the
// content there gives the same points), so a replay of a run of repeats reads the path once;
// any other path keeps its own position.
TEST_F(DisplayListRecorderTest, RepeatedPathsPastTheStoredPointsShareOnePosition) {
  std::string content = "0 0 m ";
  for (int i = 0; i < 40'000; ++i) content += "1 1 l ";
  content += "S ";
  const std::vector<std::string> paths = {"0 0 5 5 re W n ", "0 0 5 5 re W n ", "0 0 6 6 re W n ",
                                          "0 0 5 5 re f ",   "0 0 5 5 re W n ", "0 0 m 5 5 l S "};
  std::vector<size_t> starts;
  for (const std::string& path : paths) {
    starts.push_back(content.size());
    content += path;
  }
  const std::string text = Record(content);
  std::vector<size_t> positions;
  for (size_t at = text.find("path at "); at != std::string::npos; at = text.find("path at ", at + 1)) {
    positions.push_back(std::stoul(text.substr(at + 8)));
  }
  ASSERT_EQ(positions.size(), paths.size()) << text.substr(text.size() - 400);
  // A position is where its path's operators start to be read, a fixed distance from the text.
  const size_t shift = starts[0] - positions[0];
  const std::vector<size_t> expected = {starts[0], starts[0], starts[2], starts[3], starts[3], starts[5]};
  for (size_t& position : positions) position += shift;
  EXPECT_EQ(positions, expected);
}

// A clip-only path that follows itself byte for byte is recorded without being parsed, and
// must record what parsing records. Each run of repeats is checked against the same paths
// with every other one spaced differently, which are all parsed: with the points stored and,
// past them, recorded by position; the run's end meets what follows it.
TEST_F(DisplayListRecorderTest, ClipPathsRepeatedByteForByteRecordAsParsed) {
  struct RepeatCase {
    const char* before;
    const char* path;
    const char* tail;
  };
  static const RepeatCase kCases[] = {
      {"", "0 0 5 5 re W n", ""},
      {"", "1 2 30 40.5 re W* n", " 0 g 1 2 30 40.5 re f"},
      {"", "0 0 m 10 0 l 5 8 l h W n", " 0 0 m 10 0 l 5 8 l h W* n"},
      // The last token must end where the repeated one did.
      {"", "0 0 5 5 re W n", " 0 0 5 5 re W nx 0 g"},
      {"", "0 0 5 5 re W n", " 0 0 5 5 re W f"},
      {"", "0 0 5 5 re W n", " 0 0 5 5 re W"},
      // A matrix inside the path is recorded with it: such a path is not read alone.
      {"", "0 0 5 5 re 2 0 0 2 0 0 cm W n", ""},
      // Each path closes a BX section, so the same bytes read at another depth: the third
      // one's unknown token is dropped where the ones before were skipped.
      {"BX BX BX ", "EX 0 0 5 5 re foo W n", ""},
      // The first path takes its clip from a W before it; the same bytes after it clip
      // nothing.
      {"W foo ", "0 0 5 5 re n", ""},
  };
  std::string stored_points = "0 0 m ";
  for (int i = 0; i < 40'000; ++i) stored_points += "1 1 l ";
  stored_points += "S ";
  for (const RepeatCase& c : kCases) {
    for (const std::string& before : {std::string(c.before), c.before + stored_points}) {
      std::string repeated = before;
      std::string spaced = before;
      const std::string path = c.path;
      const std::string respaced = std::string(path).insert(path.find(' '), " ");
      for (int i = 0; i < 6; ++i) {
        repeated += path + "\n";
        spaced += (i % 2 == 0 ? path : respaced) + "\n";
      }
      const std::string expected = Record(spaced + c.tail);
      const std::string recorded = Record(repeated + c.tail);
      // The long path's line is left out of a report.
      const size_t shown = expected.size() > 600 ? expected.size() - 600 : 0;
      EXPECT_TRUE(recorded == expected) << path << c.tail << "\n"
                                        << recorded.substr(std::min(shown, recorded.size()))
                                        << "\nparsed:\n" << expected.substr(shown);
      EXPECT_GE(std::count(expected.begin(), expected.end(), '\n'), 6) << path << c.tail;
    }
  }
}

}  // namespace
}  // namespace scryva
