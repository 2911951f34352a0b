#include "pdf/objects/resource_lookup.h"

#include <bit>
#include <cstring>

#include "pdf/objects/content_scope.h"
#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/resource_memo.h"
#include "runtime/accounted_memory.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

uint64_t ResourceKeyHash(const uint8_t* bytes, size_t length) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < length; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

bool ResourceKeyEquals(const PdfName& name, std::string_view text) {
  return static_cast<size_t>(name.length) == text.size() &&
         (text.empty() || std::memcmp(name.Bytes(), text.data(), text.size()) == 0);
}

size_t ResourceEntryCount(const PdfValue& dictionary) {
  return dictionary.payload.container->values.Count() / 2;
}

// The key and the value of an index slot's entry (its number plus one, not 0).
const PdfName& SlotKey(const PdfValueList& values, uint32_t entry) {
  return *values.At(2 * (static_cast<size_t>(entry) - 1)).payload.name;
}
const PdfValue& SlotValue(const PdfValueList& values, uint32_t entry) {
  return values.At(2 * (static_cast<size_t>(entry) - 1) + 1);
}

}  // namespace

void ResourceMemo::Category::BuildIndex() {
  EngineContext& ctx = entries_.Context();
  const PdfValueList& values = entries_.Value().payload.container->values;
  // At most two slots in three used, so that probes stay short.
  const size_t capacity = std::bit_ceil(ResourceEntryCount(entries_.Value()) * 3 / 2 + 1);
  HeapVector<Slot>& slots = slots_.emplace(ctx, capacity);
  slots.Resize(capacity);
  const size_t mask = capacity - 1;
  const size_t count = values.Count();
  for (size_t k = 0; k < count; k += 2) {
    const PdfValue& key = values.At(k);
    if (key.type != kValueName) return;  // the index stops at the fault
    if (k + 1 == count) return;           // a key without a value
    const PdfName& name = *key.payload.name;
    size_t at = ResourceKeyHash(name.Bytes(), static_cast<size_t>(name.length)) & mask;
    while (slots[at].entry != 0 &&
           !ResourceKeyEquals(SlotKey(values, slots[at].entry), name.Text())) {
      at = (at + 1) & mask;
    }
    // The first of equal keys stays. A container counts fewer than 2^32 values, so the
    // entry's number plus one fits.
    if (slots[at].entry == 0) slots[at] = Slot{static_cast<uint32_t>(k / 2 + 1)};
  }
  complete_ = true;
}

PdfObject ResourceMemo::Category::FindUnresolved(std::string_view name) const {
  if (slots_) {
    const HeapVector<Slot>& slots = *slots_;
    const PdfValueList& values = entries_.Value().payload.container->values;
    const size_t mask = slots.Size() - 1;
    size_t at = ResourceKeyHash(reinterpret_cast<const uint8_t*>(name.data()), name.size()) & mask;
    while (slots[at].entry != 0) {
      if (ResourceKeyEquals(SlotKey(values, slots[at].entry), name)) {
        return entries_.WrapValue(&SlotValue(values, slots[at].entry));
      }
      at = (at + 1) & mask;
    }
    if (complete_) return entries_.WrapValue(&kSharedNull);
  }
  return entries_.GetUnresolved(name);
}

std::optional<uint32_t> ResourceMemo::Category::FindEntryNumber(std::string_view name) const {
  const PdfValueList& values = entries_.Value().payload.container->values;
  if (slots_) {
    const HeapVector<Slot>& slots = *slots_;
    const size_t mask = slots.Size() - 1;
    size_t at = ResourceKeyHash(reinterpret_cast<const uint8_t*>(name.data()), name.size()) & mask;
    while (slots[at].entry != 0) {
      if (ResourceKeyEquals(SlotKey(values, slots[at].entry), name)) return slots[at].entry - 1;
      at = (at + 1) & mask;
    }
    if (complete_) return std::nullopt;
  }
  // A small dictionary, or one past its index: the first equal key, as the walk of a lookup
  // finds it, up to the first key that is not a name.
  const size_t count = values.Count();
  for (size_t k = 0; k + 1 < count; k += 2) {
    const PdfValue& key = values.At(k);
    if (key.type != kValueName) return std::nullopt;
    if (ResourceKeyEquals(*key.payload.name, name)) return static_cast<uint32_t>(k / 2);
  }
  return std::nullopt;
}

size_t ResourceMemo::Category::EntryCount() const { return ResourceEntryCount(entries_.Value()); }

ResourceMemo::~ResourceMemo() {
  for (Category* kept : categories_) {
    if (kept != nullptr) DeleteAccounted(kept->resources_.Context(), kept);
  }
}

