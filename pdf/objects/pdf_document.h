#pragma once
// An opened PDF file as the rest of the engine sees it.

#include <cstdint>

#include "pdf/io/data_source.h"
#include "pdf/objects/hint_tables.h"
#include "pdf/objects/load_tracker.h"
#include "pdf/objects/loaded_object.h"
#include "pdf/objects/number_range_index.h"
#include "pdf/objects/object_cache.h"
#include "pdf/objects/object_decryptor.h"
#include "pdf/objects/object_resolver.h"
#include "pdf/objects/object_stream.h"
#include "pdf/objects/optional_object.h"
#include "pdf/objects/page_tree_finger.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/xref_entry.h"
#include "pdf/objects/xref_section.h"
#include "pdf/security/security_handler.h"
#include "runtime/accounted_memory.h"
#include "runtime/cache_map.h"
#include "runtime/heap_vector.h"

namespace scryva {

// Sections by the absolute file offset at which they start.
using XRefSectionCache = CacheMap<int64_t, XRefSection>;
// Decoded object streams by their object number.
using ObjectStreamCache = CacheMap<int32_t, ObjectStream>;

// Building a document finds the "%PDF" header, decides whether the file is linearized and
// finds the cross-reference section that lookups start from; nothing else is read then.
// Sections and objects load on the first lookup that needs them and are kept in caches
// that memory purging may empty. Damaged files are not repaired: a header, a section or an
// object that cannot be read is runtime code 2 for the operation that needed it.
//
// Every offset a file states is relative to its header, whose offset (0 to 1020) is added.
// The document must outlive every PdfObject made from it (objects keep their values alive,
// not the document).
class DataSourceStream;

class PdfDocument final : public ObjectResolver {
 public:
  // Runtime code 2 without a "%PDF" in the first 1024 bytes, or when the file is not
  // linearized and no "startxref" before a "%%EOF" names an offset inside the file. Read
  // failures of the source pass on (code 1).
  PdfDocument(EngineContext& ctx, DataSourceHandle source);
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;
  ~PdfDocument();

  EngineContext& Context() const { return ctx_; }
  const DataSourceHandle& Source() const { return source_; }
  DataSourceHandle StreamSource() override { return source_; }
  int32_t HeaderOffset() const { return header_offset_; }
  // The version the header states ("%PDF-1.7" gives 1 and 7); -1 and -1 when the bytes
  // after "%PDF-" are no version.
  int32_t HeaderMajorVersion() const { return major_version_; }
  int32_t HeaderMinorVersion() const { return minor_version_; }

  // --- Cross-reference sections
  // The section that lookups start from: the first-page section of a linearized file, else
  // the one "startxref" names.
  uint64_t NewestSectionOffset() const { return newest_section_offset_; }
  CountedHandle<XRefSection> NewestSection() { return LookupSection(newest_section_offset_); }
  // The section at `offset`, from the section cache or loaded now.
  CountedHandle<XRefSection> LookupSection(uint64_t offset);
  // The entry of `number` in the newest section that lists it: a free entry in a newer
  // section hides an older entry in use. Kind 0 when no section of the Prev chain lists it.
  // A Prev chain that comes back to a section already visited ends there.
  XRefEntry FindXRefEntry(int32_t number);
  // The trailer of the newest section (for a stream, its dictionary). Trailers of older
  // sections are never merged in.
  CountedHandle<LoadedObject> TrailerSection();
  // The offsets of the sections of the Prev chain, newest first, as far as they are known
  // (every section up to the first that lists a number looked up); `LoadWholeChain` walks
  // it to its end.
  const HeapVector<uint64_t>& KnownChain() const { return chain_; }
  void LoadWholeChain();

