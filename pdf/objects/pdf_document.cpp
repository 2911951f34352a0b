#include "pdf/objects/pdf_document.h"

#include <algorithm>

#include "pdf/io/data_source_stream.h"
#include "pdf/io/range_set.h"
#include "pdf/io/search_backward.h"
#include "pdf/io/search_forward.h"
#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/indirect_object_reader.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/integer_token.h"
#include "pdf/objects/page_node_kind.h"
#include "pdf/objects/value_checks.h"
#include "runtime/engine_error.h"
#include "runtime/stack_depth.h"
#include "runtime/try_frame.h"

namespace scryva {
namespace {

bool IsCrossReferenceStream(EngineContext& ctx, const LoadedObject& object) {
  const PdfValue& value = object.Value();
  if (value.type != kValueDictionary || value.payload.container->stream_position == 0) {
    return false;
  }
  const PdfValue* type = DictLookup(ctx, value, "Type");
  return type != nullptr && type->type == kValueName && type->payload.name->Text() == "XRef";
}

// The pages the root's kids reach, for a root whose own Count cannot be used.
int32_t CountReachableRootPages(const PdfObject& pages) {
  EngineContext& ctx = pages.Context();
  // Pages are found by index through the root's kids (their own Counts are trusted, the
  // root's never), so these are the pages that can be drawn. The first kid the lookup would
  // refuse ends the count: no index past it can be found.
  const PdfObject kids = pages.GetArray("Kids");
  const size_t count = kids.Count();
  int64_t sum = 0;
  for (size_t i = 0; i < count && sum < INT32_MAX; ++i) {
    int64_t below = 0;
    const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
      const PdfObject unresolved = kids.AtUnresolved(static_cast<int64_t>(i));
      ValueAsReference(ctx, unresolved.Value());
      const PdfObject kid = ResolveReference(unresolved).AsDictionary();
      switch (ClassifyPageNode(kid)) {
        case PageNodeKind::kIntermediate:
          below = kid.GetInt("Count");
          if (below < 0) ThrowRuntimeError(ctx, kMalformed);
          break;
        case PageNodeKind::kLeaf:
          below = 1;
          break;
        case PageNodeKind::kOther:
          break;
      }
    });
    if (error) {
      if (!error->IsRuntime(kMalformed)) ThrowError(ctx, *error);
      break;
    }
    sum += below;
  }
  return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

// The key of a section's offset among those visited: offsets past the signed range lie
// outside any file (their sections fail to load), and may share one key.
int64_t VisitKey(uint64_t offset) {
  return static_cast<int64_t>(std::min<uint64_t>(offset, uint64_t{INT64_MAX} - 1));
}

}  // namespace

PdfDocument::PdfDocument(EngineContext& ctx, DataSourceHandle source)
    : ctx_(ctx),
      source_(std::move(source)),
      loads_(ctx),
      sections_(ctx),
      chain_(ctx),
      chain_visited_(ctx),
      older_places_(ctx),
      hidden_streams_(ctx),
      early_entries_(ctx),
      section_entries_(ctx),
      objects_(ctx),
      object_streams_(ctx),
      hints_(ctx) {
  FindFileHeaderAndStartXRef();
  chain_.PushBack(newest_section_offset_);
  chain_lowest_ = newest_section_offset_;
}

// The caches go before the source they read from; the linearization dictionary before the
// object that holds its value.
PdfDocument::~PdfDocument() = default;

