// The cost of one task switch and of one call handed to the main task, beside the C library's
// swapcontext for scale.

#include <ucontext.h>

#include <cstdio>
#include <vector>

#include "bench/bench_timer.h"
#include "platform/services.h"
#include "platform/stack_switch.h"
#include "platform/task_stack.h"
#include "runtime/drive_loops.h"
#include "runtime/engine_context.h"
#include "runtime/main_call_message.h"
#include "runtime/main_task_call.h"
#include "runtime/task.h"
#include "runtime/task_handle.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr int kRounds = 1'000'000;
constexpr int kRepeats = 7;

// A worker that runs `body` once per start.
template <class Body>
class BodyTask final : public Task {
 public:
  BodyTask(EngineContext& ctx, Body body)
      : Task(ctx, 4096, 1024, kMaxTaskStackRequest), body_(body) {}
  void Run(EngineContext& ctx) override { body_(ctx); }

 private:
  Body body_;
};

// Runs a fresh worker with `body` to its end, driving it from the main task with bare
// switches or with a drive loop (which also serves posted calls); seconds taken.
template <class Body>
double TimeWorker(EngineContext& ctx, bool drive_loop, Body body) {
  double seconds = 0;
  TryRun(ctx, [&] {
    seconds = bench::BestSeconds(kRepeats, [&] {
      TaskHandle task = MakeTask<BodyTask<Body>>(ctx, body);
      task.Start();
      if (drive_loop) {
        RunTasksUntil(ctx, [&] { return task->IsFinished(); });
      } else {
        while (!ctx.Scheduler().OnlyMainTaskRunnable()) ctx.Scheduler().SwitchTask();
      }
    });
  });
  return seconds;
}

// Two executions passing the processor back and forth with the bare platform switch.
double TimePlatformSwitch() {
  struct PingPong {
    platform::StackContext thread;
    platform::StackContext side;
    platform::TaskStack stack = platform::TaskStack::Map(64 * 1024);
    static void Entry(void* argument) {
      auto& self = *static_cast<PingPong*>(argument);
      for (;;) platform::SwitchStacks(self.side, self.thread);
    }
  } pair;
  return bench::BestSeconds(kRepeats, [&] {
    pair.side.Prepare(pair.stack.Low(), pair.stack.High(), &PingPong::Entry, &pair);
    for (int i = 0; i < kRounds; ++i) platform::SwitchStacks(pair.thread, pair.side);
  });
}

ucontext_t thread_context;
ucontext_t side_context;

void SwapContextSide() {
  for (;;) swapcontext(&side_context, &thread_context);
}

double TimeSwapContext() {
  std::vector<char> stack(64 * 1024);
  return bench::BestSeconds(kRepeats, [&] {
    getcontext(&side_context);
    side_context.uc_stack.ss_sp = stack.data();
    side_context.uc_stack.ss_size = stack.size();
    side_context.uc_link = nullptr;
    makecontext(&side_context, &SwapContextSide, 0);
    for (int i = 0; i < kRounds; ++i) swapcontext(&thread_context, &side_context);
  });
}

void PrintNanoseconds(const char* what, double seconds, double operations) {
  std::printf("%-52s %10.1f ns\n", what, seconds * 1e9 / operations);
}

}  // namespace

int main() {
  platform::SystemServices services;
  auto ctx = EngineContext::Create(nullptr, services.Get());

  // Each round is two switches: the worker yields to the main task, which yields back.
  const double switch_seconds = TimeWorker(*ctx, false, [](EngineContext& c) {
    for (int i = 0; i < kRounds; ++i) c.Scheduler().SwitchTask();
  });
  const double call_seconds = TimeWorker(*ctx, false, [](EngineContext& c) {
    int sum = 0;
    for (int i = 0; i < kRounds; ++i) sum += CallOnMainTask(c, [i] { return i & 1; });
    bench::KeepAlive(sum);
  });
  constexpr int kPostedRounds = kRounds / 10;
  const double posted_seconds = TimeWorker(*ctx, true, [](EngineContext& c) {
    int sum = 0;
    for (int i = 0; i < kPostedRounds; ++i) {
      sum += PostMainCallAndWait(c, [i] { return i & 1; });
    }
    bench::KeepAlive(sum);
  });
  const double platform_seconds = TimePlatformSwitch();
  const double swapcontext_seconds = TimeSwapContext();

  std::printf("%d rounds, best of %d\n", kRounds, kRepeats);
  PrintNanoseconds("task switch (SwitchTask, worker <-> main task)", switch_seconds,
                   2.0 * kRounds);
  PrintNanoseconds("platform stack switch alone", platform_seconds, 2.0 * kRounds);
  PrintNanoseconds("swapcontext, for scale", swapcontext_seconds, 2.0 * kRounds);
  PrintNanoseconds("RunOnMainTask round trip (CallOnMainTask)", call_seconds, kRounds);
  PrintNanoseconds("posted main-task call round trip", posted_seconds, kPostedRounds);
  bench::PrintRatio("swapcontext / task switch", swapcontext_seconds, switch_seconds);
  return 0;
}
