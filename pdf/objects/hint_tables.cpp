#include "pdf/objects/hint_tables.h"

#include <algorithm>
#include <array>

#include "pdf/io/bit_input.h"
#include "pdf/io/input_stream.h"
#include "runtime/engine_error.h"
#include "runtime/error_record.h"

namespace scryva {

HintTables::HintTables(EngineContext& ctx)
    : objects_per_page(ctx),
      page_lengths(ctx),
      shared_refs_per_page(ctx),
      shared_ids(ctx),
      structure_shared_ids(ctx),
      group_lengths(ctx) {}

uint32_t HintTables::IdentifierAt(int64_t k) const {
  // A width of 0 bits can only state identifier 0: nothing was stored.
  if (page_header.shared_id_bits == 0) return 0;
  return shared_ids[static_cast<size_t>(k)];
}

int64_t HintTables::FirstIdentifierOfPage(int32_t page) const {
  int64_t first = 0;
  for (int32_t j = 0; j < page; ++j) first += shared_refs_per_page[static_cast<size_t>(j)];
  return first;
}

namespace {

class HintReader {
 public:
  HintReader(EngineContext& ctx, InputStream& data, const HintStreamInfo& info,
             HintTables& tables)
      : ctx_(ctx), data_(data), info_(info), tables_(tables), bits_(data) {}

  void Read();

 private:
  [[noreturn]] void Malformed() { ThrowRuntimeError(ctx_, kMalformed); }
  uint32_t CheckedWidth(uint64_t width) {
    if (width > kMaxHintBitWidth) Malformed();
    return static_cast<uint32_t>(width);
  }
  // A count of things that each take some bytes of the file.
  void CheckCount(int64_t count) {
    if (count < 0 || count > info_.file_length / kMinBytesPerPage) Malformed();
  }
  // A location the file states, as an absolute offset inside the file.
  int64_t Locate(uint64_t stated) {
    int64_t location = static_cast<int64_t>(stated) + info_.header_offset;
    if (location >= info_.hint_offset) location += info_.hint_length;
    if (location > info_.file_length) Malformed();
    return location;
  }
  // `least` + the next `width` bits: a length inside the file.
  int64_t ReadLength(uint32_t least, uint32_t width) {
    const int64_t length = int64_t{least} + bits_.ReadBits(static_cast<int>(width));
    if (length > info_.file_length) Malformed();
    return length;
  }
  void ReadPageOffsetTable();
  void ReadSharedObjectTable();
  GenericHintTable ReadGenericTable();
  void ReadStructureTable();
  // Identifiers of `width` bits; a width of 0 stores nothing (they are all 0).
  void ReadIdentifiers(HeapVector<uint32_t>& out, int64_t count, uint32_t width) {
    if (width == 0) return;
    for (int64_t k = 0; k < count; ++k) out.PushBack(bits_.ReadBits(static_cast<int>(width)));
  }

