// Fuzzes the object parser. The first byte of an input chooses how the rest is cut into
// blocks and how it is scanned; the rest is PDF object syntax. Every input is parsed twice,
// from one contiguous block and from blocks of a few bytes, and both must agree exactly
// (the same value, or the same error). A value that parses must survive a round trip
// through PDF syntax, a deep copy, and lookups of every dictionary it holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf/io/data_source_stream.h"
#include "pdf/io/decoded_stream.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/copy_value.h"
#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/loaded_object.h"
#include "pdf/objects/object_parser.h"
#include "pdf/objects/object_token_consumer.h"
#include "pdf/objects/pdf_container.h"
#include "platform/services.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/fuzz_context.h"
#include "tests/pdf/io/split_provider.h"
#include "tests/pdf/objects/value_text.h"

namespace {

using namespace scryva;

struct Outcome {
  std::string value;  // described, when the parse succeeded
  std::optional<ErrorRecord> error;
  CountedHandle<LoadedObject> object;
};

// One object body (one-value mode), or a whole stream of objects scanned on (the way object
// streams and whole files are read), with the value on top of the parse stack.
void Scan(LoadedObject& object, InputStream& stream, bool scan_on) {
  if (!scan_on) {
    ParseObjectBody(object, stream);
    return;
  }
  OperandStack stack(object.ParseStack(), object.ValueArena());
  ObjectTokenConsumer consumer(stream.Context(), false, false, nullptr);
  StartTokenScan(consumer, stream, stack, 0, 0);
}

Outcome Parse(EngineContext& ctx, const uint8_t* data, size_t size, size_t block, bool scan_on) {
  Outcome outcome;
  outcome.error = TryRun(ctx, [&] {
    CountedHandle<LoadedObject> object = MakeCounted<LoadedObject>(ctx, ctx);
    if (block == 0) {
      DataSourceStream stream(MakeCounted<MemoryDataSource>(ctx, ctx, data, size), 0);
      Scan(*object, stream, scan_on);
    } else {
      DecodedStream stream(MakeCounted<testing::SplitProvider>(
          ctx, ctx, std::vector<uint8_t>(data, data + size),
          std::vector<size_t>{block, block + 3, 1}));
      Scan(*object, stream, scan_on);
    }
    outcome.value = testing::DescribeValue(object->Value());
    outcome.object = object;
  });
  return outcome;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The errors malformed syntax may raise: out of memory, malformed, nesting too deep.
void CheckError(const ErrorRecord& error) {
  Check(error.IsRuntime(kOutOfMemory) || error.IsRuntime(kMalformed) ||
        error.IsRuntime(kStackExhausted));
}

// Looks up a few keys in every dictionary of the value; malformed dictionaries must raise
// code 2 and nothing else.
void LookUpEverywhere(EngineContext& ctx, const PdfValue& value) {
  if (value.type != kValueArray && value.type != kValueDictionary) return;
  if (value.type == kValueDictionary) {
    for (const char* key : {"Type", "Length", "", "Filter"}) {
      auto error = TryRun(ctx, [&] { DictLookup(ctx, value, key); });
      if (error) Check(error->IsRuntime(kMalformed));
    }
    auto error = TryRun(ctx, [&] { DictLookupKnownKey(ctx, value, kImageKeyFilter, true); });
    if (error) Check(error->IsRuntime(kMalformed));
  }
  for (const PdfValue& element : value.payload.container->values) LookUpEverywhere(ctx, element);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineContext& ctx = fuzz::FuzzContext();
  if (size == 0) return 0;
  const size_t block = 1 + (data[0] & 0x0F);
  const bool scan_on = (data[0] & 0x80) != 0;
  ++data;
  --size;

  const Outcome whole = Parse(ctx, data, size, 0, scan_on);
  const Outcome split = Parse(ctx, data, size, block, scan_on);
  Check(whole.error.has_value() == split.error.has_value());
  if (whole.error) {
    CheckError(*whole.error);
    Check(whole.error->code == split.error->code);
    return 0;
  }
  Check(whole.value == split.value);

  const PdfValue& value = whole.object->Value();
  // Round trip through PDF syntax.
  const std::string text = testing::WriteSyntax(value);
  const Outcome again = Parse(ctx, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0, false);
  if (again.error) {
    // Writing never nests deeper than the parse did, and memory is ample.
    __builtin_trap();
  }
  Check(testing::SameValue(value, again.object->Value()));

  // A deep copy equals its source and outlives it.
  auto error = TryRun(ctx, [&] {
    Arena arena(ctx, 4096, 1024);
    const PdfValue* copy = CopyValueToArena(arena, value);
    Check(testing::SameValue(value, *copy));
    LookUpEverywhere(ctx, value);
  });
  if (error) CheckError(*error);
  return 0;
}
