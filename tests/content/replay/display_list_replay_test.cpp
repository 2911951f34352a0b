#include "content/replay/display_list_replay.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fonts/font_cache.h"
#include "tests/content/content_test_document.h"
#include "tests/content/replay/logging_consumer.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::CaptureError;
using testing::LoggingConsumer;
using testing::RunInEngine;

constexpr IntRect kPageClip{0, 0, 612, 792};

// A replay's trace and the error that ended it ("error N" as the last line).
struct Trace {
  std::string log;
  std::optional<ErrorRecord> error;
  // The records the list holds once replayed.
  size_t opcodes = 0;
  std::string Text() const {
    return log + (error ? "error " + std::to_string(error->code) + "\n" : "");
  }
};

class DisplayListReplayTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  // Replays the recorded list of a page with `content` into a logging consumer, then runs
  // `inspect` on the consumer. `numbered` gives the consumer a path sink and logs each
  // operator's numbering, and the count of operators at the end.
  Trace Replay(const std::string& content, testing::PageSpec spec = {},
               const std::function<void(LoggingConsumer&)>& inspect = nullptr,
               bool numbered = false) {
    spec.content = content;
    Trace trace;
    RunInEngine(ctx(), [&] {
      testing::ContentTestDocument document(ctx(), spec);
      ContentScopeHandle scope = document.Scope();
      DisplayList list(ctx(), scope);
      DocumentColorContext colors;
      FontCache fonts(ctx(), FontResources{});
      InitialGraphicsState start(ctx(), kIdentityMatrix, kPageClip, &colors);
      LoggingConsumer consumer(ctx(), start, scope.Get(), &fonts);
      PackedPath sink_path(ctx(), 16);
      PathSink sink{&sink_path, -1};
      if (numbered) consumer.SetPathSink(&sink);
      consumer.log_begin_operator = numbered;
      trace.error = CaptureError(ctx(), [&] { RunContentStream(list, consumer); });
      trace.log = consumer.log;
      if (numbered) trace.log += "operators " + std::to_string(consumer.Position().operator_count);
      trace.opcodes = list.Opcodes().Count();
      if (inspect) inspect(consumer);
    });
    return trace;
  }

  testing::TestEngine engine;
};

TEST_F(DisplayListReplayTest, SavedStateReplaysNestedAndRestoresTheState) {
  bool restored = false;
  const Trace trace = Replay("q 1 0 0 RG 0 0 m 10 10 l S Q", {}, [&](LoggingConsumer& c) {
    const GraphicsState& state = c.State();
    restored = state.stroke_color.initial && state.stroke_paint->Kind() == kSelectDeviceGray &&
               state.stroke_paint.Get() == state.fill_paint.Get();
  });
  EXPECT_EQ(trace.Text(),
            "RunSavedState\n"
            "SetColorSpace 1 stroke none\n"
            "SetColor stroke 3 [1 0 0]\n"
            "IsBoxVisible [0 0 10 10] stroke\n"
            "PaintPath visible 1 points 2 stroke fill 2 clip 2\n"
            "EndSavedState\n");
  EXPECT_TRUE(restored);
}

// An unbalanced Q at the outermost level ends nothing: what follows still draws, and a
// text object it meets still ends.
TEST_F(DisplayListReplayTest, ExtraRestoreNeverEndsTheOutermostRange) {
  EXPECT_EQ(Replay("Q 2 w q Q Q 3 w").Text(),
            "SetLineWidth 2\nRunSavedState\nEndSavedState\nSetLineWidth 3\n"
            "NoteMalformedOperators 2\n");
  EXPECT_EQ(Replay("Q 0 0 m 1 1 l S").Text(),
            "IsBoxVisible [0 0 1 1] stroke\nPaintPath visible 1 points 2 stroke fill 2 clip 2\n"
            "NoteMalformedOperators 2\n");
}

