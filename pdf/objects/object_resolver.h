#pragma once
// What resolving an indirect reference needs of the document.

#include <cstdint>

#include "pdf/io/data_source.h"
#include "pdf/objects/pdf_value.h"

namespace scryva {

class EngineContext;
class PdfObject;

// The document as the object accessors see it: the one operation that turns an indirect
// reference into the object it names. The document implements it over its cross-reference
// sections and its object cache.
class ObjectResolver {
 public:
  // The object numbered `reference.number`, as loaded (its LoadedObject records the
  // generation read from its header): the null object when the number is free or unknown.
  // The accessors compare the generation themselves. Errors of reading the file pass on.
  virtual PdfObject FetchObject(EngineContext& ctx, const PdfReference& reference) = 0;

  // The bytes that the data positions of stream dictionaries point into (the file), for
  // opening stream data; empty for a resolver without one. Positions are absolute offsets
  // in this source.
  virtual DataSourceHandle StreamSource() { return {}; }

 protected:
  ~ObjectResolver() = default;
};

}  // namespace scryva
