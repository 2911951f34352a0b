#pragma once
// The JBIG2 decoder's own status codes. Inside the decoder a failure is thrown as an error of
// the domain below with the status as its code; the decoder's entry point turns every one of
// them into runtime code 1, so they never reach other engine code.

#include <cstdint>

namespace scryva {

class EngineContext;

inline constexpr const char kJbig2StatusDomain[] = "jbig2_status";

enum Jbig2Status : int32_t {
  kJbig2Ok = 0,
  kJbig2BadReference = 4,         // a referred-to segment is not among those it may refer to
  kJbig2BadReferenceType = 5,     // a segment refers to one of a type it cannot use
  kJbig2BadReferenceCount = 6,    // referred-to segment count field of 5 or 6
  kJbig2UnknownLength = 7,        // data length 0xFFFFFFFF where it cannot be measured
  kJbig2UnknownSegmentType = 8,   // a segment type that does not exist
  kJbig2BadFieldWidth = 9,        // a big-endian field wider than 4 bytes
  kJbig2NoRetainedContexts = 10,  // contexts reused that no referred dictionary retained
  kJbig2UnstripedUnknownHeight = 11,
  kJbig2Malformed = 12,           // negative sizes, bad MMR data, inconsistent coding state
  kJbig2EmptyPattern = 13,
  kJbig2BadPage = 14,             // no page information, bad page association, ...
  kJbig2Truncated = 15,           // a read past the end of a segment or of the stream, or
                                  // coded data that ran out before its bitmap or loop ended
  kJbig2TooLarge = 16,            // a bitmap whose byte size overflows or passes the limit
};

// Throws `status` in the decoder's domain.
[[noreturn]] void Jbig2Fail(EngineContext& ctx, Jbig2Status status);

}  // namespace scryva
