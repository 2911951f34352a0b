#include "content/display_list/display_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/display_list/display_list_format.h"
#include "content/operators/content_operator_sink.h"
#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

class DisplayListFormatTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  std::string Record(const std::string& content, testing::PageSpec spec) {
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

  testing::TestEngine engine;
};

// Every opcode written by the recorder and read back; the same operators a second time
// are read back through their repeat codes, with the operands of the first.
TEST_F(DisplayListFormatTest, EveryOpcodeRoundTrips) {
  struct Row {
    const char* content;
    const char* line;
    bool looked_up;
  };
  static const Row kRows[] = {
      {"/G1 gs", "#0 gs", true},                                       // 11
      {"BT (a) Tj ET", "BT\n(a) Tj\nET", false},                       // 0, 23, 24
      {"q Q", "q\nQ", false},                                          // 1, 2
      {"/A BMC EMC", "BMC\nEMC", false},                               // 0, 3
      {"1 2 3 4 5 6 cm", "1 2 3 4 5 6 cm", true},                      // 4
      {"3 w", "3 w", true},                                      // 5
      {"1 J", "1 J", true},                                            // 6
      {"2 j", "2 j", true},                                            // 7
      {"7 M", "7 M", true},                                            // 8
      {"[1 2 3] 4 d", "[1 2 3] 4 d", true},                            // 9
      {"3 i", "3 i", true},                                            // 10
      {"1 2 m 3 4 l S", "1 2 m 3 4 l stroke fill none box [1 2 3 4]", false},  // 12
      {"/Fm1 Do", "/Fm1 matrix [1 0 0 1 0 0] bbox [0 0 1 1] Do", false},        // 14
      {"/Im1 Do", "/Im1 Do", true},                                    // 15
      {"/Sh1 sh", "/Sh1 sh", true},                                    // 16
      {"/Perceptual ri", "0 ri", true},                                // 17
      {"/DeviceRGB CS", "/DeviceRGB CS", true},                        // 18
      {"1 g", "1 g", true},                                      // 19
      {"1 0 1 RG", "1 0 1 RG", true},                                  // 20
      {"0 1 0 1 k", "0 1 0 1 k", true},                                // 21
      {"1 2 3 /P1 SCN", "1 2 3 /P1 SCN", true},                        // 22
      {"BT 1 Tc 2 Tw 100 Tz 4 TL /F1 5 Tf 6 Tr 7 Ts 8 9 Td 10 11 TD 1 0 0 1 2 3 Tm T* ET",
       "BT\n1 Tc\n2 Tw\n1 Tz\n4 TL\n/F1 5 Tf\n6 Tr\n7 Ts\n8 9 Td\n10 11 TD\n1 0 0 1 2 3 Tm\n"
       "T*\nET",
       true},                                                          // 25-35
  };
  testing::PageSpec spec;
  spec.resources =
      "<< /XObject << /Im1 5 0 R /Fm1 6 0 R >> /ExtGState << /G1 << /LW 2 >> >>"
      " /Shading << /Sh1 << /ShadingType 2 >> >> >>";
  spec.streams[5] = {"<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 >>", "x"};
  spec.streams[6] = {"<< /Subtype /Form /BBox [0 0 1 1] >>", "0 g"};
  std::string content;
  std::string first;
  for (const Row& row : kRows) {
    EXPECT_EQ(Record(row.content, spec), std::string(row.line) + "\n") << row.content;
    content += std::string(row.content) + "\n";
    first += std::string(row.line) + "\n";
  }
  // Recorded twice in one list: the second time every looked-up operator is a repeat.
  const std::string twice = Record(content + content, spec);
  ASSERT_EQ(twice.substr(0, first.size()), first);
  size_t at = first.size();
  int repeats = 0;
  for (const Row& row : kRows) {
    std::string rest = row.line;
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      const std::string line = rest.substr(0, end);
      rest = end == std::string::npos ? "" : rest.substr(end + 1);
      const size_t line_end = twice.find('\n', at);
      const std::string got = twice.substr(at, line_end - at);
      at = line_end + 1;
      const bool state_operator = line != "BT" && line != "ET" && line != "q" && line != "Q" &&
                                  line != "T*" && line != "BMC" && line != "EMC";
      if (row.looked_up && state_operator) {
        EXPECT_EQ(got.substr(0, line.size()), line);
        EXPECT_NE(got.find("  % repeat "), std::string::npos) << got;
        ++repeats;
      } else {
        EXPECT_EQ(got, line);
      }
    }
  }
  EXPECT_EQ(repeats, 26);
}

