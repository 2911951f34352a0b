#include "pdf/objects/linearization_hints.h"

#include <algorithm>
#include <utility>

#include "pdf/io/concatenated_provider.h"
#include "pdf/io/data_source_stream.h"
#include "pdf/io/decoded_stream.h"
#include "pdf/objects/hint_tables.h"
#include "pdf/objects/indirect_object_reader.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/stream_data.h"
#include "runtime/engine_error.h"
#include "runtime/error_record.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

[[noreturn]] void Malformed(PdfDocument& document) {
  ThrowRuntimeError(document.Context(), kMalformed);
}

const PdfObject& Dictionary(PdfDocument& document) {
  return document.LinearizationDictionary().Get();
}

int64_t FileLength(PdfDocument& document) {
  return static_cast<int64_t>(document.Source()->Length());
}

int64_t Header(PdfDocument& document) { return document.HeaderOffset(); }

// "H" as two or four integers, the offsets made absolute; false for anything else.
struct HintLocation {
  int64_t offset[2] = {0, 0};
  int64_t length[2] = {0, 0};
  int count = 0;
};

bool FindHintLocation(PdfDocument& document, HintLocation* out) {
  const PdfObject h = Dictionary(document).Get("H");
  if (h.Type() != kValueArray || (h.Count() != 2 && h.Count() != 4)) return false;
  HintLocation location;
  location.count = static_cast<int>(h.Count()) / 2;
  for (int k = 0; k < location.count; ++k) {
    const PdfObject offset = h.At(2 * k);
    const PdfObject length = h.At(2 * k + 1);
    if (offset.Type() != kValueInteger || length.Type() != kValueInteger) return false;
    location.offset[k] = int64_t{offset.Value().payload.integer} + Header(document);
    location.length[k] = length.Value().payload.integer;
  }
  *out = location;
  return true;
}

// The opener the concatenation of the two hint streams reads them with.
class HintStreamsProvider final : private StreamDataOpener, public ConcatenatedProvider {
 public:
  explicit HintStreamsProvider(EngineContext& ctx)
      : ConcatenatedProvider(ctx, static_cast<StreamDataOpener&>(*this), /*separator=*/false) {}
};

PdfObject ReadObjectAt(PdfDocument& document, int64_t offset) {
  DataSourceStream stream(document.Source(), static_cast<uint64_t>(offset));
  CountedHandle<LoadedObject> loaded =
      ReadIndirectObject(document, stream, PdfReference{}, /*unchecked=*/true);
  return PdfObject::FromLoaded(document.Context(), std::move(loaded), &document);
}

// The set with every range cut to the file: stated offsets and lengths may point anywhere.
ByteRangeSet ClampToFile(PdfDocument& document, const ByteRangeSet& set) {
  const int64_t length = FileLength(document);
  ByteRangeSet clamped(document.Context());
  for (auto* node = set.First(); node != nullptr; node = ByteRangeSet::Next(node)) {
    clamped.Insert(std::max<int64_t>(node->start, 0), std::min(node->end, length));
  }
  return clamped;
}

// The Prev of the first-page section: the file's main cross-reference section.
int64_t MainSectionOffset(PdfDocument& document) {
  const uint64_t prev = document.NewestSection()->Prev();
  if (prev == XRefSection::kInvalidPrev) return 0;
  return static_cast<int64_t>(prev);
}

// The cross-reference entries of objects first .. first + count - 1 of the main section.
void AddXRefBlocks(PdfDocument& document, ByteRangeSet& set, int64_t first, int64_t count) {
  const int64_t length = FileLength(document);
  if (document.Hints().main_section_is_stream) {
    set.Insert(MainSectionOffset(document), length);
    return;
  }
  // T points at the white-space byte before the first entry.
  const int64_t table = int64_t{Dictionary(document).GetInt("T")} + Header(document) + 1;
  const int64_t first_block = first / kXRefBlockEntries;
  const int64_t end_block = (first + count + kXRefBlockEntries - 1) / kXRefBlockEntries;
  const int64_t start = table + first_block * kXRefBlockBytes;
  const int64_t end = start + (end_block - first_block) * kXRefBlockBytes;
  set.Insert(start, std::min(end, length));
}

