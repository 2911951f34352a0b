#include "pdf/objects/object_cursors.h"

#include "pdf/objects/value_checks.h"
#include "runtime/engine_error.h"

namespace scryva {

ArrayCursor::ArrayCursor(const PdfObject& array) : container_(array.AsArray()) {
  const PdfContainer& values = *container_.Value().payload.container;
  position_ = values.values.begin();
  end_ = values.values.end();
}

DictCursor::DictCursor(const PdfObject& dictionary) : container_(dictionary.AsDictionary()) {
  const PdfContainer& values = *container_.Value().payload.container;
  position_ = values.values.begin();
  count_ = values.Count();
}

PdfObject DictCursor::ValueAt(size_t n) const {
  if (n >= count_ - index_ || index_ >= count_) ThrowRuntimeError(container_.Context(), kMalformed);
  return container_.WrapValue(position_ + n);
}

DictEntry DictCursor::GetEntry() const {
  EngineContext& ctx = container_.Context();
  if (count_ - index_ < 2 || index_ >= count_) ThrowRuntimeError(ctx, kMalformed);
  const PdfName& key = ValueAsName(ctx, *position_);
  return DictEntry{key.Text(), ResolveReference(container_.WrapValue(position_ + 1))};
}

DictEntry DictCursor::EntryAt(size_t i) const {
  DictCursor copy = *this;
  for (size_t k = 0; k < i; ++k) {
    if (copy.AtEnd()) ThrowRuntimeError(container_.Context(), kMalformed);
    ++copy;
  }
  return copy.GetEntry();
}

DictCursor& DictCursor::operator++() {
  // The last key of an odd dictionary has no value to step over.
  const size_t step = count_ - index_ >= 2 ? 2 : count_ - index_;
  position_ += step;
  index_ += step;
  return *this;
}

}  // namespace scryva