TEST_F(DisplayListFormatTest, NamesAreCutTo255Bytes) {
  const std::string name(300, 'N');
  testing::PageSpec spec;
  spec.resources = "<< /ColorSpace << /" + name + " /DeviceRGB >> >>";
  const std::string text = Record("/" + name + " cs", spec);
  EXPECT_EQ(text, "/" + std::string(255, 'N') + " cs\n");
}

TEST(PathWordTest, FlagsRoundTrip) {
  const uint32_t word = 1234 | EncodePathFlags(true, kFillEvenOdd, kClipNonzero) << 24;
  const PathWord decoded = DecodePathWord(word);
  EXPECT_EQ(decoded.count_or_position, 1234u);
  EXPECT_TRUE(decoded.stroke);
  EXPECT_EQ(decoded.fill_rule, kFillEvenOdd);
  EXPECT_EQ(decoded.clip_rule, kClipNonzero);
  EXPECT_FALSE(decoded.by_position || decoded.long_position || decoded.new_box);
  EXPECT_EQ(TruncateToPointPrecision(0x10100), 0x10000);
  EXPECT_EQ(TruncateToPointPrecision(-0x101), -0x200);
  EXPECT_EQ(TruncateToPointPrecision(static_cast<Fixed>(0x80000000u)),
            static_cast<Fixed>(0x80000200u));
}

// By-position records: the short and the long position, and one box for at most ten
// consecutive paths.
TEST_F(DisplayListFormatTest, ByPositionRecords) {
  RunInEngine(ctx(), [&] {
    testing::PageSpec spec;
    testing::ContentTestDocument document(ctx(), spec);
    DisplayList list(ctx(), document.Scope());
    list.AppendPathPaintByPosition(0xFFFFFE, true, kFillNone, kClipNone,
                                   FixedRect{0x10100, 0, 0x20000, 0x20000});
    list.AppendPathPaintByPosition(0xFFFFFF, false, kFillNonzero, kClipEvenOdd,
                                   FixedRect{0, -0x30000, 0x10000, 0x10000});
    list.AppendPathPaintByPosition(0x100000000ull, false, kFillNonzero, kClipNone,
                                   FixedRect{0, 0, 0x50000, 0x10000});
    // 0xFFFFFF itself takes the long form.
    ASSERT_EQ(list.Words().Count(), 1u + 4u + 3u + 3u);
    const std::vector<uint32_t> words(list.Words().begin(), list.Words().end());
    EXPECT_EQ(words[0], 0xFFFFFEu | (0x80u | 0x20u | 0x10u | 2u << 2 | 2u) << 24);
    // The first box (its lower corner truncated), widened in place by the paths after it.
    EXPECT_EQ(static_cast<Fixed>(words[1]), 0);
    EXPECT_EQ(static_cast<Fixed>(words[2]), -0x30000);
    EXPECT_EQ(static_cast<Fixed>(words[3]), 0x50000);
    EXPECT_EQ(static_cast<Fixed>(words[4]), 0x20000);
    EXPECT_EQ(words[5], (0x40u | 0x20u | 1u) << 24);
    EXPECT_EQ(words[6], 0u);
    EXPECT_EQ(words[7], 0xFFFFFFu);
    EXPECT_EQ(words[8], (0x40u | 0x20u | 2u) << 24);
    EXPECT_EQ(words[9], 1u);
    EXPECT_EQ(words[10], 0u);
    EXPECT_EQ(list.PathPaintCount(), 3u);
  });
}

TEST_F(DisplayListFormatTest, ElevenByPositionPathsShareTwoBoxes) {
  RunInEngine(ctx(), [&] {
    testing::PageSpec spec;
    testing::ContentTestDocument document(ctx(), spec);
    DisplayList list(ctx(), document.Scope());
    for (int i = 0; i < 11; ++i) {
      list.AppendPathPaintByPosition(static_cast<uint64_t>(i) * 100, false, kFillNonzero,
                                     kClipNone, FixedRect{i * kFixedOne, 0, (i + 1) * kFixedOne, kFixedOne});
    }
    // Words: 11 path words and two boxes.
    ASSERT_EQ(list.Words().Count(), 11u + 8u);
    const std::vector<uint32_t> words(list.Words().begin(), list.Words().end());
    EXPECT_NE(words[0] >> 24 & 0x80, 0u);
    EXPECT_EQ(static_cast<Fixed>(words[1]), 0);
    EXPECT_EQ(static_cast<Fixed>(words[3]), 10 * kFixedOne);
    for (size_t i = 5; i < 14; ++i) EXPECT_EQ(words[i] >> 24 & 0x80, 0u) << i;
    EXPECT_NE(words[14] >> 24 & 0x80, 0u);
    EXPECT_EQ(static_cast<Fixed>(words[15]), 10 * kFixedOne);
  });
}

}  // namespace
}  // namespace scryva
