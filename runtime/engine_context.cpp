#include "runtime/engine_context.h"

#include <optional>
#include <utility>

#include "platform/process.h"
#include "runtime/accounted_memory.h"
#include "runtime/named_object_cache.h"
#include "runtime/try_frame.h"

namespace scryva {

EngineContext::EngineContext(EngineClient* client, platform::Services services)
    : client_(client),
      services_(services),
      accountant_(*services.heap),
      scheduler_(*this),
      caches_(*this) {}

std::unique_ptr<EngineContext> EngineContext::Create(EngineClient* client,
                                                     platform::Services services) {
  std::unique_ptr<EngineContext> ctx(new EngineContext(client, services));
  if (!ctx->SetUp()) return nullptr;
  return ctx;
}

bool EngineContext::SetUp() {
  // No try frame exists before the main task does: its failure cannot be reported.
  if (!scheduler_.CreateMainTask()) platform::ExitProcess(-1);
  // From here on allocations may purge the caches.
  accountant_.AttachCaches(&caches_);
  return CreateContextMaps();
}

bool EngineContext::CreateContextMaps() {
  // The main task exists now, so the failure can be caught and handed to the caller.
  const std::optional<ErrorRecord> error = TryRun(*this, [this] {
    cmap_cache_ = NewAccounted<NamedObjectCache>(*this, *this);
    font_cache_ = NewAccounted<NamedObjectCache>(*this, *this);
  });
  return !error.has_value();
}

void EngineContext::DestroyContextMaps() {
  DeleteAccounted(*this, std::exchange(cmap_cache_, nullptr));
  DeleteAccounted(*this, std::exchange(font_cache_, nullptr));
}

platform::DeviceContext& EngineContext::Device() {
  if (!device_) device_ = platform::CreateFontDeviceContext(device_config_file_);
  return *device_;
}

EngineContext::~EngineContext() {
  DestroyContextMaps();
  caches_.UnlinkSentinels();
  // No purge may run over the cut list while the scheduler shuts down.
  accountant_.AttachCaches(nullptr);
  scheduler_.Shutdown();
}

}  // namespace scryva
