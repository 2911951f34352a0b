#pragma once
// Switching the processor between stacks of the one thread.

#include <cstddef>

namespace scryva::platform {

class StackContext;
void SwitchStacks(StackContext& from, StackContext& to);
[[noreturn]] void SwitchStacksForGood(StackContext& from, StackContext& to);

// The saved state of an execution that is not running: its stack pointer (its registers are
// saved on its own stack), and what the C++ runtime and the address sanitizer keep per
// stack. Each execution keeps its own exception state, so an exception that is being thrown
// or handled on one stack is invisible on every other (std::uncaught_exceptions() counts only
// the running execution's exceptions).
//
// A default-built context stands for the execution that is running when it is first switched
// away from (the thread's own stack); Prepare makes one that starts a function on a stack of
// its own.
class StackContext {
 public:
  StackContext() = default;
  StackContext(const StackContext&) = delete;
  StackContext& operator=(const StackContext&) = delete;

  // Arranges that the next switch to this context calls entry(argument) on the stack
  // [low, high). `entry` must never return: it leaves by SwitchStacksForGood.
  void Prepare(std::byte* low, std::byte* high, void (*entry)(void*), void* argument);

 private:
  friend void SwitchStacks(StackContext& from, StackContext& to);
  friend void SwitchStacksForGood(StackContext& from, StackContext& to);

  // The C++ runtime's per-thread exception record, saved while this execution is suspended.
  struct ExceptionState {
    void* caught_exceptions = nullptr;
    unsigned int uncaught_exceptions = 0;
  };

  // Completes a switch on the stack that was switched to.
  void ArriveHere();
  // The first function a prepared context runs.
  static void Enter(StackContext* self);

  void* stack_pointer_ = nullptr;
  std::byte* low_ = nullptr;   // known for prepared stacks; learnt for the thread's own
  std::byte* high_ = nullptr;
  void* fake_stack_ = nullptr;             // the sanitizer's state of this stack
  StackContext* came_from_ = nullptr;      // who switched to this context last
  void (*entry_)(void*) = nullptr;
  void* argument_ = nullptr;
  ExceptionState exceptions_;
};

// Suspends the running execution into `from` and resumes `to`. Returns when some execution
// switches back to `from`.
void SwitchStacks(StackContext& from, StackContext& to);

// The same for an execution that has ended: `from` is never resumed, and its stack may be
// released as soon as another execution runs.
[[noreturn]] void SwitchStacksForGood(StackContext& from, StackContext& to);

// True while the running execution is inside a C++ catch block.
bool InsideCatchBlock();

}  // namespace scryva::platform