void PdfDocument::FindFileHeaderAndStartXRef() {
  DataSourceStream stream(source_, 0);
  // A file that arrives progressively is asked first for the window the header must lie in,
  // which also holds a linearized file's first object...
  source_->RequestRanges(ByteRangeSet(ctx_, 0, static_cast<int64_t>(kHeaderWindow)));
  if (!SearchForwardInStream("%PDF", stream, kHeaderWindow)) ThrowRuntimeError(ctx_, kMalformed);
  header_offset_ = static_cast<int32_t>(stream.Position() - 4);
  ReadHeaderVersion(stream);

  uint64_t first_page_section = 0;
  if (ProbeLinearization(&first_page_section)) {
    newest_section_offset_ = first_page_section;
    return;
  }
  const uint64_t length = source_->Length();
  stream.Seek(length);
  // ...and, when it is not linearized, for all of it: its cross-reference data sits at the
  // end and may point anywhere.
  source_->RequestRanges(ByteRangeSet(ctx_, 0, static_cast<int64_t>(length)));
  if (!SearchBackward(stream, "%%EOF", kTrailerWindow) ||
      !SearchBackward(stream, "startxref", kTrailerWindow)) {
    ThrowRuntimeError(ctx_, kMalformed);
  }
  stream.SkipWhitespaceAndComments();
  // Read as a 64-bit offset: files past 2 GiB state offsets beyond the 32-bit range.
  const uint64_t stated = ReadOffsetToken(stream);
  const uint64_t offset = stated + static_cast<uint64_t>(header_offset_);
  // An offset outside the file can name no section.
  if (offset >= length) ThrowRuntimeError(ctx_, kMalformed);
  newest_section_offset_ = offset;
}

void PdfDocument::ReadHeaderVersion(DataSourceStream& stream) {
  // "-", digits, ".", digits; anything else leaves the version unknown.
  const ByteSpan span = stream.Peek(16);
  size_t i = 0;
  if (span.size == 0 || span.data[i++] != '-') return;
  auto read_number = [&](int32_t* out) {
    const size_t start = i;
    int32_t value = 0;
    while (i < span.size && i - start < 4 && span.data[i] >= '0' && span.data[i] <= '9') {
      value = value * 10 + (span.data[i++] - '0');
    }
    *out = value;
    return i > start;
  };
  int32_t major = 0;
  int32_t minor = 0;
  if (!read_number(&major) || i >= span.size || span.data[i++] != '.' || !read_number(&minor)) {
    return;
  }
  major_version_ = major;
  minor_version_ = minor;
}

bool PdfDocument::ProbeLinearization(uint64_t* first_page_section) {
  const uint64_t length = source_->Length();
  CountedHandle<LoadedObject> found;
  uint64_t section = 0;
  const auto error = TryRun(ctx_, [&] {
    DataSourceStream stream(source_, static_cast<uint64_t>(header_offset_));
    // The header line, and any comment line after it, are comments.
    stream.SkipWhitespaceAndComments();
    CountedHandle<LoadedObject> first = ReadIndirectObject(*this, stream, PdfReference{}, true);
    // The values are taken as stored: no section is known yet to resolve a reference with.
    const PdfValue& dictionary = first->Value();
    if (dictionary.type != kValueDictionary) return;
    const PdfObject object = PdfObject::FromLoaded(ctx_, first, this);
    const PdfValue& version = object.GetUnresolved("Linearized").Value();
    Fixed fixed = 0;
    if (version.type == kValueInteger) {
      fixed = version.payload.integer == 1 ? 0x10000 : 0;
    } else if (version.type == kValueReal) {
      fixed = version.payload.real;
    } else {
      return;  // absent, an out-of-range integer, or of another type
    }
    if (fixed < 0x10000 || fixed >= 0x20000) return;
    const PdfValue& stated_length = object.GetUnresolved("L").Value();
    if (stated_length.type != kValueInteger) return;
    // The dictionary describes this file only while nothing was appended to it.
    if (int64_t{stated_length.payload.integer} + header_offset_ != static_cast<int64_t>(length)) {
      return;
    }
    stream.SkipWhitespaceAndComments();
    stream.ExpectKeyword("endobj");
    stream.SkipWhitespaceAndComments();
    section = stream.Position();
    found = std::move(first);
  });
  if (error) {
    if (!error->IsRuntime(kMalformed)) ThrowError(ctx_, *error);
    return false;
  }
  if (!found) return false;
  linearization_object_ = std::move(found);
  linearization_dictionary_.Emplace(PdfObject::FromLoaded(ctx_, linearization_object_, this));
  *first_page_section = section;
  return true;
}

