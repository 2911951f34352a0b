#include "pdf/objects/copy_value.h"

#include <cstring>
#include <new>

#include "pdf/objects/pdf_container.h"
#include "runtime/arena.h"
#include "runtime/stack_depth.h"

namespace scryva {
namespace {

template <class Text>
const Text* CopyText(Arena& arena, const Text& source) {
  const size_t length = static_cast<size_t>(source.length);
  void* memory = arena.Allocate(sizeof(Text) + length + 1);
  Text* copy = ::new (memory) Text{source.length};
  // Exactly the stored bytes: a string keeps no terminator of its own to copy along, so
  // the copy's terminator is written, not read.
  if (length != 0) std::memcpy(copy->MutableBytes(), source.Bytes(), length);
  copy->MutableBytes()[length] = 0;
  return copy;
}

PdfValue CopyInto(Arena& arena, const PdfValue& value) {
  PdfValue copy = value;
  switch (value.type) {
    case kValueNull:
      copy.payload.bits = 0;
      break;
    case kValueBoolean:
      copy.payload.bits = 0;
      copy.payload.integer = value.payload.integer != 0 ? 1 : 0;
      break;
    case kValueInteger:
    case kValueReal:
      break;
    case kValueName:
      copy.payload.name = CopyText(arena, *value.payload.name);
      break;
    case kValueString:
      copy.payload.string = CopyText(arena, *value.payload.string);
      break;
    case kValueArray:
    case kValueDictionary: {
      CheckStackDepth(arena.Context());
      const PdfContainer& source = *value.payload.container;
      ChunkedSequence<PdfValue> copies(arena.Context(), source.Count() + 1);
      for (const PdfValue& element : source.values) copies.PushBack(CopyInto(arena, element));
      PdfContainer* container = NewContainer(arena, copies, source.parse_position, source.tag);
      container->stream_position = source.stream_position;
      copy.payload.container = container;
      break;
    }
    case kValueReference:
      copy.payload.reference = arena.New<PdfReference>(*value.payload.reference);
      break;
    case kValueOverflowInteger:
      copy = MakeOverflowValue(
          arena.New<OverflowInteger>(*value.payload.overflow, OverflowExactValue(value)));
      break;
    default:
      break;
  }
  return copy;
}

}  // namespace

const PdfValue* CopyValueToArena(Arena& arena, const PdfValue& value) {
  if (value.type > kValueOverflowInteger) return &value;
  PdfValue* copy = arena.New<PdfValue>(CopyInto(arena, value));
  return copy;
}

void CopyNameText(const PdfName& name, ByteBuffer& buffer) {
  const size_t length = static_cast<size_t>(name.length);
  const void* zero = std::memchr(name.Bytes(), 0, length);
  const size_t kept =
      zero == nullptr ? length : static_cast<size_t>(static_cast<const uint8_t*>(zero) - name.Bytes());
  buffer.Resize(kept + 1);
  if (kept != 0) std::memcpy(buffer.Data(), name.Bytes(), kept);
  buffer[kept] = 0;
}

void CopyStringBytes(const PdfString& string, ByteBuffer& buffer) {
  const size_t length = static_cast<size_t>(string.length);
  buffer.Resize(length);
  if (length != 0) std::memcpy(buffer.Data(), string.Bytes(), length);
}

}  // namespace scryva