// The offset of an object that must be in use with generation 0.
int64_t InUseOffset(PdfDocument& document, int32_t number) {
  const XRefEntry entry = document.FindXRefEntry(number);
  if (entry.kind != XRefEntryKind::kInUse || entry.generation != 0) Malformed(document);
  return static_cast<int64_t>(entry.offset);
}

ByteRangeSet ObjectGroupRanges(PdfDocument& document, const GenericHintTable& table) {
  if (table.present && !table.usable) return RequestWholeFile(document);
  ByteRangeSet set(document.Context());
  set.Insert(0, InUseOffset(document, Dictionary(document).GetInt("O")));
  if (table.present) {
    // The location was moved past the hint stream when the tables were read.
    set.Insert(table.first_location, table.first_location + table.group_length);
    AddXRefBlocks(document, set, table.first_object_number, table.object_count);
  }
  return ClampToFile(document, set);
}

}  // namespace

void ReadHintStream(PdfDocument& document) {
  HintState& state = document.Hints();
  SemaphoreLock lock(state.lock);
  if (state.tables) return;
  EngineContext& ctx = document.Context();
  const int64_t file_length = FileLength(document);
  HintLocation where;
  if (!FindHintLocation(document, &where)) Malformed(document);
  for (int k = 0; k < where.count; ++k) {
    if (where.offset[k] < 0 || where.length[k] < 0 ||
        where.offset[k] + where.length[k] > file_length) {
      Malformed(document);
    }
  }

  const PdfObject primary = ReadObjectAt(document, where.offset[0]);
  HintStreamInfo info;
  info.page_count = Dictionary(document).GetInt("N");
  info.shared_offset = primary.GetInt("S");
  info.outline_offset = primary.GetIntOr("O", 0);
  info.named_dest_offset = primary.GetIntOr("E", 0);
  info.info_offset = primary.GetIntOr("I", 0);
  info.structure_offset = primary.GetIntOr("C", 0);
  info.hint_offset = where.offset[0];
  info.hint_length = where.length[0];
  info.header_offset = Header(document);
  info.file_length = file_length;

  ProviderHandle data;
  if (where.count == 2) {
    auto joined = MakeCounted<HintStreamsProvider>(ctx, ctx);
    joined->AddStream(primary, /*abbreviations=*/false);
    joined->AddStream(ReadObjectAt(document, where.offset[1]), /*abbreviations=*/false);
    data = ProviderHandle(std::move(joined));
  } else {
    data = OpenStreamData(primary);
  }
  // Every page is at least one object: the file's object count bounds the page count
  // before anything is allocated per page, as its size does (ReadHintTables).
  const int32_t object_count = document.GetTrailer().GetIntOr("Size", INT32_MAX);
  if (info.page_count > object_count) Malformed(document);
  DecodedStream stream(std::move(data));
  HintTables tables = ReadHintTables(ctx, stream, info);

  // A page count that does not match the file shows in its object numbers: the pages after
  // the first are numbered from 1 up, and cannot need more numbers than the file has.
  int64_t numbers = 1;
  const int32_t first_page = Dictionary(document).GetIntOr("P", 0);
  for (int32_t j = 0; j < tables.PageCount(); ++j) {
    if (j != first_page) numbers += tables.objects_per_page[static_cast<size_t>(j)];
  }
  if (numbers > object_count) Malformed(document);

  const int64_t main_section = MainSectionOffset(document);
  bool main_is_stream = true;
  if (main_section > 0 && main_section < file_length) {
    DataSourceStream main(document.Source(), static_cast<uint64_t>(main_section));
    main.SkipWhitespaceAndComments();
    main_is_stream = main.AtEnd() || main.CurrentByte() != 'x';
  }
  state.main_section_is_stream = main_is_stream;
  state.tables = MakeAccounted<HintTables>(ctx, std::move(tables));
}