// --- Cross-reference sections

CountedHandle<XRefSection> PdfDocument::LookupSection(uint64_t offset) {
  // Offsets at or past 2^63 are outside any file: LoadXRefSection refuses them, and the key
  // only has to be distinct.
  return sections_.FindOrLoad(static_cast<int64_t>(offset), [&] {
    ++section_loads_;
    CountedHandle<XRefSection> section = LoadXRefSection(*this, offset);
    // (A loader throws rather than answer nothing; the test only keeps the compiler sure.)
    return CacheLoad<XRefSection>{section, section ? section->MemorySize() : 0};
  });
}

XRefEntry PdfDocument::FindXRefEntry(int32_t number) {
  // The newest section answers for most numbers, and is asked first.
  const CountedHandle<XRefSection> newest = LookupSection(chain_[0]);
  const XRefEntry entry = newest->GetEntry(number);
  if (entry.kind != XRefEntryKind::kNotFound) return entry;
  // The places after it (each section, then the hidden stream its table names) are indexed
  // as lookups first reach them, so that a lookup asks the one place that answers instead
  // of every place before it: walking them made each lookup cost the length of the chain
  // and, once the chain outgrew the section cache, evicted and read every section again.
  for (;;) {
    uint32_t owner = 0;
    if (older_places_.Find(number, &owner)) return EntryAtPlace(owner, number);
    const uint32_t place = indexed_places_;
    const size_t index = place / 2;
    if (index >= chain_.Size()) return XRefEntry{};
    CountedHandle<XRefSection> section;
    if (place == 0) {
      section = newest;
    } else if (place % 2 == 0) {
      section = LookupSection(chain_[index]);
    } else if (hidden_streams_[index] != 0) {
      section = LookupSection(hidden_streams_[index]);
    }
    // Loading may have let another task index this place meanwhile.
    if (indexed_places_ != place) continue;
    if (place % 2 == 0) {
      // (A place whose chain step failed is taken again; its hidden stream is in already.)
      if (hidden_streams_.Size() == index) hidden_streams_.PushBack(section->HiddenStream());
      ExtendChain(*section);
    }
    if (section && place != 0) IndexPlace(*section, place);
    indexed_places_ = place + 1;
  }
}

CountedHandle<XRefSection> PdfDocument::SectionAtPlace(uint32_t place) {
  const size_t index = place / 2;
  return LookupSection(place % 2 == 0 ? chain_[index] : hidden_streams_[index]);
}

void PdfDocument::IndexPlace(const XRefSection& section, uint32_t place) {
  struct ForgetOnError {
    PdfDocument& document;
    bool armed = true;
    ~ForgetOnError() {
      // A claim cut short leaves the index unsound: it starts over on the next lookup.
      if (!armed) return;
      document.older_places_.Clear();
      document.hidden_streams_.Clear();
      document.early_entries_.Clear();
      document.section_entries_.Clear();
      document.indexed_places_ = 0;
    }
  } guard{*this};
  for (const XRefSubsection& subsection : section.Subsections()) {
    older_places_.Claim(subsection.first, int64_t{subsection.first} + subsection.count, place);
  }
  if (place % 2 == 0) KeepSectionEntries(section, place);
  guard.armed = false;
}

void PdfDocument::KeepSectionEntries(const XRefSection& section, uint32_t place) {
  // Places are indexed in turn from the newest section's on, so section k's range is the
  // (k - 1)-th.
  const size_t slot = place / 2 - 1;
  while (section_entries_.Size() < slot) section_entries_.PushBack({0, kSectionAnswers});
  if (section_entries_.Size() != slot) return;
  const auto start = static_cast<uint32_t>(early_entries_.Size());
  const bool kept = section.VisitEarlyEntries(
      [&](int32_t number, const XRefEntry& entry) { early_entries_.PushBack({number, entry}); });
  const auto count = static_cast<uint32_t>(early_entries_.Size() - start);
  section_entries_.PushBack({start, kept ? count : kSectionAnswers});
}

