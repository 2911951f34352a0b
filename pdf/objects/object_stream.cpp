#include "pdf/objects/object_stream.h"

#include <algorithm>
#include <cstring>

#include "pdf/io/data_source_stream.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/indirect_object_reader.h"
#include "pdf/objects/integer_token.h"
#include "pdf/objects/load_tracker.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/stream_data.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {

ObjectStream::ObjectStream(EngineContext& ctx, int32_t number)
    : number_(number), data_(ctx), pairs_(ctx) {}

CountedHandle<ObjectStream> ObjectStream::Load(PdfDocument& document, int32_t number) {
  EngineContext& ctx = document.Context();
  LoadTracker::Mark mark(document.Loads(), LoadKind::kObjectStream,
                         static_cast<uint64_t>(static_cast<uint32_t>(number)));
  const XRefEntry entry = document.FindXRefEntry(number);
  // Only an object stored in the file itself can be an object stream; the offset of any
  // other entry means nothing.
  if (entry.kind != XRefEntryKind::kInUse) ThrowRuntimeError(ctx, kMalformed);
  // The data of an encrypted document's object streams is encrypted too, and only a
  // security handler can decrypt it.
  if (!document.CanDecryptStreams()) ThrowRuntimeError(ctx, kUnsupported);
  CountedHandle<ObjectStream> stream = MakeCounted<ObjectStream>(ctx, ctx, number);
  DataSourceStream file(document.Source(), entry.offset);
  const PdfObject dictionary = PdfObject::FromLoaded(
      ctx, ReadIndirectObject(document, file, PdfReference{number, 0}), &document);
  const int32_t count = dictionary.GetInt("N");
  // First matters only once a pair is found: a stream without it still answers null for
  // the numbers it does not hold.
  const auto first = TryRun(ctx, [&] {
    stream->first_ = dictionary.GetInt("First");
    stream->has_first_ = true;
  });
  if (first && !first->IsRuntime(kMalformed)) ThrowError(ctx, *first);
  stream->ReadData(dictionary);
  stream->ReadPairs(count);
  return stream;
}

void ObjectStream::ReadData(const PdfObject& dictionary) {
  EngineContext& ctx = data_.Context();
  ProviderHandle provider = OpenStreamData(dictionary);
  for (;;) {
    const BlockHandle block = provider->NextBlock();
    if (block->IsEmpty()) break;
    const size_t n = block->Length();
    if (n > kMaxDecodedBytes - length_) ThrowRuntimeError(ctx, kOutOfRange);
    if (length_ + n > data_.Size()) {
      // Grow by half again, within the limit, so that appending stays linear.
      size_t grown = data_.Size() + data_.Size() / 2;
      if (grown < length_ + n) grown = length_ + n;
      if (grown < 4096) grown = 4096;
      if (grown > kMaxDecodedBytes) grown = kMaxDecodedBytes;
      data_.ResizeKeep(grown);
    }
    std::memcpy(data_.Data() + length_, block->Data(), n);
    length_ += n;
  }
}

void ObjectStream::ReadPairs(int32_t stated_count) {
  EngineContext& ctx = data_.Context();
  DataSourceStream stream(MakeCounted<MemoryDataSource>(ctx, ctx, data_.Data(), length_), 0);
  for (int32_t k = 0; k < stated_count; ++k) {
    Pair pair{};
    const auto error = TryRun(ctx, [&] {
      stream.SkipWhitespaceAndComments();
      pair.number = ReadIntegerToken(stream);
      stream.SkipWhitespaceAndComments();
      pair.offset = ReadIntegerToken(stream);
    });
    if (error) {
      if (!error->IsRuntime(kMalformed)) ThrowError(ctx, *error);
      pairs_malformed_ = true;
      break;
    }
    pair.end = stream.Position();
    pair.order = static_cast<uint32_t>(k);
    pairs_.PushBack(pair);
  }
  std::sort(pairs_.begin(), pairs_.end(), [](const Pair& a, const Pair& b) {
    return a.number != b.number ? a.number < b.number : a.order < b.order;
  });
}

CountedHandle<LoadedObject> ObjectStream::ReadObject(EngineContext& ctx, int32_t number) const {
  const Pair* found = std::lower_bound(
      pairs_.begin(), pairs_.end(), number,
      [](const Pair& pair, int32_t wanted) { return pair.number < wanted; });
  if (found == pairs_.end() || found->number != number) {
    if (pairs_malformed_) ThrowRuntimeError(ctx, kMalformed);
    return MakeCounted<LoadedObject>(ctx, ctx);
  }
  if (!has_first_) ThrowRuntimeError(ctx, kMalformed);
  const int64_t start = int64_t{first_} + found->offset;
  if (start < 0 || static_cast<uint64_t>(start) < found->end) ThrowRuntimeError(ctx, kMalformed);
  DataSourceStream stream(MakeCounted<MemoryDataSource>(ctx, ctx, data_.Data(), length_),
                          static_cast<uint64_t>(start));
  CountedHandle<LoadedObject> object = ReadHeaderlessObject(ctx, stream, number_);
  const PdfValue& value = object->Value();
  // Stream data cannot lie inside another stream's decoded data.
  if (value.type == kValueDictionary && value.payload.container->stream_position != 0) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  return object;
}

}  // namespace scryva
