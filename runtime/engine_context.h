#pragma once
// The root record that every engine operation receives.

#include <memory>

#include "platform/services.h"
#include "runtime/memory_accountant.h"
#include "runtime/task_scheduler.h"

namespace scryva {

class EngineClient;
class Task;

// The engine keeps no global state: every operation reaches the memory accounting, the
// scheduler with the current task (and so its try frames and clean-up chain) and the caches
// through this context, passed as the first argument or held by the object worked on. One
// context exists per process; the viewer builds it before anything else of the engine and
// tears it down last.
class EngineContext {
 public:
  // Builds a context over the platform's heap and clock. The client may be null (tools and
  // tests). Returns null when the set-up cannot be completed; when not even the main task's
  // memory can be had the process ends with exit code -1, as no error can be reported yet.
  static std::unique_ptr<EngineContext> Create(EngineClient* client, platform::Services services);

  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;
  ~EngineContext();

  EngineClient* Client() const { return client_; }
  MemoryAccountant& Accountant() { return accountant_; }
  TaskScheduler& Scheduler() { return scheduler_; }
  Task& CurrentTask() const { return scheduler_.CurrentTask(); }
  platform::Clock& Clock() const { return *services_.clock; }
  platform::Heap& Heap() const { return *services_.heap; }

 private:
  EngineContext(EngineClient* client, platform::Services services);
  bool SetUp();

  EngineClient* client_;
  platform::Services services_;
  MemoryAccountant accountant_;
  TaskScheduler scheduler_;
};

}  // namespace scryva