XRefEntry PdfDocument::EntryAtPlace(uint32_t place, int32_t number) {
  const size_t slot = place / 2 - 1;
  if (place % 2 == 0 && slot < section_entries_.Size() &&
      section_entries_[slot].count != kSectionAnswers) {
    const EntryRange range = section_entries_[slot];
    for (uint32_t i = range.start; i < range.start + range.count; ++i) {
      if (early_entries_[i].number != number) continue;
      const XRefEntry& entry = early_entries_[i].entry;
      // As the section answers an entry line it could not read.
      if (entry.kind == XRefEntryKind::kUnreadable) ThrowRuntimeError(ctx_, kMalformed);
      return entry;
    }
  }
  return SectionAtPlace(place)->GetEntry(number);
}

void PdfDocument::ExtendChain(const XRefSection& section) {
  // The chain grows one section at a time, as lookups need it.
  if (hidden_streams_.Size() != chain_.Size() || chain_complete_) return;
  const uint64_t prev = section.Prev();
  if (prev == 0 || (prev >= chain_lowest_ && ChainVisits(prev))) {
    // No previous section, or one already visited: a Prev cycle ends the walk.
    chain_complete_ = true;
    return;
  }
  chain_.PushBack(prev);
  chain_lowest_ = std::min(chain_lowest_, prev);
}

bool PdfDocument::ChainVisits(uint64_t offset) {
  // (Should a claim run out of memory, the offsets after it are indexed on the next call.)
  for (; chain_indexed_ < chain_.Size(); ++chain_indexed_) {
    const int64_t key = VisitKey(chain_[chain_indexed_]);
    chain_visited_.Claim(key, key + 1, 0);
  }
  uint32_t owner = 0;
  return chain_visited_.Find(VisitKey(offset), &owner);
}

CountedHandle<LoadedObject> PdfDocument::TakeTrailerScratch() {
  if (trailer_scratch_) return std::move(trailer_scratch_);
  return MakeCounted<LoadedObject>(ctx_, ctx_);
}

void PdfDocument::ReturnTrailerScratch(CountedHandle<LoadedObject> scratch) {
  if (scratch->MemorySize() < kTrailerScratchBytes) trailer_scratch_ = std::move(scratch);
}

void PdfDocument::LoadWholeChain() {
  // A number no section lists walks the whole chain.
  FindXRefEntry(-1);
}

CountedHandle<LoadedObject> PdfDocument::TrailerSection() { return NewestSection()->Trailer(); }

// --- Objects

PdfObject PdfDocument::FetchObject(EngineContext& ctx, const PdfReference& reference) {
  // Loading an object may resolve others (a Length, an object stream and its Length), so
  // a chain of loads must not run the stack out.
  CheckStackDepth(ctx);
  ++object_fetches_;
  const int32_t number = reference.number;
  CountedHandle<LoadedObject> object = objects_.FindOrLoad(number, [&] {
    CountedHandle<LoadedObject> loaded = LoadIndirectObject(number);
    return CacheLoad<LoadedObject>{loaded, loaded ? loaded->MemorySize() : 0};
  });
  return PdfObject::FromLoaded(ctx, std::move(object), this);
}

PdfObject PdfDocument::GetObject(const PdfReference& reference) {
  PdfObject object = FetchObject(ctx_, reference);
  if (object.Block() != nullptr && object.Block()->Generation() != reference.generation) {
    return PdfObject(ctx_, this);
  }
  return object;
}

