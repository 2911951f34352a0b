#include "platform/ui/window_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/ui/headless_device.h"

namespace scryva::ui {
namespace {

using testing::HeadlessDevice;

// What a recording window saw: message numbers with their parameters.
struct Seen {
  uint32_t id;
  uintptr_t wParam;
  intptr_t lParam;
};
struct Recorder {
  std::vector<Seen> seen;
  std::vector<uint32_t> Ids(std::initializer_list<uint32_t> only) const {
    std::vector<uint32_t> out;
    for (const Seen& s : seen) {
      for (uint32_t id : only) {
        if (s.id == id) out.push_back(s.id);
      }
    }
    return out;
  }
};

intptr_t RecordingProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  if (auto* r = static_cast<Recorder*>(ws.GetUserData(hwnd)))
    r->seen.push_back({msg.id, msg.wParam, msg.lParam});
  return ws.DefWindowProc(hwnd, msg);
}

constexpr uint32_t kFirst = WM_USER + 1, kSecond = WM_USER + 2, kThird = WM_USER + 3;

class WindowSystemTest : public ::testing::Test {
 protected:
  WindowSystemTest() : device_(world_) {
    WindowClass c;
    c.name = u"Recorder";
    c.proc = RecordingProc;
    c.style = CS_DBLCLKS;
    c.background = ws().Graphics().GetSysColorBrush(COLOR_WINDOW);
    EXPECT_TRUE(ws().RegisterClass(c));
    WindowClass plain;
    plain.name = u"Plain";
    plain.proc = [](WindowSystem& system, Hwnd hwnd, const Msg& msg) {
      return system.DefWindowProc(hwnd, msg);
    };
    EXPECT_TRUE(ws().RegisterClass(plain));
  }
  WindowSystem& ws() { return device_.System(); }
  Hwnd MakeWindow(Recorder* recorder, Rect rect = {0, 0, 240, 320}, uint32_t style = WS_VISIBLE,
                  Hwnd parent = {}) {
    const Hwnd h = ws().CreateWindow(u"Recorder", nullptr, style, rect, parent);
    ws().SetUserData(h, recorder);
    return h;
  }

  // What windows point to through their user data outlives them: kept here, destroyed after
  // the device.
  template <typename T>
  T& Keep() {
    auto object = std::make_shared<T>();
    kept_.push_back(object);
    return *object;
  }

  std::vector<std::shared_ptr<void>> kept_;
  HeadlessWorld world_;
  HeadlessDevice device_;
};

TEST_F(WindowSystemTest, SentMessagesRunAtOncePostedOnesInOrder) {
  auto& r = Keep<Recorder>();
  const Hwnd h = MakeWindow(&r);
  r.seen.clear();
  ws().PostMessage(h, kFirst);
  ws().SendMessage(h, kSecond);
  ws().PostMessage(h, kThird);
  EXPECT_EQ(r.Ids({kFirst, kSecond, kThird}), (std::vector<uint32_t>{kSecond}));
  ws().PostQuitMessage(0);
  device_.RunLoop();
  EXPECT_EQ(r.Ids({kFirst, kSecond, kThird}), (std::vector<uint32_t>{kSecond, kFirst, kThird}));
  EXPECT_TRUE(device_.Stuck().empty());
}

TEST_F(WindowSystemTest, ClassesAreUniqueWithoutRegardToCase) {
  WindowClass c;
  c.name = u"RECORDER";
  c.proc = RecordingProc;
  EXPECT_FALSE(ws().RegisterClass(c));
  EXPECT_EQ(ws().LastError(), ERROR_CLASS_ALREADY_EXISTS);
  EXPECT_TRUE(ws().CreateWindow(u"recorder", nullptr, 0, {}, {}));
  EXPECT_FALSE(ws().CreateWindow(u"Nothing", nullptr, 0, {}, {}));
}

struct TimerCount {
  int ticks = 0;
  bool nested = false;
  uint64_t last_ms = 0;
};

intptr_t CountingTimerProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* count = static_cast<TimerCount*>(ws.GetUserData(hwnd));
  if (msg.id != WM_TIMER || !count) return ws.DefWindowProc(hwnd, msg);
  ++count->ticks;
  count->last_ms = ws.TickCount();
  if (count->ticks == 1 && count->nested) {
    // A modal loop inside the handler: the timer goes on firing in it.
    WindowSystem::LoopName name(ws, "nested modal loop");
    QueuedMessage m;
    while (count->ticks < 25 && ws.GetMessage(m)) ws.DispatchMessage(m);
  }
  if (count->ticks == 25) ws.PostQuitMessage(0);
  return 0;
}

class TimerTest : public WindowSystemTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TimerTest, A100MsTimerFires25TimesIn2500VirtualMs) {
  WindowClass c;
  c.name = u"Ticker";
  c.proc = CountingTimerProc;
  ASSERT_TRUE(ws().RegisterClass(c));
  auto& count = Keep<TimerCount>();
  count.nested = GetParam();
  const Hwnd h = ws().CreateWindow(u"Ticker", nullptr, 0, {}, {});
  ws().SetUserData(h, &count);
  ASSERT_EQ(ws().SetTimer(h, 7, 100), 7u);
  device_.RunLoop();
  EXPECT_EQ(count.ticks, 25);
  EXPECT_EQ(count.last_ms, 2500u);
  EXPECT_TRUE(device_.Stuck().empty());
}
INSTANTIATE_TEST_SUITE_P(DirectAndNested, TimerTest, ::testing::Bool());