bool EnsureHintTables(PdfDocument& document) {
  HintState& state = document.Hints();
  if (state.status == 0) {
    if (!document.IsLinearized()) {
      state.status = -1;
    } else {
      const auto error = TryRun(document.Context(), [&] { ReadHintStream(document); });
      if (!error) {
        state.status = 1;
      } else if (error->IsRuntime(kMalformed)) {
        state.status = -1;
      } else {
        ThrowError(document.Context(), *error);
      }
    }
  }
  return state.status >= 1;
}

// --- Page lookups

int32_t LinearizedPageObjectNumber(PdfDocument& document, int32_t page) {
  if (!document.IsLinearized()) return -1;
  const PdfObject& dictionary = Dictionary(document);
  const int32_t pages = dictionary.GetInt("N");
  if (page < 0 || page >= pages) Malformed(document);
  const int32_t first_page = dictionary.GetIntOr("P", 0);
  if (page == first_page) return dictionary.GetInt("O");
  if (!EnsureHintTables(document)) return -1;
  const HintTables& tables = *document.Hints().tables;
  if (page >= tables.PageCount()) Malformed(document);
  // Read-time checks keep the sum below 2^31.
  int64_t number = 1;
  for (int32_t j = 0; j < page; ++j) {
    if (j != first_page) number += tables.objects_per_page[static_cast<size_t>(j)];
  }
  return static_cast<int32_t>(number);
}

int32_t LinearizedPageIndexFromNumber(PdfDocument& document, int32_t number) {
  if (!document.IsLinearized()) return -1;
  const PdfObject& dictionary = Dictionary(document);
  const int32_t first_page = dictionary.GetIntOr("P", 0);
  if (number == dictionary.GetInt("O")) return first_page;
  if (!EnsureHintTables(document)) return -1;
  const HintTables& tables = *document.Hints().tables;
  int64_t counter = 1;
  for (int32_t j = 0; j < tables.PageCount(); ++j) {
    if (j == first_page) continue;
    if (counter == number) return j;
    counter += tables.objects_per_page[static_cast<size_t>(j)];
  }
  Malformed(document);
}

int32_t LinearizedPageIndexFromRef(PdfDocument& document, const PdfReference& reference) {
  if (reference.generation != 0) Malformed(document);
  return LinearizedPageIndexFromNumber(document, reference.number);
}

// --- Byte ranges

ByteRangeSet RequestWholeFile(PdfDocument& document) {
  return ByteRangeSet(document.Context(), 0, FileLength(document));
}

ByteRangeSet RequestFirstPart(PdfDocument& document) {
  HintLocation where;
  if (!document.IsLinearized() || !FindHintLocation(document, &where)) {
    return RequestWholeFile(document);
  }
  return ByteRangeSet(document.Context(), 0, std::min(where.offset[0], FileLength(document)));
}

ByteRangeSet RequestHintRanges(PdfDocument& document) {
  if (!document.IsLinearized()) return RequestWholeFile(document);
  ByteRangeSet set(document.Context());
  HintLocation where;
  if (!FindHintLocation(document, &where)) return set;
  for (int k = 0; k < where.count; ++k) {
    set.Insert(where.offset[k], where.offset[k] + where.length[k]);
  }
  const int64_t length = FileLength(document);
  const int64_t main_section = MainSectionOffset(document);
  set.Insert(main_section, std::min(main_section + kMainSectionHead, length));
  set.Insert(std::max<int64_t>(length - kFileTail, 0), length);
  return ClampToFile(document, set);
}

