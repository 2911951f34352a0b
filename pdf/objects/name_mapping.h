#pragma once
// Following a chain of names through a mapping dictionary (a structure tree's role map).

#include <optional>
#include <string_view>

#include "pdf/objects/pdf_object.h"

namespace scryva {

// Starting at `name`, for at most `steps` names: when `known(name)` answers, that is the
// answer; otherwise the name is replaced by the mapping's entry for it, which must be a name
// (runtime code 2 otherwise). A name the mapping does not map, and a chain longer than
// `steps` (a circle among the mappings), end with no answer.
template <class Known>
auto FollowNameMapping(const PdfObject& mapping, const PdfObject& name, int steps, Known&& known)
    -> decltype(known(std::string_view())) {
  PdfObject current = name.AsName();
  for (int step = 0; step < steps; ++step) {
    if (auto answer = known(current.NameText())) return answer;
    PdfObject next = mapping.Get(current.NameText());
    if (next.IsNull()) return {};
    current = next.AsName();
  }
  return {};
}

}  // namespace scryva