ResourceMemo::Category* ResourceMemo::FindCategory(const PdfObject& resources,
                                                   std::string_view category) {
  for (Category* kept : categories_) {
    if (kept != nullptr && kept->resources_.ValuePointer() == resources.ValuePointer() &&
        kept->category_ == category) {
      return kept;
    }
  }
  const OptionalObject entries = resources.GetOptionalDictionary(category);
  if (!entries) return nullptr;
  Category* made = NewAccounted<Category>(resources.Context(), resources, category, entries.Get());
  Category*& replaced = categories_[next_replaced_];
  next_replaced_ = (next_replaced_ + 1) % kKeptCategories;
  if (replaced != nullptr) DeleteAccounted(replaced->resources_.Context(), replaced);
  replaced = made;
  Category& kept = *made;
  if (ResourceEntryCount(entries->Value()) <= kIndexedEntries) return &kept;
  ++index_walks_;
  // Without memory for the index the dictionary is walked per name, as it always could be.
  EngineContext& ctx = resources.Context();
  if (const std::optional<ErrorRecord> error = TryRun(ctx, [&] { kept.BuildIndex(); })) {
    kept.slots_.reset();
    kept.complete_ = false;
    if (!error->IsRuntime(kOutOfMemory)) ThrowError(ctx, *error);
  }
  return &kept;
}

size_t ResourceMemo::MemorySize() const {
  size_t bytes = 0;
  for (const Category* kept : categories_) {
    if (kept == nullptr) continue;
    bytes += sizeof(Category);
    if (kept->slots_) bytes += kept->slots_->Capacity() * sizeof(Category::Slot);
  }
  return bytes;
}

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

PdfObject LookupResource(EngineContext& ctx, const ContentScope& scope, std::string_view category,
                         std::string_view name) {
  const OptionalObject& resources = scope.Resources();
  if (!resources) ThrowRuntimeError(ctx, kMalformed);
  const ResourceMemo::Category* entries = scope.Memo().FindCategory(resources.Get(), category);
  if (entries == nullptr) ThrowRuntimeError(ctx, kMalformed);
  PdfObject entry = ResolveReference(entries->FindUnresolved(name));
  if (entry.IsNull()) ThrowRuntimeError(ctx, kMalformed);
  return entry;
}

PdfObject LookupResourceDictionary(EngineContext& ctx, const ContentScope& scope,
                                   std::string_view category, std::string_view name) {
  return LookupResource(ctx, scope, category, name).AsDictionary();
}

std::optional<ResourceEntryPlace> FindResourceEntryPlace(const ContentScope& scope,
                                                        std::string_view category,
                                                        std::string_view name) {
  const OptionalObject& resources = scope.Resources();
  if (!resources) return std::nullopt;
  const ResourceMemo::Category* entries = scope.Memo().FindCategory(resources.Get(), category);
  if (entries == nullptr) return std::nullopt;
  const std::optional<uint32_t> number = entries->FindEntryNumber(name);
  if (!number) return std::nullopt;
  return ResourceEntryPlace{*number, entries->EntryCount()};
}

OptionalObject LookupOptionalEntryIn(const ContentScope& scope, std::string_view category,
                                     std::string_view name) {
  const OptionalObject& resources = scope.Resources();
  if (!resources) return OptionalObject();
  const ResourceMemo::Category* entries = scope.Memo().FindCategory(resources.Get(), category);
  if (entries == nullptr) return OptionalObject();
  PdfObject entry = ResolveReference(entries->FindUnresolved(name));
  if (entry.IsNull()) return OptionalObject();
  return OptionalObject(std::move(entry));
}

OptionalObject LookupOptionalSubDictionary(const ContentScope& scope, std::string_view category,
                                           std::string_view name) {
  OptionalObject entry = LookupOptionalEntryIn(scope, category, name);
  if (entry) entry->AsDictionary();
  return entry;
}

PdfObject LookupUnresolvedEntryIn(const ContentScope& scope, std::string_view category,
                                  std::string_view name) {
  const OptionalObject& resources = scope.Resources();
  if (!resources) return PdfObject(scope.SourceObject().Context());
  const ResourceMemo::Category* entries = scope.Memo().FindCategory(resources.Get(), category);
  if (entries == nullptr) return PdfObject(resources->Context(), resources->Document());
  return entries->FindUnresolved(name);
}

std::optional<Operand> LookupOptionalOperandEntry(const Operand& dictionary,
                                                  std::string_view key) {
  const PdfValue* entry = DictLookup(*dictionary.ctx, *dictionary.value, key);
  if (entry->IsNull()) return std::nullopt;
  return Operand{entry, dictionary.ctx};
}

}  // namespace scryva
