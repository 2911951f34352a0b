#include "tests/support/test_engine.h"

#include "runtime/try_frame.h"
#include "scryva_build_paths.h"

namespace scryva::testing {

TestEngine::TestEngine() : ctx(EngineContext::Create(&client, platform::Services{&heap, &clock})) {
  // Tests see no installed platform fonts unless they install a configuration of their own.
  if (ctx) ctx->SetDeviceConfigFile(SCRYVA_SOURCE_DIR "/tests/data/fonts/no_fonts.conf");
}

// The context goes before the heap that its blocks came from.
TestEngine::~TestEngine() { ctx.reset(); }

std::optional<ErrorRecord> CaptureError(EngineContext& ctx, const std::function<void()>& body) {
  return TryRun(ctx, body);
}

}  // namespace scryva::testing
