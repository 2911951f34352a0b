#include "pdf/objects/object_parser.h"

#include "pdf/io/character_classes.h"
#include "pdf/io/data_source_stream.h"
#include "pdf/io/input_stream.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/name_interner.h"
#include "pdf/objects/object_token_consumer.h"
#include "pdf/objects/operand_stack.h"
#include "runtime/byte_string.h"

namespace scryva {

namespace {

// The bytes looked at after an integer body for " G R".
constexpr size_t kReferenceLookAhead = 32;

// A one-value scan ends after the first number, so a body that is itself a reference
// ("7 0 obj 8 0 R endobj") would read as the integer 8. When the next bytes are a
// generation and R, they complete the reference instead; nothing is consumed otherwise.
void CompleteReferenceBody(InputStream& stream, OperandStack& stack) {
  const PdfValue& top = stack.Top();
  if (top.type != kValueInteger) return;
  // Only the first kReferenceLookAhead bytes count, however many the window holds, so that
  // the answer never depends on where the data's blocks happen to end.
  const ByteSpan ahead = stream.Peek(kReferenceLookAhead);
  const size_t seen = ahead.size < kReferenceLookAhead ? ahead.size : kReferenceLookAhead;
  const bool data_ends = ahead.size < kReferenceLookAhead;
  const uint8_t* p = ahead.data;
  const uint8_t* end = ahead.data + seen;
  auto skip_white = [&] {
    const uint8_t* start = p;
    while (p < end && (kCharacterClasses[*p] & kClassWhitespace) != 0) ++p;
    return p != start;
  };
  if (!skip_white()) return;
  // The generation is an integer token, as R takes it: a sign, digits, leading zeros.
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const uint8_t* digits = p;
  while (p < end && *p >= '0' && *p <= '9') ++p;
  if (p == digits) return;
  const uint8_t* significant = digits;
  while (p - significant > 1 && *significant == '0') ++significant;
  if (!DecimalFitsInt32(reinterpret_cast<const char*>(significant),
                        static_cast<size_t>(p - significant))) {
    return;
  }
  int32_t generation = 0;
  for (const uint8_t* d = significant; d < p; ++d) generation = generation * 10 + (*d - '0');
  if (negative) generation = -generation;
  if (!skip_white() || p == end || *p != 'R') return;
  ++p;
  // R must end its token: at a delimiter, white space, or the end of the data.
  if (p == end ? !data_ends : (kCharacterClasses[*p] & kClassTokenEnd) == 0) return;
  const int32_t number = top.payload.integer;
  stack.Pop();
  stack.PushReference(number, generation);
  stream.Advance(static_cast<uint64_t>(p - ahead.data));
}

}  // namespace

void ParseObjectBody(LoadedObject& object, InputStream& stream, int64_t base_position,
                     uint32_t caller_word) {
  EngineContext& ctx = stream.Context();
  OperandStack stack(object.ParseStack(), object.ValueArena());
  // The object's arena lives as long as its values: its repeated names may be shared.
  NameInterner names;
  stack.SetNameInterner(&names);
  ObjectTokenConsumer consumer(ctx, /*one_value=*/true, /*end_callback=*/true,
                               object.Decryptor());
  const size_t before = stack.Count();
  StartTokenScan(consumer, stream, stack, base_position, caller_word);
  if (stack.Count() > before) CompleteReferenceBody(stream, stack);
}

CountedHandle<LoadedObject> ParseObjectFromBytes(EngineContext& ctx, const uint8_t* data,
                                                 size_t length) {
  CountedHandle<LoadedObject> object = MakeCounted<LoadedObject>(ctx, ctx);
  DataSourceStream stream(MakeCounted<MemoryDataSource>(ctx, ctx, data, length), 0);
  ParseObjectBody(*object, stream);
  return object;
}

}  // namespace scryva
