#include <gtest/gtest.h>

#include "platform/ui/backends/headless_backend.h"

namespace scryva::ui {
namespace {

using Kind = ScriptStep::Kind;

TEST(ScriptLineTest, ReadsEachKindOfStep) {
  struct Case {
    const char* line;
    Kind kind;
  };
  for (const Case c :
       {Case{"tap 120 200", Kind::kTap}, Case{"drag 1 2 3 4", Kind::kDrag},
        Case{"key down", Kind::kKey}, Case{"key 0x28 repeat 4", Kind::kKey},
        Case{"type hello world", Kind::kType}, Case{"resize 320 240", Kind::kResize},
        Case{"leave", Kind::kLeave}, Case{"return", Kind::kReturn}, Case{"help", Kind::kHelp},
        Case{"shot p2", Kind::kShot}, Case{"wait 500", Kind::kWait},
        Case{"wheel 10 20 -2 ctrl", Kind::kWheel}}) {
    const std::optional<ScriptStep> step = ParseScriptLine(c.line);
    ASSERT_TRUE(step.has_value()) << c.line;
    EXPECT_EQ(step->kind, c.kind) << c.line;
  }
  const std::optional<ScriptStep> tap = ParseScriptLine("  tap 120 200\r");
  ASSERT_TRUE(tap);
  EXPECT_EQ(tap->from, (Point{120, 200}));
  const std::optional<ScriptStep> key = ParseScriptLine("key 0x28 repeat 4");
  EXPECT_EQ(key->key, VK_DOWN);
  EXPECT_EQ(key->repeat, 4);
  EXPECT_EQ(ParseScriptLine("type caf\xC3\xA9 \xE4\xB8\xAD")->text, u"caf\u00e9 \u4e2d");
  EXPECT_EQ(ParseScriptLine("wait 500")->delay_ms, 500u);
  const std::optional<ScriptStep> wheel = ParseScriptLine("wheel 10 20 -2 shift");
  EXPECT_EQ(wheel->from, (Point{10, 20}));
  EXPECT_EQ(wheel->repeat, -2);
  EXPECT_EQ(wheel->key, MK_SHIFT);
}

TEST(ScriptLineTest, RefusesWhatItDoesNotKnow) {
  for (const char* line :
       {"tap 1", "tap a b", "tap 1 2 3", "key nosuchkey", "key down repeat 0", "resize 0 10",
        "shot ../escape", "shot", "wait -1", "fly 1 2", "leave now", "wheel 1 2 0",
        "wheel 1 2 3 alt", "wheel 1 2"}) {
    EXPECT_FALSE(ParseScriptLine(line).has_value()) << line;
  }
  HeadlessWorld world;
  HeadlessBackend backend(world, {});
  EXPECT_FALSE(backend.AddScript("tap 1 2\nbogus\n"));
  EXPECT_EQ(backend.PendingSteps(), 0u);
  EXPECT_TRUE(backend.AddScript("# a comment\n\ntap 1 2\nshot one\n"));
  EXPECT_EQ(backend.PendingSteps(), 2u);
}

}  // namespace
}  // namespace scryva::ui
