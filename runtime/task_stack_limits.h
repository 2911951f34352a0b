#pragma once
// The stack limits of cooperative tasks.

#include <cstddef>
#include <cstdint>

#include "platform/sanitizer.h"

namespace scryva {

// At most this many tasks hold a stack of their own at once.
inline constexpr int kMaxWorkerStacks = 16;
// Deep work that goes on on a fresh stack (a q ... Q range, a clip, a form, a Type 3 glyph)
// takes its stack apart from the workers' slots: the whole chain of such stacks waits, each
// on the next, while the deepest one runs, so counting them as workers would end every deep
// page after a few steps, and a second deep job would take the steps of the first. One piece
// of work may go this many stacks deep (about as deep as the thread's own stack carries the
// main task) ...
inline constexpr int kMaxContinuationSteps = 256;
// ... and the continuation stacks of all work together are at most this many at once, so
// that the memory they hold stays bounded however many jobs run deep pages.
inline constexpr int kMaxContinuationStacks = 2 * kMaxContinuationSteps;
// The largest stack a task may ask for, in the engine's own unit (runtime code 6 beyond).
inline constexpr size_t kMaxTaskStackRequest = 16'384;
// Recursive operations throw runtime code 4 when fewer bytes than this are left, so that the
// error itself, its unwinding and the clean-up it runs still have room.
inline constexpr size_t kStackErrorReserve = 4'096;
// Deep work continues on a fresh task stack when fewer bytes than this are left.
inline constexpr size_t kStackDeepWorkReserve = 9'216;

// The sizes above were chosen for compact frames. The real stack of a task and both reserves
// are these sizes multiplied by the scheduler's stack scale: x86-64 frames are about twice
// as large, and the address sanitizer's red zones make them larger still. Tests set a small
// scale so that the limits are reached after a few frames.
inline constexpr uint32_t kDefaultStackScale = platform::kAddressSanitizer ? 32 : 8;
// The smallest scale that tests may set.
inline constexpr uint32_t kMinimumStackScale = 2;

// On the thread's own stack (the main task's), the depth check keeps up to this much more
// room than on a task stack (an eighth of the stack when that is less): the system refuses
// to grow a stack right up to the mapping below it, and signal handlers run there too.
inline constexpr size_t kMainStackMargin = 1024 * 1024;

}  // namespace scryva
