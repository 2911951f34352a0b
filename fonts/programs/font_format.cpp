#include "fonts/programs/font_format.h"

#include <cstring>
#include <string_view>

#include "fonts/programs/sfnt_tables.h"
#include "pdf/io/data_source_stream.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

namespace {

constexpr uint32_t Tag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
         uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

bool StartsWith(const ByteSpan& bytes, std::string_view text) {
  return bytes.size >= text.size() && std::memcmp(bytes.data, text.data(), text.size()) == 0;
}

// Real Type 1 files begin with a PostScript comment line naming the font program kind:
// "%!PS-AdobeFont-1.0: NimbusSans-Regular ..." or "%!FontType1-1.0: ...".
bool IsType1Header(const ByteSpan& bytes) {
  return StartsWith(bytes, "%!PS-OrvexFont") || StartsWith(bytes, "%!FontType1") ||
         StartsWith(bytes, "%!FontType 1") || StartsWith(bytes, "%!PS-AdobeFont");
}

}  // namespace

FontFormat DetectFontFormat(EngineContext& ctx, const DataSourceHandle& data) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  DataSourceStream& stream = *arena.New<DataSourceStream>(data, 0);
  // A collection is read as its first font.
  const uint64_t directory = SeekFirstSfntFont(stream);
  const uint32_t magic = uint32_t{stream.ReadUInt16BE()} << 16 | stream.ReadUInt16BE();
  if (magic == 0x00010000 || magic == Tag("OTTO") || magic == Tag("typ1")) {
    const uint32_t tables = stream.ReadUInt16BE();
    for (uint32_t i = 0; i < tables; ++i) {
      stream.Seek(directory + 12 + uint64_t{i} * 16);
      const uint32_t tag = uint32_t{stream.ReadUInt16BE()} << 16 | stream.ReadUInt16BE();
      if (tag == Tag("CFF ")) return kFontFormatCff;
    }
    return kFontFormatTrueType;
  }
  if (magic == Tag("true")) return kFontFormatTrueType;
  stream.Seek(0);
  stream.EnsureData(true);
  if (stream.CurrentByte() == 1) return kFontFormatCff;
  const ByteSpan head = stream.Peek(14);
  if (head.size < 14) return kFontFormatUnknown;
  return IsType1Header(head) ? kFontFormatType1 : kFontFormatUnknown;
}

}  // namespace scryva
