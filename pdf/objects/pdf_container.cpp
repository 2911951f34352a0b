#include "pdf/objects/pdf_container.h"

#include <new>

#include "runtime/arena.h"

namespace scryva {

PdfContainer* NewContainer(Arena& arena, size_t values_per_block, int64_t position,
                           uint32_t tag) {
  // Not Arena::New: that would record a destructor for every container, and a container
  // on an arena has nothing to release.
  void* memory = arena.Allocate(sizeof(PdfContainer));
  return ::new (memory) PdfContainer(arena, values_per_block, position, tag);
}

}  // namespace scryva