TEST_F(DisplayListReplayTest, TextMatrices) {
  struct Case {
    const char* content;
    const char* expected_matrix;
  };
  static const Case kCases[] = {
      {"BT 2 TL T* (a) Tj ET", "[1 0 0 1 0 -2]"},
      // TD sets the leading to -ty, so T* moves by the same step again.
      {"BT 5 -3 TD T* (a) Tj ET", "[1 0 0 1 5 -6]"},
      // A new text object starts from the identity.
      {"BT 10 20 Td ET BT T* (a) Tj ET", "[1 0 0 1 0 0]"},
      {"BT 1 0 0 1 5 5 Tm 1 1 Td (a) Tj ET", "[1 0 0 1 6 6]"},
      {"BT 1 0 0 1 5 5 Tm 2 TL (a) ' ET", "[1 0 0 1 5 3]"},
  };
  for (const Case& c : kCases) {
    const Trace trace = Replay(c.content);
    ASSERT_FALSE(trace.error) << c.content;
    const size_t at = trace.log.find("ShowText (a) Tm ");
    ASSERT_NE(at, std::string::npos) << trace.log;
    EXPECT_EQ(trace.log.substr(at + 16, trace.log.find('\n', at) - at - 16), c.expected_matrix)
        << c.content;
  }
}

TEST_F(DisplayListReplayTest, RestoreUndoesWidthAndScalingButNotTheTextMatrix) {
  Fixed width = 0;
  Fixed scaling = 0;
  FixedMatrix text;
  Replay("q 3 w 10 Tz BT 1 0 0 1 5 5 Tm ET Q", {}, [&](LoggingConsumer& c) {
    width = c.State().stroke.line_width;
    scaling = c.State().text.horizontal_scaling;
    text = c.TextMatrix();
  });
  EXPECT_EQ(width, kFixedOne);
  EXPECT_EQ(scaling, kFixedOne);
  EXPECT_EQ(text, (FixedMatrix{kFixedOne, 0, 0, kFixedOne, 5 * kFixedOne, 5 * kFixedOne}));
}

// The fill colour as FetchColorOperands gives it: components and pattern name.
struct FetchedText {
  std::string text;
  std::optional<ErrorRecord> error;
};

TEST_F(DisplayListReplayTest, ColorOperandsAsFetched) {
  struct Case {
    const char* content;
    const char* expected;  // components, pattern name; or "error N"
  };
  static const Case kCases[] = {
      {"", "0"},  // the initial colour is black
      // A space selected without operands starts black (Separation and DeviceN at full
      // colorant, Indexed at its first entry).
      {"/DeviceRGB cs", "0 0 0"},
      {"/DeviceCMYK cs", "0 0 0 1"},
      {"/CS1 cs", "0"},
      {"/DeviceRGB cs 1 2 3 4 5 sc", "3 4 5"},
      // Too few components: the missing ones are 0.
      {"/DeviceRGB cs 1 2 sc", "1 2 0"},
      {"0 1 0 rg", "0 1 0"},
      {"/Pattern cs /P0 scn", "/P0"},
      {"/Pattern cs 0.5 sc", "error 2"},
      {"/DeviceGray cs 1 /P0 scn", "error 2"},
      {"/CS0 cs 1 sc", "1"},
  };
  testing::PageSpec spec;
  spec.resources =
      "<< /ColorSpace << /CS0 /DeviceGray /CS1 [/Indexed /DeviceRGB 1 <000000FFFFFF>] >> >>";
  for (const Case& c : kCases) {
    std::string text;
    Replay(c.content, spec, [&](LoggingConsumer& consumer) {
      const std::optional<ErrorRecord> error = CaptureError(consumer.Context(), [&] {
        GraphicsState& state = consumer.State();
        const FetchedColor color = state.CurrentColor(false);
        const int32_t n = state.fill_paint->Reference().component_count;
        for (int32_t i = 0; i < n; ++i) {
          text += (i == 0 ? "" : " ") + LoggingConsumer::F(color.components[i]);
        }
        if (color.pattern_name != nullptr) text += std::string("/") + color.pattern_name;
      });
      if (error) text = "error " + std::to_string(error->code);
    });
    EXPECT_EQ(text, c.expected) << c.content;
  }
}

// A colour operator without components or a pattern name is dropped when recorded.
TEST_F(DisplayListReplayTest, ColorWithoutComponentsOrPatternIsDropped) {
  const Trace trace = Replay("1 g sc 1 w");
  EXPECT_EQ(trace.Text(),
            "SetColorSpace 0 fill none\nSetColor fill 1 [1]\nSetLineWidth 1\n"
            "NoteMalformedOperators 1\n");
}