ByteRangeSet FirstPageRanges(PdfDocument& document) {
  ByteRangeSet set(document.Context());
  const int64_t end = int64_t{Dictionary(document).GetInt("E")} + Header(document);
  HintLocation where;
  if (FindHintLocation(document, &where) && where.offset[0] + where.length[0] < end) {
    set.Insert(0, where.offset[0]);
    set.Insert(where.offset[0] + where.length[0], end);
  } else {
    set.Insert(0, end);
  }
  return ClampToFile(document, set);
}

ByteRangeSet PageByteRanges(PdfDocument& document, int32_t page) {
  if (!document.IsLinearized()) return RequestWholeFile(document);
  const int32_t first_page = Dictionary(document).GetIntOr("P", 0);
  if (page < 0 || page >= Dictionary(document).GetInt("N")) Malformed(document);
  if (page == first_page) return FirstPageRanges(document);
  if (!EnsureHintTables(document)) return RequestWholeFile(document);
  const HintTables& tables = *document.Hints().tables;
  if (page < 0 || page >= tables.PageCount()) Malformed(document);

  ByteRangeSet set(document.Context());
  // Object 1 is where the pages after the first begin; they follow each other in order.
  int64_t start = InUseOffset(document, 1);
  int64_t first_object = 1;
  for (int32_t j = 0; j < page; ++j) {
    if (j == first_page) continue;
    start += tables.page_lengths[static_cast<size_t>(j)];
    first_object += tables.objects_per_page[static_cast<size_t>(j)];
  }
  const size_t index = static_cast<size_t>(page);
  set.Insert(start, start + tables.page_lengths[index]);
  AddXRefBlocks(document, set, first_object, tables.objects_per_page[index]);

  const SharedObjectHeader& shared = tables.shared_header;
  const int64_t first_reference = tables.FirstIdentifierOfPage(page);
  for (int32_t k = 0; k < tables.shared_refs_per_page[index]; ++k) {
    const int64_t id = tables.IdentifierAt(first_reference + k);
    if (id >= shared.total_entries) return RequestWholeFile(document);
    // Groups of the first page lie in the first page, counted from its page object;
    // the others in the shared objects section.
    const bool in_first_page = id < shared.first_page_entries;
    int64_t group = in_first_page ? tables.page_header.first_page_location : shared.first_location;
    for (int64_t g = in_first_page ? 0 : shared.first_page_entries; g < id; ++g) {
      group += tables.group_lengths[static_cast<size_t>(g)];
    }
    set.Insert(group, group + tables.group_lengths[static_cast<size_t>(id)]);
    if (!in_first_page) {
      AddXRefBlocks(document, set, int64_t{shared.first_object_number} + id - shared.first_page_entries,
                    1);
    }
  }
  return ClampToFile(document, set);
}

ByteRangeSet OutlineRanges(PdfDocument& document) {
  if (!EnsureHintTables(document)) return RequestWholeFile(document);
  return ObjectGroupRanges(document, document.Hints().tables->outline);
}

ByteRangeSet NamedDestRanges(PdfDocument& document) {
  if (!EnsureHintTables(document)) return RequestWholeFile(document);
  return ObjectGroupRanges(document, document.Hints().tables->named_dests);
}

// --- Requests

void RequestHintTables(PdfDocument& document) {
  if (!document.IsLinearized()) return;
  document.Source()->RequestRanges(RequestHintRanges(document));
}

void RequestPageData(PdfDocument& document, int32_t page) {
  if (document.IsLinearized() && page != Dictionary(document).GetIntOr("P", 0)) {
    RequestHintTables(document);
  }
  document.Source()->RequestRanges(PageByteRanges(document, page));
}

void RequestOutlineData(PdfDocument& document) {
  RequestHintTables(document);
  document.Source()->RequestRanges(OutlineRanges(document));
}

void RequestNamedDestData(PdfDocument& document) {
  RequestHintTables(document);
  document.Source()->RequestRanges(NamedDestRanges(document));
}

}  // namespace scryva
