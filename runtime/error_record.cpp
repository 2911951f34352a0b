#include "runtime/error_record.h"

namespace scryva {

bool IsQuietError(const ErrorRecord& record) {
  return record.Is(kRuntimeDomain, kCancelled) || record.Is(kDataIoDomain, 0);
}

}  // namespace scryva
