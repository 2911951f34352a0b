#pragma once
// What an error record means, in words a report can show beside its domain and code.

#include "runtime/error_record.h"

namespace scryva {

// A few words for the record ("malformed data", "out of memory"); "failed" for a domain or
// code with no words of its own. Static storage.
const char* ErrorWords(const ErrorRecord& error);

}  // namespace scryva
