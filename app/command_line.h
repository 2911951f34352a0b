#pragma once
// The path a start is given: the last argument of a command line, and the command line that a
// second start hands over to the running program.

#include <cstdint>

#include "app/host_string.h"

namespace scryva::ui {
struct CopyDataStruct;
}

namespace scryva::app {

// The last argument: blanks (32 only) separate arguments outside double quotes; a quote
// toggles the quoting, which carries on across arguments; the quotes are removed. Empty for an
// empty or blank command line.
void ParseCommandLine(const char16_t* command_line, HostString& path);

// The path of a hand-over: only wParam 0 and data of whole UTF-16 units (an even size of at
// least 2) ending in a 0 unit are taken; the text up to its first 0, blanks and TABs trimmed
// from both ends, then its last argument. False (path untouched) for anything else.
bool ReadHandOverPath(uintptr_t wParam, const ui::CopyDataStruct* data, HostString& path);

}  // namespace scryva::app
