#pragma once
// The record that every engine failure is reported with.

#include <cstdint>
#include <string_view>

namespace scryva {

// Error domains. Domains are compared by content, never by address.
inline constexpr const char kRuntimeDomain[] = "velantria_runtime";
inline constexpr const char kDataIoDomain[] = "velantria_dataio";
inline constexpr const char kViewerDomain[] = "PDFViewer";
inline constexpr const char kTextExtractDomain[] = "TextExtract";

// Codes of kRuntimeDomain.
enum RuntimeCode : int32_t {
  kOutOfMemory = 0,
  kOutOfRange = 1,         // a value out of range, a limit exceeded, a failed host or file call
  kMalformed = 2,          // wrong type, missing key, stack underflow, malformed or truncated data
  kCancelled = 3,          // the current task was cancelled
  kStackExhausted = 4,     // fewer than the minimum stack bytes left
  kUnsupported = 5,        // unknown filter, unsupported security revision, font kind, ...
  kStackTooLarge = 6,      // a task stack larger than allowed, or no worker stacks exist
};

// Copied by value wherever it goes. `domain` must point at a string with static storage
// (one of the constants above, or a literal).
struct ErrorRecord {
  const char* domain = kRuntimeDomain;
  int32_t code = 0;
  // Carried along with the record; runtime errors set it to 0, viewer and text-extraction
  // errors to 1. Nothing branches on it.
  uint8_t flag = 0;

  bool Is(std::string_view other_domain, int32_t other_code) const {
    return code == other_code && std::string_view(domain) == other_domain;
  }
  bool IsRuntime(int32_t runtime_code) const { return Is(kRuntimeDomain, runtime_code); }
  friend bool operator==(const ErrorRecord& a, const ErrorRecord& b) {
    return a.Is(b.domain, b.code) && a.flag == b.flag;
  }
};

// A runtime error with the flag its domain uses.
constexpr ErrorRecord RuntimeError(int32_t code) { return ErrorRecord{kRuntimeDomain, code, 0}; }

// Quiet errors end the current work without a report: a cancelled task, and the end of a
// data exchange.
bool IsQuietError(const ErrorRecord& record);

}  // namespace scryva