// Selecting the same named space again keeps the slot (and what it resolved) and resets
// the colour; another name takes a new slot.
class SlotWatcher final : public LoggingConsumer {
 public:
  using LoggingConsumer::LoggingConsumer;
  void SetColorSpace(int32_t kind, bool stroke, std::optional<ListNamePosition> name) override {
    LoggingConsumer::SetColorSpace(kind, stroke, name);
    slots.push_back(State().fill_paint.Get());
  }
  std::vector<const LazyColorSpace*> slots;
};

TEST_F(DisplayListReplayTest, SameNamedSpaceKeepsItsSlot) {
  testing::PageSpec spec;
  spec.resources = "<< /ColorSpace << /CS0 /DeviceRGB /CS1 /DeviceGray >> >>";
  spec.content = "/CS0 cs 1 0 0 sc /CS0 cs /CS1 cs";
  RunInEngine(ctx(), [&] {
    testing::ContentTestDocument document(ctx(), spec);
    ContentScopeHandle scope = document.Scope();
    DisplayList list(ctx(), scope);
    DocumentColorContext colors;
    InitialGraphicsState start(ctx(), kIdentityMatrix, kPageClip, &colors);
    SlotWatcher consumer(ctx(), start, scope.Get());
    RunContentStream(list, consumer);
    ASSERT_EQ(consumer.slots.size(), 3u);
    EXPECT_EQ(consumer.slots[0], consumer.slots[1]);
    EXPECT_EQ(consumer.State().fill_color.count, 0u);
    EXPECT_EQ(ReadListName(*consumer.State().fill_paint->Name()), "CS1");
  });
}

