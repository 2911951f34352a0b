#pragma once
// A holder that is empty or holds one object.

#include <optional>
#include <utility>

#include "pdf/objects/pdf_object.h"

namespace scryva {

// What the Optional accessors answer: empty for a missing (or null) entry.
class OptionalObject {
 public:
  OptionalObject() = default;
  explicit OptionalObject(PdfObject object) : object_(std::move(object)) {}

  bool IsEmpty() const { return !object_.has_value(); }
  explicit operator bool() const { return object_.has_value(); }
  // Only when not empty.
  const PdfObject& Get() const { return *object_; }
  const PdfObject* operator->() const { return &*object_; }

  // Holds a copy of `object`, replacing what it held; the copy is complete before the old
  // object is let go.
  void Emplace(const PdfObject& object) {
    PdfObject copy = object;
    if (object_) {
      object_->Swap(copy);
    } else {
      object_.emplace(std::move(copy));
    }
  }
  void Reset() { object_.reset(); }

 private:
  std::optional<PdfObject> object_;
};

}  // namespace scryva
