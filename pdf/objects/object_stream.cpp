#include "pdf/objects/object_stream.h"

#include <algorithm>
#include <cstring>

#include "pdf/io/data_source_stream.h"
#include "pdf/io/decoded_stream.h"
#include "pdf/io/keeping_provider.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/indirect_object_reader.h"
#include "pdf/objects/integer_token.h"
#include "pdf/objects/load_tracker.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/stream_data.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {

ObjectStream::ObjectStream(EngineContext& ctx, int32_t number)
    : number_(number), data_(ctx), pairs_(ctx), checkpoints_(ctx) {}

size_t ObjectStream::KeptWholeLimit(EngineContext& ctx) {
  const uint64_t share = ctx.Accountant().Limits().cache_budget / 16;
  return share > kKeptWholeBytes ? static_cast<size_t>(std::min<uint64_t>(share, kMaxDecodedBytes))
                                 : kKeptWholeBytes;
}

uint64_t ObjectStream::DecodedBytes() const {
  if (KeptWhole()) return length_;
  uint64_t decoded = 0;
  for (const Reader& reader : readers_) {
    if (reader.checkpointing) decoded += reader.checkpointing->BytesHandedOut();
  }
  return decoded;
}

size_t ObjectStream::MemorySize() const {
  size_t size = sizeof(*this) + data_.CapacityBytes() + pairs_.Capacity() * sizeof(Pair);
  // Charged for every reader it may open, which are alike.
  if (!KeptWhole()) size += kReaders * (readers_[0].provider->MemorySize() + sizeof(DecodedStream));
  return size;
}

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
  CountedHandle<LoadedObject> loaded = ReadIndirectObject(document, file, PdfReference{number, 0});
  const PdfObject dictionary = PdfObject::FromLoaded(ctx, loaded, &document);
  const int32_t count = dictionary.GetInt("N");
  // First matters only once a pair is found: a stream without it still answers null for
  // the numbers it does not hold.
  const auto first = TryRun(ctx, [&] {
    stream->first_ = dictionary.GetInt("First");
    stream->has_first_ = true;
  });
  if (first && !first->IsRuntime(kMalformed)) ThrowError(ctx, *first);
  // The pair list is read as the data arrives, and kept; when the objects start within
  // the limit the rest is kept too, unless the data turns out longer.
  const size_t limit = KeptWholeLimit(ctx);
  CountedHandle<CheckpointingProvider> checkpointing = MakeCounted<CheckpointingProvider>(
      ctx, OpenStreamData(dictionary), stream->checkpoints_, kCheckpointInterval);
  CountedHandle<KeepingProvider> keeping =
      MakeCounted<KeepingProvider>(ctx, ctx, checkpointing, limit);
  AccountedPtr<DecodedStream> reader = MakeAccounted<DecodedStream>(ctx, keeping);
  stream->ReadPairs(*reader, count);
  if (stream->LastStart() <= limit) {
    reader.reset();
    if (keeping->KeepRest()) {
      stream->length_ = keeping->TakeKept(stream->data_);
      stream->checkpoints_.Clear();
      return stream;
    }
    // Longer than it looked: read through the decoder from the start.
    keeping->Rewind();
    reader = MakeAccounted<DecodedStream>(ctx, keeping);
  }
  keeping->StopKeeping();
  stream->dictionary_ = std::move(loaded);
  stream->document_ = &document;
  Reader& first_reader = stream->readers_[0];
  first_reader.stream = std::move(reader);
  first_reader.provider = std::move(keeping);
  first_reader.checkpointing = std::move(checkpointing);
  return stream;
}

uint64_t ObjectStream::LastStart() const {
  int64_t last = 0;
  if (has_first_) {
    for (const Pair& pair : pairs_) last = std::max(last, int64_t{first_} + pair.offset);
  }
  return static_cast<uint64_t>(last);
}