  // --- Objects
  // The object of `reference.number` as loaded (the generation is the accessors' to
  // compare). Runtime code 4 when the stack is nearly exhausted.
  PdfObject FetchObject(EngineContext& ctx, const PdfReference& reference) override;
  // The object a reference names: the null object when its generation differs from the one
  // the object was stored with.
  PdfObject GetObject(const PdfReference& reference);
  // The trailer dictionary as an object of this document.
  PdfObject GetTrailer();
  // The trailer's Root, resolved: runtime code 2 when it is not a dictionary.
  PdfObject GetCatalog();
  // Linearized: the linearization dictionary's N. Otherwise the Count of the catalog's
  // Pages; when that Count is missing, not an integer, negative or beyond 32 bits, the pages
  // its kids reach, as the lookup by index finds them. Runtime code 2 when Pages is not a
  // dictionary, or its Count is unusable and it has no Kids array.
  int32_t PageCount();

  // Where lookups of pages by index left the page tree (page_tree.h keeps them).
  PageTreeFingers& PageFingers() { return page_fingers_; }
  // FetchObject calls so far: how much a walk resolved, for checks of its work.
  uint64_t ObjectFetches() const { return object_fetches_; }

  // --- Linearization
  bool IsLinearized() const { return !linearization_dictionary_.IsEmpty(); }
  // The first object of the file when it is a valid linearization dictionary.
  const OptionalObject& LinearizationDictionary() const { return linearization_dictionary_; }
  // The hint tables and their status (linearization_hints.h reads and uses them).
  HintState& Hints() { return hints_; }

  // --- Encryption
  // The trailer names an Encrypt dictionary.
  bool IsEncrypted();
  // Whether stream data can be read: the document is not encrypted, or its security
  // handler has accepted a password.
  bool CanDecryptStreams();
  // The security handler that AuthenticateDocument chose; null before it first ran.
  const SecurityHandler* Handler() const { return security_handler_.get(); }
  // Replaces the handler (the old one is destroyed) and empties the object caches, so that
  // every object is read again with the new handler's keys; objects handed out before keep
  // the values they were read with.
  void InstallSecurityHandler(AccountedPtr<SecurityHandler> handler);
  // Set once a handler was chosen that a password can open (the standard handler, or none
  // needed): only then is asking the user for a password of any use.
  bool PasswordUsable() const { return password_usable_; }
  void SetPasswordUsable(bool usable) { password_usable_ = usable; }
  // The Encrypt dictionary's "Filter" name, once a handler was chosen.
  const OptionalObject& SecurityFilter() const { return security_filter_; }
  void SetSecurityFilter(const PdfObject& filter) { security_filter_.Emplace(filter); }
  // Gives an object read with its header the decryptor of its number and generation.
  // Before any handler is installed objects are read as stored. While the handler has
  // accepted no password, strings are read as stored and stream data is runtime code 5.
  // The Encrypt dictionary itself is never decrypted.
  void AttachDecryptor(LoadedObject& object, const PdfReference& reference);

  // --- For the loaders
  LoadTracker& Loads() { return loads_; }
  ObjectCache& Objects() { return objects_; }
  size_t CachedSectionCount() const { return sections_.Count(); }
  // How many times a section was read from the file (again after a purge included).
  uint64_t SectionLoadCount() const { return section_loads_; }
  // An object to parse a trailer of an older section onto and pop it from (only its Prev
  // and XRefStm are read), taken from the document while in use: every trailer of a long
  // chain parsed into an object of its own cost an object and an arena block each. One
  // handed back is kept for the next until its arena has grown to kTrailerScratchBytes.
  CountedHandle<LoadedObject> TakeTrailerScratch();
  void ReturnTrailerScratch(CountedHandle<LoadedObject> scratch);
  static constexpr size_t kTrailerScratchBytes = 4 * LoadedObject::kArenaBlockSize;
  // Offsets of the Prev chain indexed so far to notice a cycle (a measure of the walk's work).
  size_t ChainOffsetsIndexed() const { return chain_indexed_; }
  size_t CachedObjectStreamCount() const { return object_streams_.Count(); }

  // The header must start within this many bytes of the file's start.
  static constexpr uint64_t kHeaderWindow = 1024;
  // The window of the backward searches for "%%EOF" and "startxref".
  static constexpr uint64_t kTrailerWindow = 1024;