TEST_F(WindowSystemTest, ALoopForOneWindowIsNotKeptBusyByAnothersTimer) {
  auto& r = Keep<Recorder>();
  const Hwnd ticking = MakeWindow(&r, {}, 0);
  const Hwnd waiting = MakeWindow(&r, {}, 0);
  ws().SetTimer(ticking, 1, 10);
  WindowSystem::LoopName name(ws(), "loop of one window");
  QueuedMessage m;
  EXPECT_FALSE(ws().GetMessage(m, waiting));
  EXPECT_EQ(ws().StuckLoop(), "loop of one window");
}

TEST_F(WindowSystemTest, ALoopWithNothingToComeEndsAndNamesItself) {
  WindowSystem::LoopName name(ws(), "modal dialog 500");
  QueuedMessage m;
  EXPECT_FALSE(ws().GetMessage(m));
  EXPECT_EQ(ws().StuckLoop(), "modal dialog 500");
  EXPECT_EQ(device_.Stuck(), (std::vector<std::string>{"modal dialog 500"}));
}

// A timer procedure that kills its own timer and one whose window handler destroys the window.
struct SelfDestroy {
  int calls = 0;
  uintptr_t timer = 0;
};

void KillingTimerProc(WindowSystem& ws, Hwnd hwnd, uintptr_t id, uint64_t) {
  auto* state = static_cast<SelfDestroy*>(ws.GetUserData(hwnd));
  ++state->calls;
  EXPECT_TRUE(ws.KillTimer(hwnd, id));
  EXPECT_FALSE(ws.KillTimer(hwnd, id));  // already gone
  ws.PostQuitMessage(0);
}

intptr_t DestroyingProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  if (msg.id == WM_TIMER || msg.id == WM_LBUTTONDOWN || msg.id == WM_PAINT) {
    auto* state = static_cast<SelfDestroy*>(ws.GetUserData(hwnd));
    ++state->calls;
    EXPECT_TRUE(ws.DestroyWindow(hwnd));
    // The handle fails at once, though this procedure still runs.
    EXPECT_FALSE(ws.IsWindow(hwnd));
    EXPECT_FALSE(ws.SetWindowText(hwnd, u"gone"));
    EXPECT_EQ(ws.SendMessage(hwnd, WM_USER), 0);
    EXPECT_FALSE(ws.DestroyWindow(hwnd));
    ws.PostQuitMessage(0);
    return 0;
  }
  return ws.DefWindowProc(hwnd, msg);
}

TEST_F(WindowSystemTest, ATimerKilledInItsOwnProcedureIsFreedAfterIt) {
  const Hwnd h = ws().CreateWindow(u"Plain", nullptr, 0, {}, {});
  auto& state = Keep<SelfDestroy>();
  ws().SetUserData(h, &state);
  ASSERT_NE(ws().SetTimer(h, 1, 50, KillingTimerProc), 0u);
  device_.RunLoop();
  EXPECT_EQ(state.calls, 1);
  EXPECT_EQ(ws().AllocatedTimerCount(), 0u);
}

class SelfDestroyingWindowTest : public WindowSystemTest,
                                 public ::testing::WithParamInterface<const char*> {};

TEST_P(SelfDestroyingWindowTest, IsFreedWhenItsOwnHandlerReturns) {
  WindowClass c;
  c.name = u"Destroyer";
  c.proc = DestroyingProc;
  ASSERT_TRUE(ws().RegisterClass(c));
  const std::string how = GetParam();
  const size_t before = ws().AllocatedWindowCount();
  const Hwnd h = ws().CreateWindow(u"Destroyer", nullptr, how == "paint" ? WS_VISIBLE : WS_VISIBLE,
                                   {0, 0, 100, 100}, {});
  auto& state = Keep<SelfDestroy>();
  ws().SetUserData(h, &state);
  if (how == "timer") {
    ws().ValidateRect(h, nullptr);
    ws().SetTimer(h, 3, 100);
    ws().SetTimer(h, 4, 100);  // a second timer of the window dies with it
  } else if (how == "tap") {
    ws().ValidateRect(h, nullptr);
    ASSERT_TRUE(device_.Backend().AddScript("tap 10 10\ntap 20 20\n"));
  }
  device_.RunLoop();
  EXPECT_EQ(state.calls, 1);
  EXPECT_FALSE(ws().IsWindow(h));
  EXPECT_EQ(ws().AllocatedWindowCount(), before);
  EXPECT_EQ(ws().AllocatedTimerCount(), 0u);
}
INSTANTIATE_TEST_SUITE_P(Handlers, SelfDestroyingWindowTest,
                         ::testing::Values("timer", "tap", "paint"));

