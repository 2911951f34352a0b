#include "fonts/programs/sfnt_tables.h"

#include "runtime/engine_error.h"

namespace scryva {

const SfntTableEntry* FindSfntTable(std::span<const SfntTableEntry> tables, uint32_t tag) {
  for (const SfntTableEntry& entry : tables) {
    if (entry.tag == tag) return &entry;
  }
  return nullptr;
}

int32_t ReadInt16BE(InputStream& stream) { return static_cast<int16_t>(stream.ReadUInt16BE()); }

uint32_t ReadUInt32BE(InputStream& stream) {
  const uint32_t high = stream.ReadUInt16BE();
  return high << 16 | stream.ReadUInt16BE();
}

uint64_t SeekFirstSfntFont(DataSourceStream& stream) {
  stream.Seek(0);
  if (ReadUInt32BE(stream) != SfntTag("ttcf")) {
    stream.Seek(0);
    return 0;
  }
  SkipBytes(stream, 4);  // the collection's version
  if (ReadUInt32BE(stream) == 0) ThrowRuntimeError(stream.Context(), kMalformed);
  const uint64_t first = ReadUInt32BE(stream);
  stream.Seek(first);
  return first;
}

void SkipBytes(InputStream& stream, size_t n) {
  stream.ReadExact(n);
  stream.Advance(n);
}

const uint8_t* TakeBytes(InputStream& stream, size_t n) {
  const uint8_t* bytes = stream.ReadExact(n);
  stream.Advance(n);
  return bytes;
}

}  // namespace scryva
