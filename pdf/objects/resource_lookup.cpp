#include "pdf/objects/resource_lookup.h"

#include "pdf/objects/dict_lookup.h"
#include "runtime/engine_error.h"

namespace scryva {

PdfObject LookupResource(EngineContext& ctx, const OptionalObject& resources,
                         std::string_view category, std::string_view name) {
  if (!resources) ThrowRuntimeError(ctx, kMalformed);
  return resources->GetDictionary(category).GetRequired(name);
}

PdfObject LookupResourceDictionary(EngineContext& ctx, const OptionalObject& resources,
                                   std::string_view category, std::string_view name) {
  return LookupResource(ctx, resources, category, name).AsDictionary();
}

OptionalObject LookupOptionalEntryIn(const OptionalObject& dictionary, std::string_view category,
                                     std::string_view name) {
  if (!dictionary) return OptionalObject();
  const OptionalObject entries = dictionary->GetOptionalDictionary(category);
  if (!entries) return OptionalObject();
  PdfObject entry = entries->Get(name);
  if (entry.IsNull()) return OptionalObject();
  return OptionalObject(std::move(entry));
}

OptionalObject LookupOptionalSubDictionary(const OptionalObject& dictionary,
                                           std::string_view category, std::string_view name) {
  OptionalObject entry = LookupOptionalEntryIn(dictionary, category, name);
  if (entry) entry->AsDictionary();
  return entry;
}

std::optional<Operand> LookupOptionalOperandEntry(const Operand& dictionary,
                                                  std::string_view key) {
  const PdfValue* entry = DictLookup(*dictionary.ctx, *dictionary.value, key);
  if (entry->IsNull()) return std::nullopt;
  return Operand{entry, dictionary.ctx};
}

}  // namespace scryva