 private:
  void FindFileHeaderAndStartXRef();
  void ReadHeaderVersion(DataSourceStream& stream);
  // Yes, with the offset of the first-page section, when the file's first object is a
  // valid linearization dictionary. A first object that is malformed counts as no.
  bool ProbeLinearization(uint64_t* first_page_section);
  CountedHandle<LoadedObject> LoadIndirectObject(int32_t number);
  // Places of the chain: 2 i is its section i, 2 i + 1 the hidden stream that section names.
  CountedHandle<XRefSection> SectionAtPlace(uint32_t place);
  void IndexPlace(const XRefSection& section, uint32_t place);
  // Keeps the entries of the section at even `place` when it read them as it loaded.
  void KeepSectionEntries(const XRefSection& section, uint32_t place);
  // The entry of `number` from the place the index names for it.
  XRefEntry EntryAtPlace(uint32_t place, int32_t number);
  // Appends the Prev of `section`, the last of the chain, unless the chain is complete.
  void ExtendChain(const XRefSection& section);
  // Whether the chain holds `offset` (indexing the offsets not yet indexed first).
  bool ChainVisits(uint64_t offset);
  CountedHandle<ObjectStream> LookupObjectStream(int32_t number);

  EngineContext& ctx_;
  DataSourceHandle source_;
  int32_t header_offset_ = 0;
  int32_t major_version_ = -1;
  int32_t minor_version_ = -1;
  uint64_t newest_section_offset_ = 0;
  LoadTracker loads_;
  XRefSectionCache sections_;
  uint64_t section_loads_ = 0;
  CountedHandle<LoadedObject> trailer_scratch_;
  // The Prev chain as far as walked, and the same offsets indexed, to notice a cycle (kept
  // sorted in an array, each new offset moved half of it: quadratic in the chain's length).
  // A Prev below every offset walked so far cannot come back to one of them: as long as the
  // offsets descend, as writers that append updates leave them, none is indexed. The first
  // Prev that does not descend indexes those walked so far (`chain_indexed_` of them), and
  // is looked up.
  HeapVector<uint64_t> chain_;
  NumberRangeIndex chain_visited_;
  size_t chain_indexed_ = 0;
  uint64_t chain_lowest_ = 0;
  bool chain_complete_ = false;
  // Which place after the newest section answers for a number, for the places indexed so
  // far (the first `indexed_places_`, the newest section itself left out: it is always
  // asked first), and the hidden stream of each section of the chain reached.
  NumberRangeIndex older_places_;
  HeapVector<uint64_t> hidden_streams_;
  uint32_t indexed_places_ = 0;
  // The entries of the indexed sections that read theirs as they loaded (an incremental
  // update of a few objects), so that a lookup the index sends to one is answered here and
  // not by the section, which a long chain of updates cannot keep in the cache: looked up
  // in another order than the walk read them, nearly every section was read again. For
  // section k of the chain (place 2k), `section_entries_[k - 1]` gives where its entries
  // lie in `early_entries_`, or kSectionAnswers.
  struct NumberedEntry {
    int32_t number;
    XRefEntry entry;
  };
  struct EntryRange {
    uint32_t start;
    uint32_t count;
  };
  static constexpr uint32_t kSectionAnswers = UINT32_MAX;
  HeapVector<NumberedEntry> early_entries_;
  HeapVector<EntryRange> section_entries_;
  ObjectCache objects_;
  ObjectStreamCache object_streams_;
  CountedHandle<LoadedObject> linearization_object_;
  OptionalObject linearization_dictionary_;
  HintState hints_;
  OptionalObject security_filter_;
  bool password_usable_ = false;
  PageTreeFingers page_fingers_{};
  uint64_t object_fetches_ = 0;
  // The object number of the Encrypt dictionary (0 when the trailer holds it directly).
  int32_t encrypt_number_ = 0;
  // What objects get while the handler has accepted no password.
  LockedDecryptor locked_decryptor_;
  // Declared last, so destroyed first: nothing cached outlives its handler.
  AccountedPtr<SecurityHandler> security_handler_;
};

}  // namespace scryva
