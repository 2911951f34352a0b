// Optional content that the document's default view turns off paints nothing, while the
// state it changes (a clip, the text position) still counts.

#include <gtest/gtest.h>

#include <string>

#include "content/replay/display_list_replay.h"
#include "tests/content/content_test_document.h"
#include "tests/content/replay/logging_consumer.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::LoggingConsumer;
using testing::RunInEngine;

// Logs the render mode each text show arrives with.
class ModeLoggingConsumer final : public LoggingConsumer {
 public:
  using LoggingConsumer::LoggingConsumer;
  void ShowText(const uint8_t* bytes, size_t length, TextBoundsRecord& /*bounds*/) override {
    Line("ShowText (" + std::string(reinterpret_cast<const char*>(bytes), length) + ") mode " +
         std::to_string(State().text.render_mode));
  }
};

// Groups 10 (off), 11 (on) and 14 (unlisted) under the catalog's `ocproperties`; the
// Properties resource /L is `membership`; the form /Fm belongs to group 10.
std::string Replay(const std::string& content, const std::string& membership,
                   const std::string& ocproperties =
                       "<< /OCGs [10 0 R 11 0 R] /D << /OFF [10 0 R] /ON [11 0 R] >> >>") {
  testing::PageSpec spec;
  spec.content = content;
  spec.catalog_entries = ocproperties.empty() ? "" : "/OCProperties " + ocproperties;
  spec.resources = "<< /Properties << /L " + membership +
                   " /Off 10 0 R >> /XObject << /Fm 13 0 R >> >>";
  spec.objects[10] = "<< /Type /OCG /Name (off) >>";
  spec.objects[11] = "<< /Type /OCG /Name (on) >>";
  spec.objects[14] = "<< /Type /OCG /Name (unlisted) >>";
  spec.streams[13] = {"<< /Subtype /Form /BBox [0 0 1 1] /OC 10 0 R >>", "0 g"};
  std::string log;
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    testing::ContentTestDocument document(ctx, spec);
    const ContentScopeHandle scope = document.Scope();
    DisplayList list(ctx, scope);
    DocumentColorContext colors;
    InitialGraphicsState start(ctx, kIdentityMatrix, IntRect{0, 0, 612, 792}, &colors);
    ModeLoggingConsumer consumer(ctx, start, scope.Get());
    RunContentStream(list, consumer);
    log = consumer.log;
  });
  return log;
}

// Whether the path inside /OC /L BDC ... EMC was painted (the one after it always is).
bool MarkedPathPainted(const std::string& membership, const std::string& ocproperties) {
  const std::string log = Replay("/OC /L BDC 0 0 3 3 re f EMC 0 0 7 7 re f", membership,
                                 ocproperties);
  EXPECT_NE(log.find("IsBoxVisible [0 0 7 7]"), std::string::npos) << log;
  return log.find("IsBoxVisible [0 0 3 3]") != std::string::npos;
}

TEST(OptionalContentTest, DefaultConfigurationDecidesWhatIsPainted) {
  static const char* const kDefault =
      "<< /OCGs [10 0 R 11 0 R 14 0 R] /D << /OFF [10 0 R] /ON [11 0 R] >> >>";
  static const char* const kBaseOff =
      "<< /OCGs [10 0 R 11 0 R 14 0 R] /D << /BaseState /OFF /ON [11 0 R] >> >>";
  static const char* const kNone = "";
  struct Case {
    const char* membership;
    const char* ocproperties;
    bool painted;
  };
  static const Case kCases[] = {
      // Groups: the OFF array, the base state, and what is left unlisted.
      {"10 0 R", kDefault, false},
      {"11 0 R", kDefault, true},
      {"14 0 R", kDefault, true},
      {"14 0 R", kBaseOff, false},
      {"11 0 R", kBaseOff, true},
      {"10 0 R", kNone, true},
      // Membership dictionaries: policies over one group off and one on.
      {"<< /Type /OCMD /OCGs [10 0 R 11 0 R] >>", kDefault, true},
      {"<< /Type /OCMD /OCGs [10 0 R 11 0 R] /P /AllOn >>", kDefault, false},
      {"<< /Type /OCMD /OCGs [10 0 R 11 0 R] /P /AnyOff >>", kDefault, true},
      {"<< /Type /OCMD /OCGs [10 0 R 11 0 R] /P /AllOff >>", kDefault, false},
      {"<< /Type /OCMD /OCGs 10 0 R >>", kDefault, false},
      {"<< /Type /OCMD >>", kDefault, true},
      // A visibility expression takes the place of the policy.
      {"<< /Type /OCMD /OCGs [11 0 R] /VE [/Not 10 0 R] >>", kDefault, true},
      {"<< /Type /OCMD /OCGs [11 0 R] /VE [/And 11 0 R [/Not 11 0 R]] >>", kDefault, false},
      {"<< /Type /OCMD /VE [/Or 10 0 R [/And 11 0 R]] >>", kDefault, true},
      {"<< /Type /OCMD /VE [/Or 10 0 R] >>", kDefault, false},
      // Marked content that is not optional content, and broken configurations, are shown.
      {"<< /MCID 3 >>", kDefault, true},
      {"10 0 R", "<< /D 5 >>", true},
      {"<< /Type /OCMD /VE [/Xor 10 0 R] >>", kDefault, true},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(MarkedPathPainted(c.membership, c.ocproperties), c.painted)
        << c.membership << " under " << c.ocproperties;
  }
}

TEST(OptionalContentTest, HiddenContentKeepsItsStateButPaintsNothing) {
  const std::string log = Replay(
      "/OC /Off BDC 0 0 5 5 re W n 0 0 6 6 re S /Fm Do /Tag BMC 0 0 8 8 re f EMC "
      "BT (a) Tj 7 Tr (b) Tj ET EMC "
      "/Fm2 BMC EMC 0 0 9 9 re f BT 0 Tr (c) Tj ET",
      "11 0 R");
  EXPECT_EQ(log,
            // The clip stays, without fill or stroke; the stroke, the form, the nested
            // section's fill are dropped; text keeps its advance in the invisible mode, or
            // the clip-only one.
            "BeginMarkedContent -1\n"
            "IsBoxVisible [0 0 5 5]\n"
            "PaintPath visible 1 points 5 fill 2 clip 0\n"
            "BeginMarkedContent -1\n"
            "EndMarkedContent\n"
            "BeginTextObject\n"
            "ShowText (a) mode 3\n"
            "SetTextRenderMode 7\n"
            "ShowText (b) mode 7\n"
            "EndTextObject\n"
            "EndMarkedContent\n"
            // After the matching EMC, painting resumes.
            "BeginMarkedContent -1\n"
            "EndMarkedContent\n"
            "IsBoxVisible [0 0 9 9]\n"
            "PaintPath visible 1 points 5 fill 0 clip 2\n"
            "BeginTextObject\n"
            "SetTextRenderMode 0\n"
            "ShowText (c) mode 0\n"
            "EndTextObject\n");
}

}  // namespace
}  // namespace scryva
