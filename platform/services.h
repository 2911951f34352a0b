#pragma once
// The platform services that the engine context is built over.

#include "platform/clock.h"
#include "platform/heap.h"

namespace scryva::platform {

// Non-owning: whoever builds the engine context keeps these alive for its whole life.
struct Services {
  Heap* heap = nullptr;
  Clock* clock = nullptr;
};

// The machine's own services, for programs; tests build Services over a TestHeap and a
// ManualClock instead.
struct SystemServices {
  SystemHeap heap;
  SteadyClock clock;

  Services Get() { return Services{&heap, &clock}; }
};

}  // namespace scryva::platform