TEST_F(WindowSystemTest, WindowTextCopiesAtMostOneUnitLessThanTheBuffer) {
  auto& r = Keep<Recorder>();
  const Hwnd h = MakeWindow(&r);
  struct Case {
    size_t length;
    int capacity;
    int copied;
  };
  for (const Case c :
       {Case{199, 200, 199}, Case{200, 200, 199}, Case{0, 200, 0}, Case{5, 1, 0}, Case{5, 3, 2}}) {
    const std::u16string text(c.length, u'x');
    ASSERT_TRUE(ws().SetWindowText(h, text));
    std::vector<char16_t> buffer(static_cast<size_t>(c.capacity) + 1, u'?');
    EXPECT_EQ(ws().GetWindowText(h, buffer.data(), c.capacity), c.copied)
        << c.length << " " << c.capacity;
    EXPECT_EQ(buffer[static_cast<size_t>(c.copied)], 0);
    EXPECT_EQ(ws().GetWindowTextLength(h), static_cast<int>(c.length));
  }
}

// A replacement procedure that sees everything first and hands on what it does not want.
// The recorder comes first, so the class procedure finds it through the same user data.
struct Subclass {
  Recorder recorder;
  WindowProc old = nullptr;
  int eaten = 0;
};
intptr_t SubclassProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* s = static_cast<Subclass*>(ws.GetUserData(hwnd));
  if (msg.id == kFirst) {
    ++s->eaten;
    return 42;
  }
  return ws.CallWindowProc(s->old, hwnd, msg);
}

TEST_F(WindowSystemTest, SubclassingReplacesTheProcedureAndHandsOn) {
  auto& s = Keep<Subclass>();
  const Hwnd h = ws().CreateWindow(u"Recorder", nullptr, 0, {}, {});
  auto& plain = Keep<Recorder>();
  ws().SetUserData(h, &plain);
  s.old = ws().SetWindowProc(h, SubclassProc);
  EXPECT_EQ(s.old, &RecordingProc);
  ws().SetUserData(h, &s);
  EXPECT_EQ(ws().SendMessage(h, kFirst), 42);
  EXPECT_EQ(s.eaten, 1);
  ws().SendMessage(h, kSecond);  // handed on to the class procedure
  EXPECT_EQ(s.recorder.Ids({kFirst, kSecond}), (std::vector<uint32_t>{kSecond}));
  EXPECT_EQ(ws().GetWindowProc(h), &SubclassProc);
  EXPECT_EQ(ws().SetWindowProc(Hwnd{12345}, SubclassProc), nullptr);
}

TEST_F(WindowSystemTest, LeavingForAnotherProgramDeactivatesWithNoOtherWindow) {
  auto& r = Keep<Recorder>();
  const Hwnd h = MakeWindow(&r);
  ws().SetActiveWindow(h);
  EXPECT_EQ(ws().GetFocus(), h);
  r.seen.clear();
  ASSERT_TRUE(device_.Backend().AddScript("leave\nreturn\n"));
  device_.RunLoop();
  std::vector<std::pair<uintptr_t, intptr_t>> activations;
  for (const Seen& s : r.seen) {
    if (s.id == WM_ACTIVATE) activations.emplace_back(s.wParam, s.lParam);
  }
  ASSERT_EQ(activations.size(), 2u);
  EXPECT_EQ(activations[0], (std::pair<uintptr_t, intptr_t>{WA_INACTIVE, 0}));
  EXPECT_EQ(activations[1].first, WA_ACTIVE);
  EXPECT_EQ(ws().GetActiveWindow(), h);
  EXPECT_EQ(ws().GetFocus(), h);
}

// Another program brings forward a window whose modal box is up: the box, which takes the
// keys, keeps the activation; an enabled window takes it as before.
TEST_F(WindowSystemTest, ForegroundForAWindowBehindItsModalBoxKeepsTheBoxActive) {
  auto& r = Keep<Recorder>();
  const Hwnd main = MakeWindow(&r);
  const Hwnd box = MakeWindow(&r, {20, 100, 220, 200});
  ws().SetOwner(box, main);
  ws().EnableWindow(main, false);
  ws().SetActiveWindow(box);
  EXPECT_TRUE(ws().SetForegroundWindow(main));
  EXPECT_EQ(ws().GetActiveWindow(), box);
  ws().EnableWindow(main, true);
  EXPECT_TRUE(ws().SetForegroundWindow(main));
  EXPECT_EQ(ws().GetActiveWindow(), main);
}

