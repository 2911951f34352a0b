#pragma once
// The root record that every engine operation receives.

#include <memory>
#include <string>

#include "platform/fonts/device_context.h"
#include "platform/services.h"
#include "runtime/cache_registry.h"
#include "runtime/memory_accountant.h"
#include "runtime/task_scheduler.h"

namespace scryva {

class EngineClient;
class NamedObjectCache;
class Task;

// The engine keeps no global state: every operation reaches the memory accounting, the
// scheduler with the current task (and so its try frames and clean-up chain) and the caches
// through this context, passed as the first argument or held by the object worked on. One
// context exists per process; the viewer builds it before anything else of the engine and
// tears it down last.
class EngineContext {
 public:
  // Builds a context over the platform's heap and clock. The client may be null (tools and
  // tests). Returns null when the set-up cannot be completed (the memory of the context's
  // two caches cannot be had); when not even the main task's memory can be had the process
  // ends with exit code -1, as no error can be reported yet.
  static std::unique_ptr<EngineContext> Create(EngineClient* client, platform::Services services);

  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;
  // Tears down in this order: the two context caches (their values released), the cut of
  // the recency list from its sentinels, the scheduler's shutdown.
  ~EngineContext();

  EngineClient* Client() const { return client_; }
  MemoryAccountant& Accountant() { return accountant_; }
  TaskScheduler& Scheduler() { return scheduler_; }
  Task& CurrentTask() const { return scheduler_.CurrentTask(); }
  platform::Clock& Clock() const { return *services_.clock; }
  platform::Heap& Heap() const { return *services_.heap; }
  CacheRegistry& Caches() { return caches_; }
  // The caches of named CMaps and of fonts looked up by name; they exist for the context's
  // whole life.
  NamedObjectCache& CMapCache() const { return *cmap_cache_; }
  NamedObjectCache& FontCache() const { return *font_cache_; }
  // The device context that draws the platform fonts of CJK text, made over fontconfig's own
  // configuration on first use; tests install one over a configuration of their own (or a
  // double). Use it on the main task only.
  platform::DeviceContext& Device();
  void SetDevice(std::unique_ptr<platform::DeviceContext> device) { device_ = std::move(device); }
  // The fontconfig file the device context is made over when it is first used (empty:
  // fontconfig's own configuration).
  void SetDeviceConfigFile(std::string file) { device_config_file_ = std::move(file); }

 private:
  EngineContext(EngineClient* client, platform::Services services);
  bool SetUp();
  bool CreateContextMaps();
  void DestroyContextMaps();

  EngineClient* client_;
  platform::Services services_;
  // Before the caches: scaled platform fonts still delete their fonts when the caches go.
  std::unique_ptr<platform::DeviceContext> device_;
  std::string device_config_file_;
  MemoryAccountant accountant_;
  TaskScheduler scheduler_;
  CacheRegistry caches_;
  NamedObjectCache* cmap_cache_ = nullptr;
  NamedObjectCache* font_cache_ = nullptr;
};

}  // namespace scryva
