#pragma once
// A document stand-in for tests: indirect objects parsed from text, kept in a table.

#include <map>
#include <string>
#include <utility>

#include "pdf/objects/object_resolver.h"
#include "pdf/objects/pdf_object.h"
#include "tests/pdf/objects/parse_text.h"

namespace scryva::testing {

// Resolves references over objects given as text, numbered as added. A number missing
// from the table stands for a free object (the null object). Each fetch parses the text
// afresh, as a document whose cache has let the object go would.
class ObjectTable final : public ObjectResolver {
 public:
  void Add(int32_t number, std::string text, int32_t generation = 0) {
    objects_[number] = {std::move(text), generation};
  }

  PdfObject FetchObject(EngineContext& ctx, const PdfReference& reference) override {
    ++fetches;
    auto it = objects_.find(reference.number);
    if (it == objects_.end()) return PdfObject(ctx, this);
    CountedHandle<LoadedObject> object = ParseText(ctx, it->second.first);
    object->SetGeneration(it->second.second);
    return PdfObject::FromLoaded(ctx, std::move(object), this);
  }

  // An object of this document parsed from `text`.
  PdfObject Parse(EngineContext& ctx, std::string_view text) {
    return PdfObject::FromLoaded(ctx, ParseText(ctx, text), this);
  }

  int fetches = 0;

 private:
  std::map<int32_t, std::pair<std::string, int32_t>> objects_;
};

}  // namespace scryva::testing
