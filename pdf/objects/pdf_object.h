#pragma once
// Handles on parsed values, and the accessors every subsystem reads PDF structures with.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/loaded_object.h"
#include "pdf/objects/pdf_value.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed.h"

namespace scryva {

class ObjectResolver;
class OptionalObject;

// A value together with a counted reference on the LoadedObject that owns it, so the value
// stays valid while the handle lives, even after the object cache has let the object go.
// The shared null has no owner.
class ObjectHandle {
 public:
  ObjectHandle() = default;
  ObjectHandle(const PdfValue* value, CountedHandle<LoadedObject> block)
      : value_(value), block_(std::move(block)) {}
  ObjectHandle(const ObjectHandle&) = default;
  ObjectHandle& operator=(const ObjectHandle&) = default;
  // A moved-from handle is the null object, never a value whose owner it let go.
  ObjectHandle(ObjectHandle&& other) noexcept
      : value_(std::exchange(other.value_, &kSharedNull)), block_(std::move(other.block_)) {}
  ObjectHandle& operator=(ObjectHandle&& other) noexcept {
    if (this != &other) {
      block_ = std::move(other.block_);
      value_ = std::exchange(other.value_, &kSharedNull);
    }
    return *this;
  }

  const PdfValue& Value() const { return *value_; }
  const PdfValue* ValuePointer() const { return value_; }
  LoadedObject* Block() const { return block_.Get(); }
  // For holders of a whole object (a trailer): the value becomes the object's value.
  void ResetToBlock(CountedHandle<LoadedObject> block) {
    value_ = block ? &block->Value() : &kSharedNull;
    block_ = std::move(block);
  }

 protected:
  const PdfValue* value_ = &kSharedNull;
  CountedHandle<LoadedObject> block_;
};

// An ObjectHandle that also knows the document its references resolve through and the
// context its errors are reported with. Cheap to copy (one count).
//
// The accessors' contract: a missing key and an explicit null are alike. Plain Get answers
// the null object, the "Or" accessors their default, the Optional accessors an empty
// holder, and every other accessor raises runtime code 2; a present value of the wrong type
// and an index outside the element count are code 2 as well. Accessors by key require a
// dictionary, accessors by index an array (code 2 otherwise). References are resolved one
// level. A failed accessor leaves its object unchanged.
class PdfObject : public ObjectHandle {
 public:
  // The null object.
  explicit PdfObject(EngineContext& ctx, ObjectResolver* document = nullptr)
      : ctx_(&ctx), document_(document) {}
  PdfObject(EngineContext& ctx, const PdfValue* value, CountedHandle<LoadedObject> block,
            ObjectResolver* document)
      : ObjectHandle(value, std::move(block)), ctx_(&ctx), document_(document) {}
  // The value of a whole loaded object (the top of its parse stack).
  static PdfObject FromLoaded(EngineContext& ctx, CountedHandle<LoadedObject> block,
                              ObjectResolver* document);

  EngineContext& Context() const { return *ctx_; }
  ObjectResolver* Document() const { return document_; }
  uint32_t Type() const { return value_->type; }
  bool IsNull() const { return value_->type == kValueNull; }
  bool IsSharedNull() const { return value_ == &kSharedNull; }
  // A dictionary that heads a stream.
  bool IsStream() const;
  void Swap(PdfObject& other) noexcept;

  // A value stored inside this object's block, as an object of the same block and
  // document; the shared null gets no block.
  PdfObject WrapValue(const PdfValue* value) const;

  // --- By key (this must be a dictionary)
  PdfObject Get(std::string_view key) const;
  PdfObject GetUnresolved(std::string_view key) const;
  PdfObject GetRequired(std::string_view key) const;
  int32_t GetInt(std::string_view key) const;
  int32_t GetIntOr(std::string_view key, int32_t fallback) const;
  // An integer, or an out-of-range integer's saturated value.
  int32_t GetIntSaturated(std::string_view key) const;
  // The entry of an image key by its full name or, with `abbreviations`, the short form of
  // inline images ("F" for "Filter"), whichever comes first; resolved.
  PdfObject GetKnownKey(ImageKey key, bool abbreviations) const;
  bool GetBoolOr(std::string_view key, bool fallback) const;
  Fixed GetFixed(std::string_view key) const;
  Fixed GetFixedOr(std::string_view key, Fixed fallback) const;
  PdfObject GetName(std::string_view key) const;
  PdfObject GetString(std::string_view key) const;
  PdfObject GetDictionary(std::string_view key) const;
  PdfObject GetArray(std::string_view key) const;
  OptionalObject GetOptionalDictionary(std::string_view key) const;
  OptionalObject GetOptionalArray(std::string_view key) const;
  OptionalObject GetOptionalName(std::string_view key) const;
  // The entry here or in the nearest ancestor along Parent (LookupInherited), which must be
  // a dictionary when present.
  OptionalObject GetOptionalInherited(std::string_view key) const;

  // --- By index (this must be an array)
  size_t Count() const;
  PdfObject At(int64_t index) const;
  PdfObject AtUnresolved(int64_t index) const;
  int32_t IntAt(int64_t index) const;
  Fixed FixedAt(int64_t index) const;
  PdfObject NameAt(int64_t index) const;
  PdfObject StringAt(int64_t index) const;
  PdfObject DictionaryAt(int64_t index) const;

  // --- Typed views of this object: a copy, or runtime code 2.
  PdfObject AsDictionary() const;
  PdfObject AsArray() const;
  PdfObject AsName() const;
  PdfObject AsString() const;
  // The text of a name or the bytes of a string, valid while this object (or another handle
  // on its block) lives; runtime code 2 for another type.
  std::string_view NameText() const;
  std::string_view StringBytes() const;

 private:
  PdfObject Typed(uint32_t type) const;

  EngineContext* ctx_;
  ObjectResolver* document_;
};

// A found value as an object: a reference is replaced by the object it names, fetched
// through the document (the null object when the generation differs from the loaded
// object's, or when there is no document); anything else is returned as it is. One level
// only: an object whose value is itself a reference yields that reference.
PdfObject ResolveReference(const PdfObject& found);

// The entry of `object` or of its nearest ancestor along Parent, resolved; the null object
// when none has it or when a Parent is not a dictionary. Runtime code 2 when the walk passes
// 999 dictionaries (a Parent cycle).
PdfObject LookupInherited(PdfObject object, std::string_view key);

// The entry as stored, which must be a reference when present.
std::optional<PdfReference> GetOptionalReferenceEntry(const PdfObject& dictionary,
                                                      std::string_view key);

}  // namespace scryva
