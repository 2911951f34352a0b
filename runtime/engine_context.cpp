#include "runtime/engine_context.h"

#include "platform/process.h"

namespace scryva {

EngineContext::EngineContext(EngineClient* client, platform::Services services)
    : client_(client), services_(services), accountant_(*services.heap), scheduler_(*this) {}

std::unique_ptr<EngineContext> EngineContext::Create(EngineClient* client,
                                                     platform::Services services) {
  std::unique_ptr<EngineContext> ctx(new EngineContext(client, services));
  if (!ctx->SetUp()) return nullptr;
  return ctx;
}

bool EngineContext::SetUp() {
  // No try frame exists before the main task does: its failure cannot be reported.
  if (!scheduler_.CreateMainTask()) platform::ExitProcess(-1);
  return true;
}

EngineContext::~EngineContext() { scheduler_.Shutdown(); }

}  // namespace scryva
