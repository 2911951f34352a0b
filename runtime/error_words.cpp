#include "runtime/error_words.h"

#include <string_view>

namespace scryva {
namespace {

const char* RuntimeWords(int32_t code) {
  switch (code) {
    case kOutOfMemory: return "out of memory";
    case kOutOfRange: return "out of range";
    case kMalformed: return "malformed data";
    case kCancelled: return "cancelled";
    case kStackExhausted: return "out of stack";
    case kUnsupported: return "unsupported";
    case kStackTooLarge: return "stack too large";
    default: return nullptr;
  }
}

// The viewer's codes: a page number past the document, a target (a view, a queue) gone
// while it was waited on, and drawing that a newer request replaced.
const char* ViewerWords(int32_t code) {
  switch (code) {
    case 1: return "no such page";
    case 2: return "target gone";
    case 3: return "superseded";
    default: return nullptr;
  }
}

}  // namespace

const char* ErrorWords(const ErrorRecord& error) {
  const std::string_view domain = error.domain;
  const char* words = nullptr;
  if (domain == kRuntimeDomain) {
    words = RuntimeWords(error.code);
  } else if (domain == kViewerDomain) {
    words = ViewerWords(error.code);
  } else if (error.Is(kDataIoDomain, 0)) {
    words = "data not yet available";
  } else if (error.Is(kTextExtractDomain, 0)) {
    words = "text capture stopped";
  }
  return words != nullptr ? words : "failed";
}

}  // namespace scryva