void ObjectStream::ReadPairs(InputStream& stream, int32_t stated_count) {
  EngineContext& ctx = data_.Context();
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
  if (static_cast<uint64_t>(start) > kMaxDecodedBytes) ThrowRuntimeError(ctx, kOutOfRange);
  if (!KeptWhole()) return ReadThroughDecoder(ctx, static_cast<uint64_t>(start));
  DataSourceStream stream(MakeCounted<MemoryDataSource>(ctx, ctx, data_.Data(), length_),
                          static_cast<uint64_t>(start));
  return ReadObjectAt(ctx, stream, static_cast<uint64_t>(start));
}

CountedHandle<LoadedObject> ObjectStream::ReadThroughDecoder(EngineContext& ctx,
                                                             uint64_t start) const {
  Reader* reader = ChooseReader(ctx, start);
  if (reader == nullptr) {
    // Other tasks are reading through every kept decoder (and wait for the file): this read
    // decodes the data on its own.
    DecodedStream own(OpenStreamData(PdfObject::FromLoaded(ctx, dictionary_, document_)));
    return ReadObjectAt(ctx, own, start);
  }
  struct Busy {
    bool& flag;
    explicit Busy(bool& busy) : flag(busy) { flag = true; }
    ~Busy() { flag = false; }
  } busy(reader->busy);
  reader->last_use = ++reads_;
  PlaceReader(ctx, *reader, start);
  return ReadObjectAt(ctx, *reader->stream, start);
}

ObjectStream::Reader* ObjectStream::ChooseReader(EngineContext& ctx, uint64_t start) const {
  Reader* nearest = nullptr;
  Reader* least_recent = nullptr;
  Reader* unopened = nullptr;
  for (Reader& reader : readers_) {
    if (reader.busy) continue;
    if (!reader.provider) {
      if (unopened == nullptr) unopened = &reader;
      continue;
    }
    if (least_recent == nullptr || reader.last_use < least_recent->last_use) least_recent = &reader;
    if (!reader.stream) continue;
    const uint64_t at = reader.stream->Position();
    if (at <= start && start - at <= kCheckpointInterval &&
        (nearest == nullptr || at > nearest->stream->Position())) {
      nearest = &reader;
    }
  }
  if (nearest != nullptr) return nearest;
  if (unopened != nullptr) {
    // A part of the data no reader is near: another reader goes there, sharing the
    // checkpoints the others left.
    unopened->checkpointing = MakeCounted<CheckpointingProvider>(
        ctx, OpenStreamData(PdfObject::FromLoaded(ctx, dictionary_, document_)), checkpoints_,
        kCheckpointInterval);
    unopened->provider = unopened->checkpointing;
    return unopened;
  }
  return least_recent;
}

void ObjectStream::PlaceReader(EngineContext& ctx, Reader& reader, uint64_t start) const {
  // A place that failed to be restored leaves no stream: the data starts over.
  AccountedPtr<DecodedStream>& stream = reader.stream;
  const uint64_t at = stream ? stream->Position() : 0;
  if (stream && at <= start && start - at <= kCheckpointInterval) return;
  const CheckpointHandle checkpoint = reader.checkpointing->FindBefore(start);
  if (checkpoint && (!stream || at > start || checkpoint->position > at)) {
    // Reads often come back to where a reader leaves off.
    if (stream && !stream->FetchFailed()) reader.checkpointing->KeepCheckpointHere();
    stream.reset();
    reader.provider->RestoreCheckpoint(*checkpoint);
    stream = MakeAccounted<DecodedStream>(ctx, reader.provider, checkpoint->position);
    return;
  }
  if (stream && at <= start) return;
  // The decoder cannot go back: the data starts over.
  if (stream && !stream->FetchFailed()) reader.checkpointing->KeepCheckpointHere();
  stream.reset();
  reader.provider->Rewind();
  stream = MakeAccounted<DecodedStream>(ctx, reader.provider);
}

CountedHandle<LoadedObject> ObjectStream::ReadObjectAt(EngineContext& ctx, InputStream& stream,
                                                       uint64_t start) const {
  stream.Advance(start - stream.Position());
  CountedHandle<LoadedObject> object = ReadHeaderlessObject(ctx, stream, number_);
  const PdfValue& value = object->Value();
  // Stream data cannot lie inside another stream's decoded data.
  if (value.type == kValueDictionary && value.payload.container->stream_position != 0) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  return object;
}

}  // namespace scryva
