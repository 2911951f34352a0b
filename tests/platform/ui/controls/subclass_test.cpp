// Subclassing: a replaced procedure sees the controls' keys and taps first, may keep them, and
// passes the rest on to the control's own procedure.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/controls/tree_view.h"
#include "tests/platform/ui/controls/control_panel.h"

namespace scryva::ui {
namespace {

using namespace testing;

// The previous procedure and what the subclass saw, found through the window's user data.
struct Subclass {
  WindowProc previous = nullptr;
  std::vector<uint32_t> keys;
};

intptr_t DigitsToStars(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* sub = static_cast<Subclass*>(ws.GetUserData(hwnd));
  if (msg.id == WM_KEYDOWN) sub->keys.push_back(static_cast<uint32_t>(msg.wParam));
  if (msg.id == WM_CHAR && msg.wParam >= u'0' && msg.wParam <= u'9')
    return ws.CallWindowProc(sub->previous, hwnd, Msg{WM_CHAR, u'#', msg.lParam});
  // The Left key is kept from the control.
  if (msg.id == WM_KEYDOWN && msg.wParam == VK_LEFT) return 0;
  return ws.CallWindowProc(sub->previous, hwnd, msg);
}

TEST(SubclassTest, AReplacedProcedureSeesKeysAndCharactersFirst) {
  Subclass sub;  // outlives the windows, whose destruction still reaches the subclass
  HeadlessWorld world;
  HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32});
  WindowSystem& ws = device.System();
  PanelLog log;
  ControlPanel panel(ws, log);
  const Hwnd edit = panel.Get(kEdit);
  ws.SetUserData(edit, &sub);
  sub.previous = ws.SetWindowProc(edit, DigitsToStars);
  ASSERT_EQ(sub.previous, EditProc);
  ws.SetFocus(edit);
  ws.SendMessage(edit, EM_SETSEL, 4096, 0);
  for (const char16_t c : std::u16string(u"a1b2")) ws.InjectChar(c);
  device.RunUntilIdle();
  char16_t text[16];
  ws.GetWindowText(edit, text, 16);
  EXPECT_EQ(std::u16string(text), u"a#b#");
  const auto press = [&](uint32_t key) {
    ws.InjectKey(key, true, false);
    ws.InjectKey(key, false, false);
    device.RunUntilIdle();
    uint32_t start = 0, end = 0;
    ws.SendMessage(edit, EM_GETSEL, reinterpret_cast<uintptr_t>(&start),
                   reinterpret_cast<intptr_t>(&end));
    return start;
  };
  EXPECT_EQ(press(VK_LEFT), 4u);  // kept by the subclass
  EXPECT_EQ(press(VK_HOME), 0u);  // passed on
  EXPECT_EQ(sub.keys, (std::vector<uint32_t>{VK_LEFT, VK_HOME}));
}

}  // namespace
}  // namespace scryva::ui
