#pragma once
// Running a block of engine calls in a test.

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/test_engine.h"

namespace scryva::testing {

// Runs `body` in a try frame of `ctx` and fails the test when it raises an engine error.
// Unlike EXPECT_NO_ENGINE_ERROR, the body may itself use the error-expecting macros.
inline void RunInEngine(EngineContext& ctx, const std::function<void()>& body) {
  const std::optional<ErrorRecord> error = CaptureError(ctx, body);
  EXPECT_FALSE(error.has_value()) << "raised " << error->domain << " " << error->code;
}

}  // namespace scryva::testing
