#pragma once
// Why an open failed, in the few kinds a script or a user can act on: the file is missing,
// is no PDF, is damaged, is encrypted in a way the engine cannot read, needs a password that
// was wrong or never given, or did not fit in memory. The message box the user sees stays as
// it was; programs that run without a user (headless runs, checks) report the kind.

#include <cstdint>

#include "pdf/io/data_source.h"
#include "runtime/error_record.h"

namespace scryva {

class EngineContext;

enum class OpenFailure : uint8_t {
  kNotFound,
  kNotPdf,
  kDamaged,
  kUnsupportedEncryption,
  kWrongPassword,
  kNeedsPassword,
  kOutOfMemory,
};

// The words for a failure, as a report line ends with them ("not found", "needs a password").
const char* OpenFailureText(OpenFailure failure);

// The kind of an error that ended an open. `source` is the file's data once it was opened
// (null when opening the file failed): a malformed file without a PDF header near its start
// is no PDF, any other malformed one is damaged.
OpenFailure ClassifyOpenError(EngineContext& ctx, const ErrorRecord& error,
                              const DataSourceHandle* source);

}  // namespace scryva