TEST_F(DisplayListReplayTest, MissingFontResourceKeepsThePreviousFont) {
  testing::PageSpec spec;
  spec.resources = "<< /Font << /F0 5 0 R >> >>";
  spec.objects[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  bool has_font = false;
  Fixed size = 0;
  Replay("BT /F0 10 Tf /F1 12 Tf ET", spec, [&](LoggingConsumer& c) {
    has_font = static_cast<bool>(c.State().font);
    size = c.State().font_size;
  });
  EXPECT_TRUE(has_font);
  EXPECT_EQ(size, 10 * kFixedOne);
  Replay("BT /F1 12 Tf ET", spec, [&](LoggingConsumer& c) {
    has_font = static_cast<bool>(c.State().font);
    size = c.State().font_size;
  });
  EXPECT_FALSE(has_font);
  EXPECT_EQ(size, 0);
}

// The base applies an ExtGState's Font entry; a Font that is no dictionary is code 2.
TEST_F(DisplayListReplayTest, ExtGStateFontEntry) {
  testing::PageSpec spec;
  spec.resources = "<< /ExtGState << /GF << /Font [5 0 R 14] >> /GB << /Font [6 0 R 9] >> >> >>";
  spec.objects[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  spec.objects[6] = "42";
  bool has_font = false;
  Fixed size = 0;
  EXPECT_EQ(Replay("/GF gs", spec, [&](LoggingConsumer& c) {
              has_font = static_cast<bool>(c.State().font);
              size = c.State().font_size;
            }).Text(),
            "ApplyExtGState\n");
  EXPECT_TRUE(has_font);
  EXPECT_EQ(size, 14 * kFixedOne);
  EXPECT_EQ(Replay("1 w /GB gs 2 w", spec).Text(), "SetLineWidth 1\nApplyExtGState\nerror 2\n");
}

TEST_F(DisplayListReplayTest, RepeatCodesReplayTheirOperands) {
  EXPECT_EQ(Replay("1 w 2 w 1 w 1 0 0 1 5 5 cm 1 0 0 1 7 7 cm 2 w").Text(),
            "SetLineWidth 1\nSetLineWidth 2\nSetLineWidth 1\n"
            "ConcatMatrix [1 0 0 1 5 5]\nConcatMatrix [1 0 0 1 7 7]\nSetLineWidth 2\n");
}

// A malformed operator was dropped when recorded: the rest replays, and the consumer hears of
// the kinds once per run, at its end.
TEST_F(DisplayListReplayTest, MalformedOperatorsAreNotedOncePerRun) {
  EXPECT_EQ(Replay("1 w 5 J 3 w 9 J 2 J").Text(),
            "SetLineWidth 1\nSetLineWidth 3\nSetLineCap 2\nNoteMalformedOperators 1\n");
}

// Everything before a recording error is replayed, then the error; a cached list does the
// same on every replay.
TEST_F(DisplayListReplayTest, StoredErrorSurfacesAfterItsPrefix) {
  testing::PageSpec spec;
  // Inline image data that cannot be delimited ends the content.
  spec.content = "1 w 2 J BI /W 1 /H 1 ID(x EI 3 w";
  RunInEngine(ctx(), [&] {
    testing::ContentTestDocument document(ctx(), spec);
    ContentScopeHandle scope = document.Scope();
    DisplayList list(ctx(), scope);
    DocumentColorContext colors;
    InitialGraphicsState start(ctx(), kIdentityMatrix, kPageClip, &colors);
    for (int pass = 0; pass < 2; ++pass) {
      LoggingConsumer consumer(ctx(), start, scope.Get());
      const std::optional<ErrorRecord> error =
          CaptureError(ctx(), [&] { RunContentStream(list, consumer); });
      ASSERT_TRUE(error);
      EXPECT_TRUE(error->IsRuntime(kMalformed));
      EXPECT_EQ(consumer.log, "SetLineWidth 1\nSetLineCap 2\n") << pass;
    }
  });
}

// Content with many chunks and repeats: replayed while it is recorded, after it is recorded,
// and again.
TEST_F(DisplayListReplayTest, ReplayWhileRecordingEqualsReplayAfter) {
  std::string content;
  for (int i = 0; i < 300; ++i) {
    content += "q " + std::to_string(i % 7) + " w 1 0 0 1 " + std::to_string(i % 5) +
               " 0 cm 0 0 m 10 " + std::to_string(i) + " l S BT /F0 12 Tf (x) Tj ET Q " +
               std::to_string(i % 3) + " g ";
  }
  testing::PageSpec spec;
  spec.content = content;
  RunInEngine(ctx(), [&] {
    testing::ContentTestDocument document(ctx(), spec);
    ContentScopeHandle scope = document.Scope();
    DocumentColorContext colors;
    InitialGraphicsState start(ctx(), kIdentityMatrix, kPageClip, &colors);
    auto replay = [&](DisplayList& list) {
      LoggingConsumer consumer(ctx(), start, scope.Get());
      consumer.log_begin_operator = true;
      RunContentStream(list, consumer);
      return consumer.log;
    };
    DisplayList lazy(ctx(), scope);
    EXPECT_FALSE(lazy.IsComplete());
    const std::string during = replay(lazy);
    EXPECT_TRUE(lazy.IsComplete());
    DisplayList eager(ctx(), scope);
    eager.RecordAll();
    EXPECT_EQ(during, replay(eager));
    EXPECT_EQ(during, replay(lazy));
    EXPECT_NE(during.find("SetLineWidth 6"), std::string::npos);
  });
}

// After 40,000 stored points, paths are recorded by their position and read again from the
// content when a consumer with a path sink needs them.
TEST_F(DisplayListReplayTest, PathsRecordedByPosition) {
  std::string filler;
  for (int i = 0; i < 8000; ++i) filler += "0 0 1 1 re f\n";
  struct Case {
    const char* tail;
    bool record_first;
    bool with_sink;
    bool visible;
    const char* expected;  // the last line
  };
  static const Case kCases[] = {
      {"5 5 m 9 9 l S", true, true, true, "PaintPath visible 1 points 2 stroke fill 2 clip 2"},
      {"5 5 4 4 re f", true, true, true, "PaintPath visible 1 points 5 fill 0 clip 2"},
      // Invisible and not clipping: nothing is read.
      {"5 5 m 9 9 l S", true, true, false, "PaintPath visible 0 points 0 stroke fill 2 clip 2"},
      // A clip needs the path even where it is not visible.
      {"5 5 m 9 9 l W n", true, true, false, "PaintPath visible 1 points 2 fill 2 clip 0"},
      {"5 5 m 9 9 l S", true, false, true, "PaintPath visible 0 points 0 stroke fill 2 clip 2"},
      // Recorded for this consumer while it replays: the sink already holds the path.
      {"5 5 m 9 9 l S", false, true, true, "PaintPath visible 1 points 2 stroke fill 2 clip 2"},
  };
  for (const Case& c : kCases) {
    testing::PageSpec spec;
    spec.content = filler + c.tail;
    RunInEngine(ctx(), [&] {
      testing::ContentTestDocument document(ctx(), spec);
      ContentScopeHandle scope = document.Scope();
      DisplayList list(ctx(), scope);
      if (c.record_first) list.RecordAll();
      DocumentColorContext colors;
      InitialGraphicsState start(ctx(), kIdentityMatrix, kPageClip, &colors);
      LoggingConsumer consumer(ctx(), start, scope.Get());
      PackedPath path(ctx(), 16);
      PathSink sink{&path, -1};
      if (c.with_sink) consumer.SetPathSink(&sink);
      consumer.SetVisible(c.visible);
      RunContentStream(list, consumer);
      const std::string& log = consumer.log;
      const size_t last = log.rfind('\n', log.size() - 2);
      EXPECT_EQ(log.substr(last + 1, log.size() - last - 2), c.expected) << c.tail;
    });
  }
}

// A clip path repeated byte for byte is recorded as one run record, which must replay as the
// records of the same paths parsed one by one: the same operators, numbered the same, with
// the same calls. Each case is checked against its paths with every other one spaced
// differently (so that none repeats), with the points stored and, past them, by position.
TEST_F(DisplayListReplayTest, ClipPathRunsReplayAsTheirPathsParsed) {
  const auto repeat = [](const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
  };
  const std::string path = "0 0 5 5 re W n";
  struct RunCase {
    const char* name;
    std::string content;
  };
  const RunCase kCases[] = {
      // 3,000 repeats cross many windows of the content.
      {"a long run", repeat(path + "\n", 3'000) + "0 g 0 0 1 1 re f"},
      {"a run broken by another path",
       repeat(path + "\n", 400) + "1 1 4 4 re W n\n" + repeat(path + "\n", 400) + "0 g"},
      {"a run at the end of the data", "0 g\n" + repeat(path + "\n", 400)},
      {"a run whose white space changes", repeat(path + "\n" + path + "\r\n", 150) +
                                              repeat(path + "  ", 150) + "0 g"},
      {"a run ended by a longer token", repeat(path + " ", 300) + "0 0 5 5 re W nx 0 g"},
      {"a run of W* around marked content",
       repeat("1 2 30 40.5 re W* n ", 150) + "/A BMC " + repeat("1 2 30 40.5 re W* n ", 150) +
           "EMC"},
  };
  std::string stored_points = "0 0 m ";
  for (int i = 0; i < 40'000; ++i) stored_points += "1 1 l ";
  stored_points += "S\n";
  for (const RunCase& c : kCases) {
    for (const std::string& before : {std::string(), stored_points}) {
      std::string spaced = before;
      int count = 0;
      // Every other clip path spaced differently: nothing repeats byte for byte.
      for (size_t at = 0; at < c.content.size();) {
        const size_t found = c.content.find(" re W", at);
        if (found == std::string::npos) {
          spaced += c.content.substr(at);
          break;
        }
        spaced += c.content.substr(at, found - at) + (count++ % 2 == 0 ? " re W" : "  re W");
        at = found + 5;
      }
      const Trace expected = Replay(spaced, {}, nullptr, true);
      const Trace replayed = Replay(before + c.content, {}, nullptr, true);
      EXPECT_TRUE(replayed.Text() == expected.Text())
          << c.name << (before.empty() ? "" : ", by position") << "\n"
          << replayed.Text().substr(0, 2000) << "\nparsed:\n" << expected.Text().substr(0, 2000);
      EXPECT_GT(count, 100) << c.name;
      // The runs take a few records, however many paths they hold and windows they cross.
      EXPECT_LE(replayed.opcodes, 8u) << c.name;
      EXPECT_GE(expected.opcodes, 300u) << c.name;
    }
  }
}

}  // namespace
}  // namespace scryva