  EngineContext& ctx_;
  InputStream& data_;
  const HintStreamInfo& info_;
  HintTables& tables_;
  BitInput bits_;
};

void HintReader::ReadPageOffsetTable() {
  static constexpr std::array<uint8_t, 13> kWidths = {4, 4, 2, 4, 2, 4, 2, 4, 2, 2, 2, 2, 2};
  std::array<uint64_t, 13> field{};
  data_.ReadFields(field.data(), kWidths.data(), kWidths.size());
  PageOffsetHeader& header = tables_.page_header;
  header.least_objects = static_cast<uint32_t>(field[0]);
  header.first_page_location = Locate(field[1]);
  header.object_count_bits = CheckedWidth(field[2]);
  header.least_page_length = static_cast<uint32_t>(field[3]);
  header.page_length_bits = CheckedWidth(field[4]);
  CheckedWidth(field[6]);  // content-stream offsets, not read
  CheckedWidth(field[8]);  // content-stream lengths, not read
  header.shared_count_bits = CheckedWidth(field[9]);
  header.shared_id_bits = CheckedWidth(field[10]);
  CheckedWidth(field[11]);  // fractional positions, not read

  const int32_t pages = info_.page_count;
  CheckCount(pages);
  const size_t n = static_cast<size_t>(pages);
  tables_.objects_per_page.Reserve(n);
  tables_.page_lengths.Reserve(n);
  tables_.shared_refs_per_page.Reserve(n);

  // Object numbers are 32-bit: the pages' objects together must fit below 2^31.
  int64_t objects = 0;
  for (size_t i = 0; i < n; ++i) {
    const int64_t count =
        int64_t{header.least_objects} + bits_.ReadBits(static_cast<int>(header.object_count_bits));
    // Every page has at least its page object; pages of none would share a number.
    if (count < 1) Malformed();
    objects += count;
    if (objects > INT32_MAX) Malformed();
    tables_.objects_per_page.PushBack(static_cast<int32_t>(count));
  }
  bits_.AlignToByte();
  for (size_t i = 0; i < n; ++i) {
    tables_.page_lengths.PushBack(ReadLength(header.least_page_length, header.page_length_bits));
  }
  bits_.AlignToByte();
  int64_t references = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t count = bits_.ReadBits(static_cast<int>(header.shared_count_bits));
    references += count;
    if (references > INT32_MAX) Malformed();
    tables_.shared_refs_per_page.PushBack(static_cast<int32_t>(count));
  }
  bits_.AlignToByte();
  ReadIdentifiers(tables_.shared_ids, references, header.shared_id_bits);
  bits_.AlignToByte();
}

void HintReader::ReadSharedObjectTable() {
  static constexpr std::array<uint8_t, 7> kWidths = {4, 4, 4, 4, 2, 4, 2};
  std::array<uint64_t, 7> field{};
  data_.ReadFields(field.data(), kWidths.data(), kWidths.size());
  SharedObjectHeader& header = tables_.shared_header;
  header.first_object_number = static_cast<uint32_t>(field[0]);
  header.first_location = Locate(field[1]);
  header.first_page_entries = static_cast<uint32_t>(field[2]);
  header.total_entries = static_cast<uint32_t>(field[3]);
  CheckedWidth(field[4]);  // objects per group, not read
  header.least_group_length = static_cast<uint32_t>(field[5]);
  header.group_length_bits = CheckedWidth(field[6]);
  if (header.first_object_number > INT32_MAX) Malformed();
  CheckCount(header.total_entries);
  if (header.first_page_entries > header.total_entries) Malformed();
  tables_.group_lengths.Reserve(header.total_entries);
  for (uint32_t k = 0; k < header.total_entries; ++k) {
    tables_.group_lengths.PushBack(ReadLength(header.least_group_length, header.group_length_bits));
  }
  bits_.AlignToByte();
}

GenericHintTable HintReader::ReadGenericTable() {
  static constexpr std::array<uint8_t, 4> kWidths = {4, 4, 4, 4};
  std::array<uint64_t, 4> field{};
  data_.ReadFields(field.data(), kWidths.data(), kWidths.size());
  GenericHintTable table;
  table.first_object_number = static_cast<uint32_t>(field[0]);
  table.object_count = static_cast<uint32_t>(field[2]);
  table.group_length = static_cast<uint32_t>(field[3]);
  table.present = true;
  int64_t location = static_cast<int64_t>(field[1]) + info_.header_offset;
  if (location >= info_.hint_offset) location += info_.hint_length;
  table.first_location = location;
  table.usable = location + table.group_length <= info_.file_length &&
                 int64_t{table.first_object_number} + table.object_count <= INT32_MAX;
  return table;
}

void HintReader::ReadStructureTable() {
  ExtendedHintTable& table = tables_.structure;
  table.generic = ReadGenericTable();
  std::array<uint64_t, 2> field{};
  static constexpr std::array<uint8_t, 2> kWidths = {4, 2};
  data_.ReadFields(field.data(), kWidths.data(), kWidths.size());
  table.shared_reference_count = static_cast<uint32_t>(field[0]);
  table.shared_id_bits = CheckedWidth(field[1]);
  ReadIdentifiers(tables_.structure_shared_ids, table.shared_reference_count,
                  table.shared_id_bits);
  bits_.AlignToByte();
}

void HintReader::Read() {
  ReadPageOffsetTable();
  enum class Table { kShared, kOutline, kNamedDests, kInfo, kStructure };
  struct Placed {
    int64_t offset;
    Table table;
  };
  std::array<Placed, 5> order = {{{info_.shared_offset, Table::kShared},
                                  {info_.outline_offset, Table::kOutline},
                                  {info_.named_dest_offset, Table::kNamedDests},
                                  {info_.info_offset, Table::kInfo},
                                  {info_.structure_offset, Table::kStructure}}};
  // The data only reads forward: the tables come in the order of their offsets.
  std::stable_sort(order.begin(), order.end(),
                   [](const Placed& a, const Placed& b) { return a.offset < b.offset; });
  for (const Placed& placed : order) {
    // Every table but the shared object table is optional; offset 0 means absent.
    if (placed.offset == 0 && placed.table != Table::kShared) continue;
    if (placed.offset < 0 || static_cast<uint64_t>(placed.offset) < data_.Position()) Malformed();
    data_.Advance(static_cast<uint64_t>(placed.offset) - data_.Position());
    switch (placed.table) {
      case Table::kShared:
        ReadSharedObjectTable();
        break;
      case Table::kOutline:
        tables_.outline = ReadGenericTable();
        break;
      case Table::kNamedDests:
        tables_.named_dests = ReadGenericTable();
        break;
      case Table::kInfo:
        tables_.info = ReadGenericTable();
        break;
      case Table::kStructure:
        ReadStructureTable();
        break;
    }
  }
}

}  // namespace

HintTables ReadHintTables(EngineContext& ctx, InputStream& data, const HintStreamInfo& info) {
  HintTables tables(ctx);
  HintReader(ctx, data, info, tables).Read();
  return tables;
}

}  // namespace scryva
