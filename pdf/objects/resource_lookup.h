#pragma once
// Named resources: the two-level lookups resources[category][name].

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "pdf/objects/operand_stack.h"
#include "pdf/objects/optional_object.h"
#include "pdf/objects/pdf_object.h"

namespace scryva {

class ContentScope;

// resources[category][name], resolved, of any type. Runtime code 2 when there are no
// resources, when the category is missing or not a dictionary, or when the name is missing
// (or null) in it.
PdfObject LookupResource(EngineContext& ctx, const OptionalObject& resources,
                         std::string_view category, std::string_view name);
// LookupResource, which must give a dictionary (runtime code 2 otherwise).
PdfObject LookupResourceDictionary(EngineContext& ctx, const OptionalObject& resources,
                                   std::string_view category, std::string_view name);

// The same within a scope's resources, through the scope's memo: a content run that asks
// for many names of one large category walks it once.
PdfObject LookupResource(EngineContext& ctx, const ContentScope& scope, std::string_view category,
                         std::string_view name);
PdfObject LookupResourceDictionary(EngineContext& ctx, const ContentScope& scope,
                                   std::string_view category, std::string_view name);

// Where `name` stands in the scope's resources[category]: the number of the entry the lookups
// above find (the first of equal keys) and how many entries the category has, so that a
// caller may remember what it made of a name by that number instead of a copy of the name.
// Empty when there are no resources, no such category or no such name, or when a malformed
// key before the name leaves its place unknown; runtime code 2 when the category is not a
// dictionary.
struct ResourceEntryPlace {
  uint32_t number = 0;
  size_t count = 0;
};
std::optional<ResourceEntryPlace> FindResourceEntryPlace(const ContentScope& scope,
                                                        std::string_view category,
                                                        std::string_view name);

// dictionary[category][name], resolved, of any type; empty when the dictionary is absent, has
// no such category or the category no such name. Runtime code 2 when the category entry is
// not a dictionary.
OptionalObject LookupOptionalEntryIn(const OptionalObject& dictionary, std::string_view category,
                                     std::string_view name);
// LookupOptionalEntryIn, which must give a dictionary when it gives anything (code 2).
OptionalObject LookupOptionalSubDictionary(const OptionalObject& dictionary,
                                           std::string_view category, std::string_view name);
// The two within a scope's resources, through its memo.
OptionalObject LookupOptionalEntryIn(const ContentScope& scope, std::string_view category,
                                     std::string_view name);
OptionalObject LookupOptionalSubDictionary(const ContentScope& scope, std::string_view category,
                                           std::string_view name);
// resources[category][name] unresolved (a reference stays one); the null object when any
// step is missing.
PdfObject LookupUnresolvedEntryIn(const ContentScope& scope, std::string_view category,
                                  std::string_view name);

// The entry of a raw dictionary operand of a content stream, as it stands (not resolved);
// empty when it is missing or null. Runtime code 2 for a malformed dictionary.
std::optional<Operand> LookupOptionalOperandEntry(const Operand& dictionary, std::string_view key);

}  // namespace scryva
