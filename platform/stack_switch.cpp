#include "platform/stack_switch.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/sanitizer.h"

#if !defined(__x86_64__)
#error "the stack switch is written for x86-64"
#endif

// scryva_swap_stacks(save, load): pushes the callee-saved registers and the floating-point
// control words on the running stack, stores the stack pointer in *save, loads `load` as the
// stack pointer and pops the same record from there. The record of a context that has never
// run is built by StackContext::Prepare and "returns" into scryva_stack_start.
//
// scryva_stack_start: calls r13(r12) on a fresh stack; its return address is undefined in the
// unwind tables, so every unwinder and debugger stops there.
asm(R"(
    .pushsection .text
    .p2align 4
    .globl scryva_swap_stacks
    .hidden scryva_swap_stacks
    .type scryva_swap_stacks, @function
scryva_swap_stacks:
    .cfi_startproc
    pushq %rbp
    .cfi_adjust_cfa_offset 8
    pushq %rbx
    .cfi_adjust_cfa_offset 8
    pushq %r12
    .cfi_adjust_cfa_offset 8
    pushq %r13
    .cfi_adjust_cfa_offset 8
    pushq %r14
    .cfi_adjust_cfa_offset 8
    pushq %r15
    .cfi_adjust_cfa_offset 8
    subq $8, %rsp
    .cfi_adjust_cfa_offset 8
    stmxcsr (%rsp)
    fnstcw 4(%rsp)
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    ldmxcsr (%rsp)
    fldcw 4(%rsp)
    addq $8, %rsp
    .cfi_adjust_cfa_offset -8
    popq %r15
    .cfi_adjust_cfa_offset -8
    popq %r14
    .cfi_adjust_cfa_offset -8
    popq %r13
    .cfi_adjust_cfa_offset -8
    popq %r12
    .cfi_adjust_cfa_offset -8
    popq %rbx
    .cfi_adjust_cfa_offset -8
    popq %rbp
    .cfi_adjust_cfa_offset -8
    ret
    .cfi_endproc
    .size scryva_swap_stacks, .-scryva_swap_stacks

    .p2align 4
    .globl scryva_stack_start
    .hidden scryva_stack_start
    .type scryva_stack_start, @function
scryva_stack_start:
    .cfi_startproc
    .cfi_undefined rip
    movq %r12, %rdi
    callq *%r13
    ud2
    .cfi_endproc
    .size scryva_stack_start, .-scryva_stack_start
    .popsection
)");

extern "C" void scryva_swap_stacks(void** save, void* load);
extern "C" void scryva_stack_start();

namespace scryva::platform {
namespace {

// The C++ runtime's per-thread exception record (the Itanium C++ ABI's __cxa_eh_globals):
// the stack of exceptions being handled and the count of those being thrown.
struct ExceptionGlobals {
  void* caught_exceptions;
  unsigned int uncaught_exceptions;
};

ExceptionGlobals& Globals() {
  return *reinterpret_cast<ExceptionGlobals*>(abi::__cxa_get_globals());
}

// The words that scryva_swap_stacks pops, lowest address first.
struct SwitchRecord {
  uint32_t mxcsr;
  uint16_t x87_control;
  uint16_t padding;
  uint64_t r15, r14, r13, r12, rbx, rbp;
  uint64_t return_address;
  uint64_t alignment[2];  // where the started function's frame chain ends
};
static_assert(sizeof(SwitchRecord) == 80);

}  // namespace

void StackContext::Prepare(std::byte* low, std::byte* high, void (*entry)(void*),
                           void* argument) {
  low_ = low;
  high_ = high;
  entry_ = entry;
  argument_ = argument;
  fake_stack_ = nullptr;
  came_from_ = nullptr;
  exceptions_ = ExceptionState{};

  const auto top = reinterpret_cast<uintptr_t>(high) & ~uintptr_t{15};
  // A 16-byte aligned record leaves the stack 16-byte aligned when scryva_stack_start
  // begins, as the calling convention expects at a call.
  auto* record = reinterpret_cast<SwitchRecord*>(top - sizeof(SwitchRecord));
  SwitchRecord fresh{};
  // The new execution starts with the floating-point modes of the one that prepares it.
  uint32_t mxcsr;
  uint16_t x87_control;
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  asm volatile("fnstcw %0" : "=m"(x87_control));
  fresh.mxcsr = mxcsr;
  fresh.x87_control = x87_control;
  fresh.r12 = reinterpret_cast<uint64_t>(this);
  fresh.r13 = reinterpret_cast<uint64_t>(&StackContext::Enter);
  fresh.return_address = reinterpret_cast<uint64_t>(&scryva_stack_start);
  std::memcpy(record, &fresh, sizeof fresh);
  stack_pointer_ = record;
}

void StackContext::Enter(StackContext* self) {
  self->ArriveHere();
  self->entry_(self->argument_);
  // An entry that returned has nowhere to go.
  std::abort();
}

void StackContext::ArriveHere() {
  const void* old_low = nullptr;
  size_t old_size = 0;
  FinishStackSwitch(fake_stack_, &old_low, &old_size);
  // The thread's own stack is learnt from the sanitizer the first time it is left.
  if (came_from_ != nullptr && came_from_->low_ == nullptr && old_low != nullptr) {
    came_from_->low_ = static_cast<std::byte*>(const_cast<void*>(old_low));
    came_from_->high_ = came_from_->low_ + old_size;
  }
}

void SwitchStacks(StackContext& from, StackContext& to) {
  ExceptionGlobals& globals = Globals();
  from.exceptions_.caught_exceptions = globals.caught_exceptions;
  from.exceptions_.uncaught_exceptions = globals.uncaught_exceptions;
  globals.caught_exceptions = to.exceptions_.caught_exceptions;
  globals.uncaught_exceptions = to.exceptions_.uncaught_exceptions;
  to.came_from_ = &from;
  StartStackSwitch(&from.fake_stack_, to.low_, static_cast<size_t>(to.high_ - to.low_));
  scryva_swap_stacks(&from.stack_pointer_, to.stack_pointer_);
  from.ArriveHere();
}

void SwitchStacksForGood(StackContext& from, StackContext& to) {
  ExceptionGlobals& globals = Globals();
  globals.caught_exceptions = to.exceptions_.caught_exceptions;
  globals.uncaught_exceptions = to.exceptions_.uncaught_exceptions;
  to.came_from_ = &from;
  // No state to keep: the sanitizer releases what it held for this stack.
  StartStackSwitch(nullptr, to.low_, static_cast<size_t>(to.high_ - to.low_));
  scryva_swap_stacks(&from.stack_pointer_, to.stack_pointer_);
  std::abort();
}

bool InsideCatchBlock() { return Globals().caught_exceptions != nullptr; }

}  // namespace scryva::platform
