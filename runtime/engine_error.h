#pragma once
// Throwing engine errors.

#include <exception>

#include "runtime/error_record.h"

namespace scryva {

class EngineContext;

// The C++ exception that carries an ErrorRecord. Engine code never catches it with a bare
// try/catch: it catches through a TryFrame (runtime/try_frame.h), which also runs the
// clean-up chain.
class EngineError final : public std::exception {
 public:
  explicit EngineError(const ErrorRecord& record) : record_(record) {}
  const ErrorRecord& Record() const { return record_; }
  const char* what() const noexcept override { return record_.domain; }

 private:
  ErrorRecord record_;
};

// Throws `record` to the innermost try frame of the current task. When the task has no try
// frame the error can never be taken, and the process ends with exit code -1.
[[noreturn]] void ThrowError(EngineContext& ctx, const ErrorRecord& record);

// ThrowError of a "velantria_runtime" error with the given code (RuntimeCode).
[[noreturn]] void ThrowRuntimeError(EngineContext& ctx, int32_t code);

}  // namespace scryva
