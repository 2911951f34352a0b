#pragma once
// The engine context every fuzz target runs on.

#include <memory>

#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/memory_limits.h"

namespace scryva::fuzz {

// One context for the whole run, with a hard memory limit so that a stream that asks for
// too much fails with an error instead of exhausting the machine.
inline EngineContext& FuzzContext() {
  static platform::SystemServices services;
  static std::unique_ptr<EngineContext> ctx = [] {
    auto context = EngineContext::Create(nullptr, services.Get());
    context->Accountant().SetLimits(LimitsForHostBudget(256u << 20));
    return context;
  }();
  return *ctx;
}

}  // namespace scryva::fuzz
