#pragma once
// How much memory the machine has, for programs that size their budgets by it.

#include <cstdint>

namespace scryva::platform {

// The machine's physical memory in bytes; 0 when the system cannot tell.
uint64_t PhysicalMemoryBytes();

}  // namespace scryva::platform
