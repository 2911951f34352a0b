// Fuzzes the window system with handlers that destroy windows and timers, their own among
// them, while messages, timers and input are in flight. Nothing may be touched after it is
// freed, and the loop always ends.

#include <cstdint>
#include <vector>

#include "platform/ui/backends/headless_backend.h"
#include "platform/ui/window_system.h"

namespace {

using namespace scryva::ui;

struct Plan {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  std::vector<Hwnd> windows;
  int budget = 400;
  uint8_t Next() { return size ? data[at++ % size] : 0; }
};

Hwnd Pick(Plan& plan) {
  if (plan.windows.empty()) return {};
  return plan.windows[plan.Next() % plan.windows.size()];
}

void Act(WindowSystem& ws, Plan& plan, Hwnd self) {
  if (--plan.budget < 0) {
    ws.PostQuitMessage(0);
    return;
  }
  const uint8_t op = plan.Next();
  switch (op % 10) {
    case 0:
      ws.DestroyWindow(self);
      break;
    case 1:
      ws.DestroyWindow(Pick(plan));
      break;
    case 2:
      ws.KillTimer(self, plan.Next() % 3);
      break;
    case 3:
      ws.SetTimer(Pick(plan), plan.Next() % 3, 10 + plan.Next());
      break;
    case 4:
      ws.PostMessage(Pick(plan), WM_USER + plan.Next() % 3);
      break;
    case 5:
      if (plan.budget % 3 == 0) ws.SendMessage(Pick(plan), WM_USER);
      break;
    case 6: {
      const Hwnd parent = Pick(plan);
      const Hwnd made =
          ws.CreateWindow(u"F", nullptr, WS_VISIBLE | ((op & 0x10) && parent ? WS_CHILD : 0),
                          {plan.Next(), plan.Next(), plan.Next() + 10, plan.Next() + 10}, parent);
      if (made) {
        ws.SetUserData(made, &plan);
        plan.windows.push_back(made);
      }
      break;
    }
    case 7:
      ws.InvalidateRect(Pick(plan), nullptr, true);
      break;
    case 8:
      ws.SetCapture(Pick(plan));
      break;
    default:
      ws.SetFocus(Pick(plan));
      break;
  }
}

intptr_t FuzzProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* plan = static_cast<Plan*>(ws.GetUserData(hwnd));
  if (plan && msg.id != WM_NCDESTROY && msg.id != WM_DESTROY) Act(ws, *plan, hwnd);
  if (!ws.IsWindow(hwnd)) return 0;
  return ws.DefWindowProc(hwnd, msg);
}

void TimerCallback(WindowSystem& ws, Hwnd hwnd, uintptr_t id, uint64_t) {
  auto* plan = static_cast<Plan*>(ws.GetUserData(hwnd));
  if (plan && (plan->Next() & 1)) ws.KillTimer(hwnd, id);
  if (plan) Act(ws, *plan, hwnd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeadlessWorld world;
  HeadlessBackend backend(world, HeadlessOptions{{}, {}, [](std::string_view) {}});
  Plan plan{data, size, 0, {}, 400};
  {
    WindowSystem ws(backend, nullptr);
    WindowClass c;
    c.name = u"F";
    c.proc = FuzzProc;
    c.background = ws.Graphics().GetSysColorBrush(COLOR_WINDOW);
    ws.RegisterClass(c);
    for (int i = 0; i < 3; ++i) {
      const Hwnd h = ws.CreateWindow(u"F", nullptr, WS_VISIBLE,
                                     {i * 30, i * 40, i * 30 + 100, i * 40 + 120}, {});
      if (!h) continue;
      ws.SetUserData(h, &plan);
      plan.windows.push_back(h);
      ws.SetTimer(h, 1, 50, (i & 1) ? TimerCallback : nullptr);
    }
    for (size_t i = 0; i < size && i < 64; ++i) {
      ScriptStep step;
      step.kind = (data[i] & 1) ? ScriptStep::Kind::kTap : ScriptStep::Kind::kKey;
      step.from = {data[i] % 240, (data[i] * 7) % 320};
      step.key = VK_DOWN;
      step.delay_ms = data[i] % 40;
      backend.AddStep(step);
    }
    QueuedMessage m;
    while (ws.GetMessage(m)) ws.DispatchMessage(m);
  }
  return 0;
}