TEST_F(WindowSystemTest, CaptureTakesThePenAndTellsTheLoser) {
  auto& a = Keep<Recorder>();
  auto& b = Keep<Recorder>();
  const Hwnd left = MakeWindow(&a, {0, 0, 100, 100});
  const Hwnd right = MakeWindow(&b, {100, 0, 200, 100});
  ws().SetCapture(left);
  ws().SetCapture(right);
  ASSERT_FALSE(a.seen.empty());
  EXPECT_EQ(a.seen.back().id, WM_CAPTURECHANGED);
  EXPECT_EQ(static_cast<uint64_t>(a.seen.back().lParam), right.value);
  // With the capture, a drag over the other window still reaches the capturing one.
  a.seen.clear();
  b.seen.clear();
  ASSERT_TRUE(device_.Backend().AddScript("drag 150 50 20 50"));
  device_.RunLoop();
  EXPECT_EQ(a.Ids({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}).size(), 0u);
  EXPECT_EQ(b.Ids({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}).size(), 6u);
  // Client coordinates of the capturing window: x = 20 - 100.
  EXPECT_EQ(PointFromParam(b.seen.back().lParam).x, -80);
  ws().ReleaseCapture();
  EXPECT_EQ(b.seen.back().id, WM_CAPTURECHANGED);
  EXPECT_EQ(b.seen.back().lParam, 0);
}

