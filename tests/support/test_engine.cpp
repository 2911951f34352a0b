#include "tests/support/test_engine.h"

#include "runtime/try_frame.h"

namespace scryva::testing {

TestEngine::TestEngine() : ctx(EngineContext::Create(&client, platform::Services{&heap, &clock})) {}

// The context goes before the heap that its blocks came from.
TestEngine::~TestEngine() { ctx.reset(); }

std::optional<ErrorRecord> CaptureError(EngineContext& ctx, const std::function<void()>& body) {
  return TryRun(ctx, body);
}

}  // namespace scryva::testing
