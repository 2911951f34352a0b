#include "pdf/objects/xref_table_entry.h"

#include "pdf/io/character_classes.h"

namespace scryva {
namespace {

bool IsWhite(uint8_t byte) { return (kCharacterClasses[byte] & kClassWhitespace) != 0; }
bool IsEntryDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

// The fields of an entry up to and including its type letter.
struct EntryFields {
  uint64_t offset = 0;
  uint64_t generation = 0;
  uint8_t type = 0;
  size_t end = 0;  // the index after the letter
};

// Digits at `at` (at least one) into `value`, which must stay at most `max`.
bool ReadDigits(const uint8_t* bytes, size_t limit, size_t& at, uint64_t max, uint64_t& value) {
  const size_t start = at;
  value = 0;
  while (at < limit && IsEntryDigit(bytes[at])) {
    const auto digit = static_cast<uint64_t>(bytes[at++] - '0');
    if (value > (max - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return at > start;
}

bool SkipWhite(const uint8_t* bytes, size_t limit, size_t& at) {
  const size_t start = at;
  while (at < limit && IsWhite(bytes[at])) ++at;
  return at > start;
}

bool ReadFields(const uint8_t* bytes, size_t limit, EntryFields& out) {
  size_t at = 0;
  // Offsets below 2^63, as every offset of the file layer; generations in 32 bits, as the
  // object headers that they are compared with.
  if (!ReadDigits(bytes, limit, at, INT64_MAX, out.offset) || !SkipWhite(bytes, limit, at) ||
      !ReadDigits(bytes, limit, at, INT32_MAX, out.generation) ||
      !SkipWhite(bytes, limit, at) || at >= limit) {
    return false;
  }
  out.type = bytes[at++];
  out.end = at;
  return out.type == 'n' || out.type == 'f';
}

}  // namespace

namespace {

// The entry of the line whose fields were read, when nothing but white space follows them up
// to `stride` (which `size` must reach).
bool EntryFromFields(const uint8_t* bytes, size_t size, uint64_t stride, int64_t header_offset,
                     const EntryFields& fields, XRefEntry& out) {
  if (size < stride) return false;
  const auto limit = static_cast<size_t>(stride);
  for (size_t at = fields.end; at < limit; ++at) {
    if (!IsWhite(bytes[at])) return false;
  }
  XRefEntry entry;
  entry.generation = static_cast<int32_t>(fields.generation);
  if (fields.type == 'n') {
    entry.kind = XRefEntryKind::kInUse;
    // Both terms are below 2^63.
    entry.offset = fields.offset + static_cast<uint64_t>(header_offset);
  } else {
    entry.kind = XRefEntryKind::kFree;
  }
  out = entry;
  return true;
}

}  // namespace

uint64_t MeasureTableEntryStride(const uint8_t* bytes, size_t size, int64_t header_offset,
                                 XRefEntry* first) {
  const size_t limit = size < kMaxTableEntryBytes ? size : kMaxTableEntryBytes;
  EntryFields fields;
  uint64_t stride = kTableEntryBytes;
  const bool fields_read = ReadFields(bytes, limit, fields);
  if (fields_read) {
    size_t at = fields.end;
    while (at < size && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
    if (at < size && bytes[at] == '\r') ++at;
    if (at < size && bytes[at] == '\n') ++at;
    if (at >= kMinTableEntryBytes && at <= kMaxTableEntryBytes) stride = at;
  }
  if (first != nullptr) {
    // Fields read within the shorter of the stride and the measuring limit are the line's
    // fields at that stride too; otherwise the line is read afresh.
    const bool same = fields_read && stride <= limit && fields.end <= stride;
    const bool read = same ? EntryFromFields(bytes, size, stride, header_offset, fields, *first)
                           : ParseTableEntry(bytes, size, stride, header_offset, *first);
    if (!read) {
      *first = XRefEntry{};
      first->kind = XRefEntryKind::kUnreadable;
    }
  }
  return stride;
}

bool ParseTableEntry(const uint8_t* bytes, size_t size, uint64_t stride, int64_t header_offset,
                     XRefEntry& out) {
  if (size < stride) return false;
  EntryFields fields;
  if (!ReadFields(bytes, static_cast<size_t>(stride), fields)) return false;
  return EntryFromFields(bytes, size, stride, header_offset, fields, out);
}

}  // namespace scryva