TEST_F(WindowSystemTest, TheSecondTapSoonAndNearIsADoubleTap) {
  auto& r = Keep<Recorder>();
  MakeWindow(&r);
  ASSERT_TRUE(device_.Backend().AddScript("tap 50 50\ntap 52 51\nwait 600\ntap 52 51\n"));
  device_.RunLoop();
  EXPECT_EQ(r.Ids({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

// A modal window's owner, disabled for its run, takes no pen in any of its children: a tap on
// a button of its toolbar neither reaches the button nor takes the activation from the modal
// window, which keeps its soft keys and the keys. Enabled again, the owner's children take it.
TEST_F(WindowSystemTest, TheChildrenOfADisabledWindowTakeNoPen) {
  auto& owner_log = Keep<Recorder>();
  auto& button_log = Keep<Recorder>();
  auto& box_log = Keep<Recorder>();
  const Hwnd owner = MakeWindow(&owner_log, {0, 0, 240, 320});
  MakeWindow(&button_log, {10, 280, 40, 300}, WS_CHILD | WS_VISIBLE, owner);
  const Hwnd box = MakeWindow(&box_log, {20, 100, 220, 200}, WS_VISIBLE);
  ws().SetActiveWindow(box);
  ws().EnableWindow(owner, false);
  ASSERT_TRUE(device_.Backend().AddScript("tap 20 290\n"));
  device_.RunUntilIdle();
  EXPECT_TRUE(button_log.Ids({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
  EXPECT_TRUE(owner_log.Ids({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
  EXPECT_EQ(ws().GetActiveWindow(), box);
  ws().EnableWindow(owner, true);
  ASSERT_TRUE(device_.Backend().AddScript("tap 20 290\n"));
  device_.RunUntilIdle();
  EXPECT_EQ(button_log.Ids({WM_LBUTTONDOWN, WM_LBUTTONUP}).size(), 2u);
  EXPECT_EQ(ws().GetActiveWindow(), owner);
}

// A window put in front of its disabled owner (a message box) keeps the activation and the
// focus when a child of the owner is given the focus, or the owner is activated, as a
// document window taking the focus back after a relayout would: the box is the one window
// that can answer the user. Enabled again, the owner takes both.
TEST_F(WindowSystemTest, ADisabledOwnerPassesTheActivationToItsModalWindow) {
  auto& owner_log = Keep<Recorder>();
  auto& child_log = Keep<Recorder>();
  auto& box_log = Keep<Recorder>();
  const Hwnd owner = MakeWindow(&owner_log, {0, 0, 240, 320});
  const Hwnd child = MakeWindow(&child_log, {10, 280, 40, 300}, WS_CHILD | WS_VISIBLE, owner);
  const Hwnd box = MakeWindow(&box_log, {20, 100, 220, 200}, WS_VISIBLE, owner);
  const Hwnd button = MakeWindow(nullptr, {10, 60, 90, 90}, WS_CHILD | WS_VISIBLE, box);
  ws().SetFocus(button);
  ws().EnableWindow(owner, false);
  owner_log.seen.clear();
  ws().SetFocus(child);
  EXPECT_EQ(ws().GetActiveWindow(), box);
  EXPECT_EQ(ws().GetFocus(), button);
  EXPECT_TRUE(child_log.Ids({WM_SETFOCUS}).empty());
  ws().SetActiveWindow(owner);
  EXPECT_EQ(ws().GetActiveWindow(), box);
  EXPECT_EQ(ws().GetFocus(), button);
  EXPECT_TRUE(owner_log.Ids({WM_ACTIVATE}).empty());
  ws().EnableWindow(owner, true);
  ws().SetFocus(child);
  EXPECT_EQ(ws().GetActiveWindow(), owner);
  EXPECT_EQ(ws().GetFocus(), child);
}

// A window whose first press or touch makes another window in front of it that takes the
// focus (as a choice in one dialog brings up the next), and may then close itself.
struct Opener {
  Recorder own;
  Recorder* next_log = nullptr;
  Hwnd next;
  bool closes = false;
};
intptr_t OpenerProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* opener = static_cast<Opener*>(ws.GetUserData(hwnd));
  if (!opener) return ws.DefWindowProc(hwnd, msg);
  opener->own.seen.push_back({msg.id, msg.wParam, msg.lParam});
  if (!opener->next && (msg.id == WM_KEYDOWN || msg.id == WM_LBUTTONDOWN)) {
    opener->next = ws.CreateWindow(u"Recorder", nullptr, WS_VISIBLE, {0, 0, 240, 320}, {});
    ws.SetUserData(opener->next, opener->next_log);
    ws.SetFocus(opener->next);
    if (opener->closes) ws.DestroyWindow(hwnd);
  }
  return ws.DefWindowProc(hwnd, msg);
}

// The rest of a gesture (a key's repeats, its character and its release; the pen's moves and
// its lifting) goes to the window that took its start, or to none once that window is gone:
// never to a window made in between, which did not see it begin. What comes after is the new
// window's.
TEST_F(WindowSystemTest, TheRestOfAGestureGoesWhereItsStartWent) {
  WindowClass c;
  c.name = u"Opener";
  c.proc = OpenerProc;
  ASSERT_TRUE(ws().RegisterClass(c));
  const uint32_t kKeys[] = {WM_KEYDOWN, WM_KEYUP, WM_CHAR};
  const uint32_t kPen[] = {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP};
  const struct {
    const char* gesture;
    bool closes;
    const uint32_t* ids;
    size_t rest;  // what the opener hears after the start when it stays
  } cases[] = {
      // Return pressed, repeated once, released: each press makes its character.
      {"key return repeat 2", false, kKeys, 4},
      {"key return repeat 2", true, kKeys, 0},
      // A touch, four moves and the lifting.
      {"drag 50 50 60 60", false, kPen, 5},
      {"drag 50 50 60 60", true, kPen, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.gesture) + (k.closes ? ", the opener closes" : ""));
    auto& next_log = Keep<Recorder>();
    auto& opener = Keep<Opener>();
    opener.next_log = &next_log;
    opener.closes = k.closes;
    const Hwnd first = ws().CreateWindow(u"Opener", nullptr, WS_VISIBLE, {0, 0, 240, 320}, {});
    ws().SetUserData(first, &opener);
    ws().SetFocus(first);
    opener.own.seen.clear();
    ASSERT_TRUE(device_.Backend().AddScript(std::string(k.gesture) + "\n"));
    device_.RunUntilIdle();
    ASSERT_TRUE(ws().IsWindow(opener.next));
    const std::initializer_list<uint32_t> ids{k.ids[0], k.ids[1], k.ids[2]};
    EXPECT_EQ(next_log.Ids(ids), std::vector<uint32_t>{});
    if (!k.closes) {
      EXPECT_EQ(opener.own.Ids(ids).size(), 1 + k.rest);
    }
    // The next gesture starts on the new window, and all of it is the new window's.
    ASSERT_TRUE(device_.Backend().AddScript(std::string(k.gesture) + "\n"));
    device_.RunUntilIdle();
    EXPECT_EQ(next_log.Ids(ids).size(), k.ids == kKeys ? 5u : 6u);
    ws().DestroyWindow(opener.next);
    if (ws().IsWindow(first)) ws().DestroyWindow(first);
  }
}

// Records each key press with the key's state as it is while the press is handled.
struct KeyLog {
  std::vector<std::pair<bool, bool>> presses;  // (auto-repeat, key still down)
};
intptr_t KeyProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  if (msg.id == WM_KEYDOWN) {
    auto* log = static_cast<KeyLog*>(ws.GetUserData(hwnd));
    log->presses.emplace_back((msg.lParam & (intptr_t{1} << 30)) != 0,
                              (ws.GetKeyState(static_cast<uint32_t>(msg.wParam)) & 0x8000) != 0);
  }
  return ws.DefWindowProc(hwnd, msg);
}

TEST_F(WindowSystemTest, KeyStateIsTheStateWhenAsked) {
  WindowClass c;
  c.name = u"Keys";
  c.proc = KeyProc;
  ASSERT_TRUE(ws().RegisterClass(c));
  auto& log = Keep<KeyLog>();
  const Hwnd h = ws().CreateWindow(u"Keys", nullptr, WS_VISIBLE, {0, 0, 10, 10}, {});
  ws().SetUserData(h, &log);
  ws().SetFocus(h);
  ASSERT_TRUE(device_.Backend().AddScript("key down repeat 3"));
  device_.RunLoop();
  // The release was queued with the presses: while they are handled the key is up already.
  EXPECT_EQ(log.presses,
            (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}, {true, false}}));
}

TEST_F(WindowSystemTest, TypingAndHelpReachTheFocusedWindow) {
  auto& r = Keep<Recorder>();
  const Hwnd h = MakeWindow(&r);
  ws().SetFocus(h);
  r.seen.clear();
  ASSERT_TRUE(device_.Backend().AddScript("type h\xC3\xA9\nkey 0x41\nhelp\n"));
  device_.RunLoop();
  std::u16string typed;
  for (const Seen& s : r.seen) {
    if (s.id == WM_CHAR) typed.push_back(static_cast<char16_t>(s.wParam));
  }
  EXPECT_EQ(typed, u"h\u00e9a");  // the key press of A is translated to its character
  EXPECT_EQ(r.Ids({WM_HELP}).size(), 1u);
}

// On the desktop the characters come from text input through any layout: a key press then
// makes characters only for the keys that are not printable.
TEST(DesktopTypingTest, KeyPressesMakeNoPrintableCharactersWhenTheBackendTypes) {
  Recorder r;  // outlives the window system, which tells its windows when it goes
  HeadlessWorld world;
  HeadlessOptions options;
  options.makes_characters = true;
  options.on_stuck = [](std::string_view) {};
  HeadlessBackend backend(world, options);
  WindowSystem ws(backend, nullptr, 1);
  WindowClass c;
  c.name = u"Recorder";
  c.proc = RecordingProc;
  ASSERT_TRUE(ws.RegisterClass(c));
  const Hwnd h = ws.CreateWindow(u"Recorder", nullptr, WS_VISIBLE, {0, 0, 240, 320}, {});
  ws.SetUserData(h, &r);
  ws.SetFocus(h);
  ASSERT_TRUE(backend.AddScript("key 0x41\nkey 0x31\nkey 0x20\ntype \xC3\xA9\nkey 0x0D\nkey 0x08"));
  QueuedMessage m;
  while (ws.GetMessage(m)) {
    ws.TranslateMessage(m);
    ws.DispatchMessage(m);
  }
  std::u16string typed;
  for (const Seen& s : r.seen) {
    if (s.id == WM_CHAR) typed.push_back(static_cast<char16_t>(s.wParam));
  }
  EXPECT_EQ(typed, u"\u00e9\r\b");
  EXPECT_EQ(r.Ids({WM_KEYDOWN}).size(), 5u);  // the keys themselves still arrive
}

// The wheel reaches the window under the pointer, not the focus; a notch is three line steps
// of its bar and a window without the bar hands the wheel to its parent.
TEST_F(WindowSystemTest, TheWheelScrollsTheBarUnderThePointer) {
  auto& parent_log = Keep<Recorder>();
  auto& barred_log = Keep<Recorder>();
  auto& plain_log = Keep<Recorder>();
  const Hwnd parent = MakeWindow(&parent_log);
  const Hwnd barred = MakeWindow(&barred_log, {0, 0, 120, 320},
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, parent);
  const Hwnd plain = MakeWindow(&plain_log, {120, 0, 240, 320}, WS_CHILD | WS_VISIBLE, parent);
  ws().SetScrollInfo(barred, SB_VERT, ScrollInfo{0, 99, 30, 0, 0}, true);
  ws().SetScrollInfo(barred, SB_HORZ, ScrollInfo{0, 99, 30, 0, 0}, true);
  ws().SetFocus(plain);
  struct Case {
    int32_t delta;
    uintptr_t keys;
    uint32_t id;
    std::vector<uintptr_t> codes;
  };
  const Case cases[] = {
      {-WHEEL_DELTA, 0, WM_VSCROLL, {SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}},
      {2 * WHEEL_DELTA, 0, WM_VSCROLL, {0, 0, 0, 0, 0, 0, SB_ENDSCROLL}},
      {WHEEL_DELTA / 4, 0, WM_VSCROLL, {SB_LINEUP, SB_ENDSCROLL}},  // a fine turn: one line
      {-WHEEL_DELTA, MK_SHIFT, WM_HSCROLL, {SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}},
  };
  for (const Case& c : cases) {
    barred_log.seen.clear();
    ws().InjectWheel({40, 100}, c.delta, c.keys);
    device_.RunUntilIdle();
    std::vector<uintptr_t> codes;
    for (const Seen& s : barred_log.seen) {
      if (s.id == WM_VSCROLL || s.id == WM_HSCROLL) {
        EXPECT_EQ(s.id, c.id);
        codes.push_back(s.wParam);
      }
    }
    EXPECT_EQ(codes, c.codes) << "turn " << c.delta << " keys " << c.keys;
  }
  EXPECT_TRUE(plain_log.Ids({WM_MOUSEWHEEL}).empty());
  // Over the window without a bar: it and then its parent see the wheel, at the pointer.
  parent_log.seen.clear();
  ws().InjectWheel({200, 100}, -WHEEL_DELTA, 0);
  device_.RunUntilIdle();
  EXPECT_EQ(plain_log.Ids({WM_MOUSEWHEEL}).size(), 1u);
  ASSERT_EQ(parent_log.Ids({WM_MOUSEWHEEL}).size(), 1u);
  for (const Seen& s : parent_log.seen) {
    if (s.id == WM_MOUSEWHEEL) {
      EXPECT_EQ(PointFromParam(s.lParam), (Point{200, 100}));
    }
  }
  // A disabled window (a modal dialog's owner) and its children take no wheel.
  ws().EnableWindow(parent, false);
  barred_log.seen.clear();
  ws().InjectWheel({40, 100}, -WHEEL_DELTA, 0);
  device_.RunUntilIdle();
  EXPECT_TRUE(barred_log.seen.empty());
}

// The desktop window's close button closes what the user sees in front: a dialog, never the
// window beneath it; after the user left, the window that was active.
TEST_F(WindowSystemTest, CloseGoesToTheActiveTopLevelWindow) {
  EXPECT_FALSE(ws().InjectClose());  // nothing to close
  auto& main_log = Keep<Recorder>();
  auto& dialog_log = Keep<Recorder>();
  auto& child_log = Keep<Recorder>();
  const Hwnd main = MakeWindow(&main_log);
  const Hwnd dialog = MakeWindow(&dialog_log, {20, 20, 200, 200}, WS_VISIBLE);
  const Hwnd child = MakeWindow(&child_log, {0, 0, 50, 50}, WS_CHILD | WS_VISIBLE, dialog);
  ws().SetActiveWindow(dialog);
  ws().SetFocus(child);
  ws().InjectLeave();
  ASSERT_TRUE(ws().InjectClose());
  device_.RunUntilIdle();
  EXPECT_EQ(dialog_log.Ids({WM_CLOSE}).size(), 1u);
  EXPECT_TRUE(main_log.Ids({WM_CLOSE}).empty());
  EXPECT_TRUE(child_log.Ids({WM_CLOSE}).empty());
  EXPECT_FALSE(ws().IsWindow(dialog));  // the default procedure destroys it
  ws().InjectReturn();
  ws().SetActiveWindow(main);
  ASSERT_TRUE(ws().InjectClose());
  device_.RunUntilIdle();
  EXPECT_EQ(main_log.Ids({WM_CLOSE}).size(), 1u);
}

TEST_F(WindowSystemTest, MessagePosIsThePenAtPosting) {
  auto& r = Keep<Recorder>();
  const Hwnd h = MakeWindow(&r);
  ws().InjectPen(WindowSystem::PenAction::kMove, {11, 22});
  ws().PostMessage(h, kFirst);
  ws().InjectPen(WindowSystem::PenAction::kMove, {33, 44});
  QueuedMessage m;
  ASSERT_TRUE(ws().PeekMessage(m, h, true));
  EXPECT_EQ(m.msg.id, kFirst);
  EXPECT_EQ(ws().GetMessagePos(), (Point{11, 22}));
  EXPECT_EQ(ws().GetQueueStatus(QS_MOUSEMOVE) >> 16, QS_MOUSEMOVE);
}

TEST_F(WindowSystemTest, AScreenResizeTellsEveryTopLevelWindow) {
  auto& r = Keep<Recorder>();
  MakeWindow(&r);
  ASSERT_TRUE(device_.Backend().AddScript("resize 320 240"));
  device_.RunLoop();
  bool told = false;
  for (const Seen& s : r.seen)
    told = told || (s.id == WM_SETTINGCHANGE && s.wParam == SETTINGCHANGE_RESET);
  EXPECT_TRUE(told);
  EXPECT_EQ(ws().GetSystemMetrics(SM_CXSCREEN), 320);
  EXPECT_EQ(ws().Screen().Height(), 240);
}

TEST_F(WindowSystemTest, DestroyingAParentDestroysChildrenAndOwnedWindows) {
  auto& parent = Keep<Recorder>();
  auto& child = Keep<Recorder>();
  auto& owned = Keep<Recorder>();
  const Hwnd p = MakeWindow(&parent);
  const Hwnd c = MakeWindow(&child, {0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, p);
  const Hwnd o = MakeWindow(&owned, {0, 0, 10, 10}, WS_VISIBLE, p);
  EXPECT_EQ(ws().GetParent(c), p);
  EXPECT_EQ(ws().GetParent(o), p);
  EXPECT_TRUE(ws().DestroyWindow(p));
  EXPECT_FALSE(ws().IsWindow(c));
  EXPECT_FALSE(ws().IsWindow(o));
  EXPECT_EQ(child.Ids({WM_DESTROY, WM_NCDESTROY}),
            (std::vector<uint32_t>{WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(ws().LiveWindowCount(), 0u);
  // Messages posted to a destroyed window are gone with it.
  EXPECT_FALSE(ws().PostMessage(p, kFirst));
}

TEST_F(WindowSystemTest, PaintingErasesWithTheClassBrushInsideTheVisibleRegion) {
  auto& back = Keep<Recorder>();
  auto& front = Keep<Recorder>();
  MakeWindow(&back, {0, 0, 240, 320});
  MakeWindow(&front, {50, 50, 100, 100}, WS_VISIBLE | WS_BORDER);
  device_.RunUntilIdle();
  EXPECT_EQ(ws().Screen().GetPixel(10, 10), Rgb(255, 255, 255));
  EXPECT_EQ(ws().Screen().GetPixel(50, 50), Rgb(0, 0, 0));  // the border
  EXPECT_EQ(ws().Screen().GetPixel(60, 60), Rgb(255, 255, 255));
  EXPECT_EQ(back.Ids({WM_PAINT}).size(), 1u);
  EXPECT_EQ(front.Ids({WM_PAINT}).size(), 1u);
}

TEST(HeadlessOptionsTest, PlatformAndLanguageAreSetPerTest) {
  HeadlessWorld world;
  HeadlessOptions options;
  options.platform_name = u"Smartphone";
  options.ui_language = 0xC07;
  HeadlessBackend backend(world, options);
  WindowSystem ws(backend, nullptr);
  char16_t name[260];
  ASSERT_TRUE(ws.GetPlatformType(name, 260));
  EXPECT_EQ(std::u16string(name), u"Smartphone");
  char16_t small[4];
  ASSERT_TRUE(ws.GetPlatformType(small, 4));
  EXPECT_EQ(std::u16string(small), u"Sma");
  EXPECT_EQ(ws.GetUserDefaultUILanguage(), 0xC07);
  HeadlessOptions unknown;
  unknown.platform_name.clear();
  HeadlessBackend silent(world, unknown);
  WindowSystem other(silent, nullptr);
  EXPECT_FALSE(other.GetPlatformType(name, 260));
}

TEST_F(WindowSystemTest, ShowingATopLevelWindowActivatesIt) {
  auto& a = Keep<Recorder>();
  auto& b = Keep<Recorder>();
  const Hwnd first = MakeWindow(&a);
  EXPECT_EQ(ws().GetActiveWindow(), first);
  const Hwnd hidden = MakeWindow(&b, {0, 0, 10, 10}, 0);
  EXPECT_EQ(ws().GetActiveWindow(), first);
  ws().ShowWindow(hidden, SW_SHOW);
  EXPECT_EQ(ws().GetActiveWindow(), hidden);
  EXPECT_EQ(a.seen.back().id, WM_ACTIVATE);
  EXPECT_EQ(a.seen.back().wParam, WA_INACTIVE);
  EXPECT_EQ(static_cast<uint64_t>(a.seen.back().lParam), hidden.value);
}

// The activation does not vanish with the active window: a window that goes (destroyed or
// hidden) hands it to its owner when that can take it, else to the frontmost window that can;
// a window that is disabled or never activated is passed over.
TEST_F(WindowSystemTest, TheActivationPassesOnWhenTheActiveWindowGoes) {
  auto& main_log = Keep<Recorder>();
  auto& other_log = Keep<Recorder>();
  const Hwnd main = MakeWindow(&main_log);
  const Hwnd child = MakeWindow(nullptr, {0, 0, 100, 100}, WS_VISIBLE | WS_CHILD, main);
  const Hwnd other = MakeWindow(&other_log);
  const Hwnd bar = MakeWindow(nullptr, {0, 300, 240, 320});
  ws().SetExStyle(bar, WS_EX_NOACTIVATE);
  // An unowned popup over both, like a splash: the frontmost that can take it is `other`.
  const Hwnd splash = MakeWindow(nullptr);
  ASSERT_EQ(ws().GetActiveWindow(), splash);
  ws().SetWindowPos(bar, WindowSystem::kHwndTop, {}, SWP_NOMOVE | SWP_NOSIZE);
  ws().DestroyWindow(splash);
  EXPECT_EQ(ws().GetActiveWindow(), other);
  // Deactivated by the bar (its recorder came after its own activation), then activated.
  ASSERT_EQ(other_log.Ids({WM_ACTIVATE}).size(), 2u);
  const auto told = std::find_if(other_log.seen.rbegin(), other_log.seen.rend(),
                                 [](const Seen& s) { return s.id == WM_ACTIVATE; });
  EXPECT_EQ(told->wParam, WA_ACTIVE);
  // A dialog owned by `main` gives it back to `main`, not to the frontmost window.
  const Hwnd dialog = MakeWindow(nullptr);
  ASSERT_TRUE(ws().SetOwner(dialog, main));
  ws().SetFocus(child);
  ws().SetActiveWindow(dialog);
  ws().DestroyWindow(dialog);
  EXPECT_EQ(ws().GetActiveWindow(), main);
  // Hidden, `main` passes it to `other`; a disabled `other` is passed over when it goes too.
  ws().ShowWindow(main, SW_HIDE);
  EXPECT_EQ(ws().GetActiveWindow(), other);
  ws().ShowWindow(main, SW_SHOW);
  ASSERT_EQ(ws().GetActiveWindow(), main);
  ws().EnableWindow(other, false);
  ws().DestroyWindow(main);
  EXPECT_EQ(ws().GetActiveWindow(), Hwnd{});
}

// While the user is in another program the window to come back to follows the same rule, and
// the return activates it.
TEST_F(WindowSystemTest, TheReturnActivatesTheSuccessorOfAWindowThatWentMeanwhile) {
  auto& main_log = Keep<Recorder>();
  const Hwnd main = MakeWindow(&main_log);
  const Hwnd splash = MakeWindow(nullptr);
  ASSERT_EQ(ws().GetActiveWindow(), splash);
  ws().InjectLeave();
  ws().DestroyWindow(splash);
  EXPECT_EQ(ws().GetActiveWindow(), Hwnd{});
  main_log.seen.clear();
  ws().InjectReturn();
  EXPECT_EQ(ws().GetActiveWindow(), main);
  ASSERT_FALSE(main_log.seen.empty());
  EXPECT_EQ(main_log.Ids({WM_ACTIVATE}).size(), 1u);
}

}  // namespace
}  // namespace scryva::ui
