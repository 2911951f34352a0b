#pragma once
// Catching engine errors.
//
//   std::optional<ErrorRecord> error = TryRun(ctx, [&] { ... engine calls ... });
//   if (error) { ... handle, or ThrowError(ctx, *error) to pass it on ... }
//
// The handler runs after the frame has been left, so an error it raises goes to the next
// outer frame, and no handler ever runs inside a C++ catch block (a task switch there would
// mix up the exception state of two stacks).

#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

#include "runtime/error_record.h"

namespace scryva {

class EngineContext;
class Task;

// A catching scope on the current task. While it exists it is the task's innermost frame;
// ThrowError needs one to exist. Frames nest strictly.
class TryFrame {
 public:
  explicit TryFrame(EngineContext& ctx);
  TryFrame(const TryFrame&) = delete;
  TryFrame& operator=(const TryFrame&) = delete;
  ~TryFrame();

  // After an error was caught: runs, newest first, the guards registered on this task since
  // the frame was entered. A guard that throws replaces `error` and the run goes on.
  void RunCleanups(ErrorRecord& error);

  TryFrame* Previous() const { return previous_; }

  // The record of the exception being handled: an EngineError's own record, out of memory
  // for std::bad_alloc, code 1 for any other standard exception. Call only inside a catch
  // block; anything else is rethrown.
  static ErrorRecord RecordOfCurrentException();

 private:
  Task& task_;
  TryFrame* previous_;
  uint64_t saved_serial_;
};

// Runs `body` inside a try frame. Returns the error that ended it, after every guard that
// the body registered and left linked has run; nothing when the body completed.
template <class Body>
std::optional<ErrorRecord> TryRun(EngineContext& ctx, Body&& body) {
  TryFrame frame(ctx);
  std::optional<ErrorRecord> error;
  try {
    std::forward<Body>(body)();
  } catch (const std::exception&) {
    error = TryFrame::RecordOfCurrentException();
  }
  if (error) frame.RunCleanups(*error);
  return error;
}

}  // namespace scryva
