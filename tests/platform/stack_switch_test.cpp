#include "platform/stack_switch.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/task_stack.h"

namespace scryva::platform {
namespace {

// One side execution on a stack of its own, driven by the test on the thread's stack.
struct Fiber {
  StackContext thread;
  StackContext own;
  TaskStack stack = TaskStack::Map(256 * 1024);
  std::vector<std::string> log;
  void (*body)(Fiber&) = nullptr;
  bool finished = false;

  void Start(void (*fiber_body)(Fiber&)) {
    body = fiber_body;
    own.Prepare(stack.Low(), stack.High(), &Entry, this);
    SwitchStacks(thread, own);
  }
  void Resume() { SwitchStacks(thread, own); }
  void Yield() { SwitchStacks(own, thread); }

  static void Entry(void* argument) {
    auto& fiber = *static_cast<Fiber*>(argument);
    fiber.body(fiber);
    fiber.finished = true;
    SwitchStacksForGood(fiber.own, fiber.thread);
  }
};

TEST(StackSwitchTest, ExecutionsInterleaveAndKeepTheirLocals) {
  Fiber fiber;
  ASSERT_TRUE(fiber.stack.IsMapped());
  fiber.Start([](Fiber& self) {
    const TaskStack& stack = self.stack;
    for (int i = 0; i < 3; ++i) {
      // The body really runs on its own stack.
      const std::byte* here = CurrentStackPosition();
      self.log.push_back(here > stack.Low() && here < stack.High() ? "on own stack"
                                                                    : "on a foreign stack");
      self.log.push_back("fiber " + std::to_string(i));
      self.Yield();
    }
  });
  for (int i = 0; !fiber.finished; ++i) {
    fiber.log.push_back("thread " + std::to_string(i));
    fiber.Resume();
  }
  EXPECT_EQ(fiber.log, (std::vector<std::string>{"on own stack", "fiber 0", "thread 0",
                                                  "on own stack", "fiber 1", "thread 1",
                                                  "on own stack", "fiber 2", "thread 2"}));
}

// While the thread's stack unwinds an exception, the other execution sees none in flight,
// and an exception it throws and catches leaves the thread's unwinding undisturbed.
TEST(StackSwitchTest, EachExecutionKeepsItsOwnExceptionState) {
  Fiber fiber;
  fiber.Start([](Fiber& self) {
    self.Yield();
    self.log.push_back("fiber sees " + std::to_string(std::uncaught_exceptions()));
    try {
      throw std::runtime_error("inner");
    } catch (const std::exception& e) {
      self.log.push_back(std::string("fiber caught ") + e.what());
    }
    self.Yield();
  });
  struct SwitchesWhileUnwinding {
    Fiber& fiber;
    ~SwitchesWhileUnwinding() {
      fiber.log.push_back("thread sees " + std::to_string(std::uncaught_exceptions()));
      fiber.Resume();
      fiber.log.push_back("thread sees " + std::to_string(std::uncaught_exceptions()));
    }
  };
  try {
    SwitchesWhileUnwinding switcher{fiber};
    throw std::runtime_error("outer");
  } catch (const std::exception& e) {
    fiber.log.push_back(std::string("thread caught ") + e.what());
  }
  EXPECT_EQ(fiber.log, (std::vector<std::string>{"thread sees 1", "fiber sees 0",
                                                  "fiber caught inner", "thread sees 1",
                                                  "thread caught outer"}));
  fiber.Resume();
  EXPECT_TRUE(fiber.finished);
}

TEST(StackSwitchTest, InsideCatchBlockHoldsOnlyInTheHandler) {
  EXPECT_FALSE(InsideCatchBlock());
  bool inside = false;
  try {
    throw std::runtime_error("x");
  } catch (const std::exception&) {
    inside = InsideCatchBlock();
  }
  EXPECT_TRUE(inside);
  EXPECT_FALSE(InsideCatchBlock());
}

TEST(StackSwitchTest, FreshExecutionStartsWithTheFloatingPointModesOfItsMaker) {
  Fiber fiber;
  static double result;
  volatile double one = 1.0;
  volatile double three = 3.0;
  const double nearest = one / three;
  fiber.Start([](Fiber& self) {
    volatile double a = 1.0;
    volatile double b = 3.0;
    result = a / b;
    self.Yield();
  });
  EXPECT_EQ(result, nearest);
  fiber.Resume();
}

}  // namespace
}  // namespace scryva::platform
