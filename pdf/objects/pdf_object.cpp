#include "pdf/objects/pdf_object.h"

#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/object_resolver.h"
#include "pdf/objects/optional_object.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/value_checks.h"
#include "runtime/engine_error.h"
#include "runtime/stack_depth.h"

namespace scryva {
namespace {

// A Parent chain longer than this is taken for a cycle.
constexpr int kInheritanceSteps = 1000;

}  // namespace

PdfObject PdfObject::FromLoaded(EngineContext& ctx, CountedHandle<LoadedObject> block,
                                ObjectResolver* document) {
  if (!block) return PdfObject(ctx, document);
  const PdfValue* value = &block->Value();
  return PdfObject(ctx, value, std::move(block), document);
}

bool PdfObject::IsStream() const {
  return value_->type == kValueDictionary && value_->payload.container->stream_position != 0;
}

void PdfObject::Swap(PdfObject& other) noexcept {
  std::swap(value_, other.value_);
  std::swap(block_, other.block_);
  std::swap(ctx_, other.ctx_);
  std::swap(document_, other.document_);
}

PdfObject PdfObject::WrapValue(const PdfValue* value) const {
  if (value == &kSharedNull) return PdfObject(*ctx_, document_);
  return PdfObject(*ctx_, value, block_, document_);
}

PdfObject ResolveReference(const PdfObject& found) {
  if (found.Type() != kValueReference) return found;
  EngineContext& ctx = found.Context();
  ObjectResolver* document = found.Document();
  if (document == nullptr) return PdfObject(ctx);
  // Loading one object may resolve others (a stream's Length, an object stream's header):
  // the stack check keeps a chain of such loads from running the task's stack out.
  CheckStackDepth(ctx);
  const PdfReference reference = *found.Value().payload.reference;
  PdfObject object = document->FetchObject(ctx, reference);
  if (object.Block() != nullptr && object.Block()->Generation() != reference.generation) {
    return PdfObject(ctx, document);
  }
  return object;
}

// --- By key

PdfObject PdfObject::GetUnresolved(std::string_view key) const {
  return WrapValue(DictLookup(*ctx_, *value_, key));
}

PdfObject PdfObject::Get(std::string_view key) const {
  return ResolveReference(GetUnresolved(key));
}

PdfObject PdfObject::GetRequired(std::string_view key) const {
  PdfObject entry = Get(key);
  if (entry.IsNull()) ThrowRuntimeError(*ctx_, kMalformed);
  return entry;
}

int32_t PdfObject::GetInt(std::string_view key) const {
  return PdfValueToInt(*ctx_, GetRequired(key).Value());
}

int32_t PdfObject::GetIntOr(std::string_view key, int32_t fallback) const {
  const PdfObject entry = Get(key);
  return entry.IsNull() ? fallback : PdfValueToInt(*ctx_, entry.Value());
}

int32_t PdfObject::GetIntSaturated(std::string_view key) const {
  return PdfValueToIntSaturated(*ctx_, GetRequired(key).Value());
}

PdfObject PdfObject::GetKnownKey(ImageKey key, bool abbreviations) const {
  return ResolveReference(WrapValue(DictLookupKnownKey(*ctx_, *value_, key, abbreviations)));
}

bool PdfObject::GetBoolOr(std::string_view key, bool fallback) const {
  const PdfObject entry = Get(key);
  return entry.IsNull() ? fallback : PdfValueToBool(*ctx_, entry.Value());
}

Fixed PdfObject::GetFixed(std::string_view key) const {
  return NumberToFixed(*ctx_, GetRequired(key).Value());
}

Fixed PdfObject::GetFixedOr(std::string_view key, Fixed fallback) const {
  const PdfObject entry = Get(key);
  return entry.IsNull() ? fallback : NumberToFixed(*ctx_, entry.Value());
}

PdfObject PdfObject::GetName(std::string_view key) const { return GetRequired(key).AsName(); }

PdfObject PdfObject::GetString(std::string_view key) const {
  return GetRequired(key).AsString();
}

PdfObject PdfObject::GetDictionary(std::string_view key) const {
  return GetRequired(key).AsDictionary();
}

PdfObject PdfObject::GetArray(std::string_view key) const { return GetRequired(key).AsArray(); }

namespace {

OptionalObject OptionalOfType(const PdfObject& entry, uint32_t type) {
  if (entry.IsNull()) return OptionalObject();
  if (entry.Type() != type) ThrowRuntimeError(entry.Context(), kMalformed);
  return OptionalObject(entry);
}

}  // namespace

OptionalObject PdfObject::GetOptionalDictionary(std::string_view key) const {
  return OptionalOfType(Get(key), kValueDictionary);
}

OptionalObject PdfObject::GetOptionalArray(std::string_view key) const {
  return OptionalOfType(Get(key), kValueArray);
}

OptionalObject PdfObject::GetOptionalName(std::string_view key) const {
  return OptionalOfType(Get(key), kValueName);
}

OptionalObject PdfObject::GetOptionalInherited(std::string_view key) const {
  return OptionalOfType(LookupInherited(*this, key), kValueDictionary);
}

PdfObject LookupInherited(PdfObject object, std::string_view key) {
  for (int steps = kInheritanceSteps;;) {
    if (--steps == 0) ThrowRuntimeError(object.Context(), kMalformed);
    PdfObject entry = object.Get(key);
    if (!entry.IsNull()) return entry;
    PdfObject parent = object.Get("Parent");
    // Only a dictionary can pass anything on. A Parent of another type is damage, and its
    // value must never stand in for the entry asked for.
    if (parent.Type() != kValueDictionary) return PdfObject(object.Context(), object.Document());
    object = std::move(parent);
  }
}

std::optional<PdfReference> GetOptionalReferenceEntry(const PdfObject& dictionary,
                                                      std::string_view key) {
  const PdfObject entry = dictionary.GetUnresolved(key);
  if (entry.IsNull()) return std::nullopt;
  return ValueAsReference(dictionary.Context(), entry.Value());
}

// --- By index

size_t PdfObject::Count() const { return ValueAsArray(*ctx_, *value_).Count(); }

PdfObject PdfObject::AtUnresolved(int64_t index) const {
  return WrapValue(ArrayElement(*ctx_, ValueAsArray(*ctx_, *value_), index));
}

PdfObject PdfObject::At(int64_t index) const { return ResolveReference(AtUnresolved(index)); }

int32_t PdfObject::IntAt(int64_t index) const { return PdfValueToInt(*ctx_, At(index).Value()); }

Fixed PdfObject::FixedAt(int64_t index) const { return NumberToFixed(*ctx_, At(index).Value()); }

PdfObject PdfObject::NameAt(int64_t index) const { return At(index).AsName(); }

PdfObject PdfObject::StringAt(int64_t index) const { return At(index).AsString(); }

PdfObject PdfObject::DictionaryAt(int64_t index) const { return At(index).AsDictionary(); }

// --- Typed views

PdfObject PdfObject::Typed(uint32_t type) const {
  if (value_->type != type) ThrowRuntimeError(*ctx_, kMalformed);
  return *this;
}

PdfObject PdfObject::AsDictionary() const { return Typed(kValueDictionary); }
PdfObject PdfObject::AsArray() const { return Typed(kValueArray); }
PdfObject PdfObject::AsName() const { return Typed(kValueName); }
PdfObject PdfObject::AsString() const { return Typed(kValueString); }

std::string_view PdfObject::NameText() const { return ValueAsName(*ctx_, *value_).Text(); }

std::string_view PdfObject::StringBytes() const { return ValueAsString(*ctx_, *value_).Text(); }

}  // namespace scryva
