#pragma once
// Ending the process.

namespace scryva::platform {

// Ends the process at once with the given exit code, running no destructors and no handlers:
// the engine calls it only when its own state can no longer be trusted.
[[noreturn]] void ExitProcess(int code);

}  // namespace scryva::platform
