#pragma once
// Reading one object from where it is stored.

#include <cstdint>

#include "pdf/objects/loaded_object.h"
#include "pdf/objects/pdf_value.h"
#include "runtime/counted_handle.h"

namespace scryva {

class InputStream;
class PdfDocument;

// An indirect object at the stream's position: "N G obj" and one value. The number must
// equal `expected.number` unless `unchecked`; the generation read is recorded in the
// object, not compared. Unless `plain`, the document gives the object its decryptor, which
// decrypts its strings as they are read and later its stream data. Runtime code 2 for a
// malformed header or body.
CountedHandle<LoadedObject> ReadIndirectObject(PdfDocument& document, InputStream& stream,
                                               const PdfReference& expected,
                                               bool unchecked = false, bool plain = false);

// One value at the stream's position with no header and no decryption: a trailer, the
// dictionary of a cross-reference stream, an object stored in an object stream (whose
// number `containing_stream` names; 0 for the file itself). Generation 0.
CountedHandle<LoadedObject> ReadHeaderlessObject(EngineContext& ctx, InputStream& stream,
                                                 int32_t containing_stream = 0);

}  // namespace scryva
