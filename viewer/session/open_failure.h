#pragma once
// Why an open failed, in the few kinds a script or a user can act on: the file is missing,
// may not be read, is no PDF, is damaged, is encrypted in a way the engine cannot read,
// needs a password that was wrong or never given, or did not fit in memory. The message box
// the user sees stays as it was; programs that run without a user (headless runs, checks,
// the developer tool) report the kind.

#include <cstdint>
#include <string_view>

#include "pdf/io/data_source.h"
#include "runtime/error_record.h"

namespace scryva {

class EngineContext;

enum class OpenFailure : uint8_t {
  kNotFound,
  kPermissionDenied,
  kNotPdf,
  kDamaged,
  kUnsupportedEncryption,
  kWrongPassword,
  kNeedsPassword,
  kOutOfMemory,
};

// The words for a failure, as a report line ends with them ("not found", "needs a password").
const char* OpenFailureText(OpenFailure failure);

// The kind of an error that ended an open after the file at its path had opened as `source`:
// a malformed file without a PDF header near its start (an empty one too) is no PDF, any
// other malformed one is damaged.
OpenFailure ClassifyOpenError(EngineContext& ctx, const ErrorRecord& error,
                              const DataSourceHandle& source);

// The kind of an error that ended an open before the file at `path` opened: the path is
// asked why (it names no file, names something that is not a file, which is no PDF, or may
// not be read).
OpenFailure ClassifyFileOpenError(const ErrorRecord& error, std::u16string_view path);

}  // namespace scryva
