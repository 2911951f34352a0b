#include "pdf/objects/pdf_container.h"

#include <new>

#include "runtime/arena.h"
#include "runtime/engine_error.h"

namespace scryva {

PdfContainer* NewContainer(Arena& arena, const ChunkedSequence<PdfValue>& values,
                           int64_t position, uint32_t tag) {
  const size_t count = values.Count();
  if (count > UINT32_MAX) ThrowRuntimeError(arena.Context(), kOutOfRange);
  // Not Arena::New: that would record a destructor for every container, and a container
  // on an arena has nothing to release. The values follow the header in the same block.
  void* memory = arena.Allocate(sizeof(PdfContainer) + count * sizeof(PdfValue));
  PdfContainer* container = ::new (memory) PdfContainer;
  container->parse_position = position;
  container->tag = tag;
  PdfValue* slot = reinterpret_cast<PdfValue*>(container + 1);
  container->values.data_ = slot;
  container->values.count_ = static_cast<uint32_t>(count);
  for (const PdfValue& value : values) *slot++ = value;
  return container;
}

}  // namespace scryva
