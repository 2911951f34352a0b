#include "pdf/objects/indirect_object_reader.h"

#include "pdf/io/input_stream.h"
#include "pdf/objects/integer_token.h"
#include "pdf/objects/object_parser.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/engine_error.h"

namespace scryva {

CountedHandle<LoadedObject> ReadIndirectObject(PdfDocument& document, InputStream& stream,
                                               const PdfReference& expected, bool unchecked,
                                               bool plain) {
  EngineContext& ctx = stream.Context();
  stream.SkipWhitespaceAndComments();
  const int32_t number = ReadIntegerToken(stream);
  if (!unchecked && number != expected.number) ThrowRuntimeError(ctx, kMalformed);
  stream.SkipWhitespaceAndComments();
  const int32_t generation = ReadIntegerToken(stream);
  stream.SkipWhitespaceAndComments();
  stream.ExpectKeyword("obj");
  CountedHandle<LoadedObject> object = MakeCounted<LoadedObject>(ctx, ctx);
  object->SetGeneration(generation);
  if (!plain) document.AttachDecryptor(*object, PdfReference{number, generation});
  ParseObjectBody(*object, stream);
  return object;
}

CountedHandle<LoadedObject> ReadHeaderlessObject(EngineContext& ctx, InputStream& stream,
                                                 int32_t containing_stream) {
  CountedHandle<LoadedObject> object = MakeCounted<LoadedObject>(ctx, ctx);
  ParseObjectBody(*object, stream, 0, static_cast<uint32_t>(containing_stream));
  return object;
}

}  // namespace scryva