CountedHandle<LoadedObject> PdfDocument::LoadIndirectObject(int32_t number) {
  LoadTracker::Mark mark(loads_, LoadKind::kObject,
                         static_cast<uint64_t>(static_cast<uint32_t>(number)));
  const XRefEntry entry = FindXRefEntry(number);
  switch (entry.kind) {
    case XRefEntryKind::kInUse: {
      const PdfReference reference{number, entry.generation};
      DataSourceStream stream(source_, entry.offset);
      CountedHandle<LoadedObject> object = ReadIndirectObject(*this, stream, reference);
      if (object->Decryptor() != nullptr && IsCrossReferenceStream(ctx_, *object)) {
        // Cross-reference streams are stored in the clear, in encrypted files too (their
        // sections read them without decryption); read as an object, it must read alike.
        DataSourceStream again(source_, entry.offset);
        object = ReadIndirectObject(*this, again, reference, false, /*plain=*/true);
      }
      return object;
    }
    case XRefEntryKind::kCompressed: {
      const CountedHandle<ObjectStream> objects = LookupObjectStream(entry.stream_number);
      platform::Clock& clock = ctx_.Clock();
      const uint64_t started = clock.Now();
      CountedHandle<LoadedObject> object = objects->ReadObject(ctx_, number);
      // A long stream's decoders and checkpoints hold the decoding done so far: its entry is
      // charged with it, so that a purge weighs what dropping them would cost to redo.
      if (!objects->KeptWhole()) {
        object_streams_.ChargeCacheEntryCost(entry.stream_number, clock.Now() - started,
                                             objects->MemorySize());
      }
      return object;
    }
    case XRefEntryKind::kFree:
    case XRefEntryKind::kNotFound:
      break;
    case XRefEntryKind::kUnreadable:  // sections answer runtime code 2 instead
      ThrowRuntimeError(ctx_, kMalformed);
  }
  return MakeCounted<LoadedObject>(ctx_, ctx_);
}

CountedHandle<ObjectStream> PdfDocument::LookupObjectStream(int32_t number) {
  return object_streams_.FindOrLoad(number, [&] {
    CountedHandle<ObjectStream> stream = ObjectStream::Load(*this, number);
    return CacheLoad<ObjectStream>{stream, stream ? stream->MemorySize() : 0};
  });
}

PdfObject PdfDocument::GetTrailer() { return PdfObject::FromLoaded(ctx_, TrailerSection(), this); }

PdfObject PdfDocument::GetCatalog() { return GetTrailer().GetDictionary("Root"); }

int32_t PdfDocument::PageCount() {
  if (IsLinearized()) {
    const int32_t count = linearization_dictionary_->GetInt("N");
    if (count < 0) ThrowRuntimeError(ctx_, kMalformed);
    return count;
  }
  const PdfObject pages = GetCatalog().GetDictionary("Pages");
  int32_t declared = -1;
  const std::optional<ErrorRecord> error = TryRun(ctx_, [&] { declared = pages.GetInt("Count"); });
  if (error && !error->IsRuntime(kMalformed)) ThrowError(ctx_, *error);
  if (declared >= 0) return declared;
  return CountReachableRootPages(pages);
}

// --- Encryption

bool PdfDocument::IsEncrypted() { return !GetTrailer().GetUnresolved("Encrypt").IsNull(); }

bool PdfDocument::CanDecryptStreams() {
  return !IsEncrypted() || (security_handler_ && security_handler_->IsAuthenticated());
}

void PdfDocument::InstallSecurityHandler(AccountedPtr<SecurityHandler> handler) {
  const std::optional<PdfReference> encrypt = GetOptionalReferenceEntry(GetTrailer(), "Encrypt");
  encrypt_number_ = encrypt ? encrypt->number : 0;
  security_handler_ = std::move(handler);
  // Objects cached so far were read with the old handler's keys, or with none.
  objects_.Clear();
  object_streams_.Clear();
}

void PdfDocument::AttachDecryptor(LoadedObject& object, const PdfReference& reference) {
  if (!security_handler_) return;
  // The handler's own dictionary is stored in the clear: its strings are the password
  // checks, and decrypting them would lose the key to every later authentication.
  if (encrypt_number_ != 0 && reference.number == encrypt_number_) return;
  if (!security_handler_->IsAuthenticated()) {
    object.SetDecryptor(&locked_decryptor_);
    return;
  }
  object.SetDecryptor(security_handler_->MakeObjectDecryptor(reference, object.ValueArena()));
}

}  // namespace scryva
