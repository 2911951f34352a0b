// The glyph names of a TrueType program, from its "post" table.

#include <algorithm>
#include <cstring>

#include "fonts/programs/truetype_font_program.h"
#include "fonts/programs/truetype_standard_data.h"
#include "pdf/io/data_source_stream.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

constexpr uint32_t kStandardNameCount = 258;
constexpr uint32_t kPostHeaderBytes = 32;

}  // namespace

const char* const* TrueTypeFontProgram::GlyphNames(Arena& arena) {
  EngineContext& ctx = Context();
  const SfntTableEntry* post = FindTable(SfntTag("post"));
  if (post == nullptr) return nullptr;
  DataSourceStream stream(FontData(), post->offset);
  const uint32_t version = ReadUInt32BE(stream);
  const uint32_t count = tables_.maxp.num_glyphs;
  const char** names = static_cast<const char**>(arena.Allocate(count * sizeof(const char*)));
  if (version == 0x00010000) {
    if (count > kStandardNameCount) ThrowRuntimeError(ctx, kMalformed);
    for (uint32_t g = 0; g < count; ++g) names[g] = kMacStandardGlyphNames[g];
    return names;
  }
  if (version != 0x00020000) return nullptr;

  stream.Seek(uint64_t{post->offset} + kPostHeaderBytes);
  if (stream.ReadUInt16BE() != count) ThrowRuntimeError(ctx, kMalformed);
  uint16_t* indices = static_cast<uint16_t*>(arena.Allocate(count * sizeof(uint16_t)));
  uint32_t strings_needed = 0;
  for (uint32_t g = 0; g < count; ++g) {
    uint32_t index = stream.ReadUInt16BE();
    if (index > 0x7FFF) index = 0;
    indices[g] = static_cast<uint16_t>(index);
    if (index >= kStandardNameCount) strings_needed = std::max(strings_needed, index - kStandardNameCount + 1);
  }

  // The Pascal strings that follow, split in place: each length byte becomes the terminator
  // of the string before it. Strings the table does not hold read as ".notdef".
  const uint64_t used = kPostHeaderBytes + 2 + uint64_t{count} * 2;
  const uint64_t size = post->length > used ? post->length - used : 0;
  uint8_t* bytes = static_cast<uint8_t*>(arena.Allocate(size + 1));
  if (size != 0) std::memcpy(bytes, TakeBytes(stream, size), size);
  bytes[size] = 0;
  const char** strings = static_cast<const char**>(arena.Allocate((strings_needed + 1) * sizeof(const char*)));
  uint32_t found = 0;
  uint64_t at = 0;
  for (; found < strings_needed && at < size; ++found) {
    const uint32_t length = bytes[at];
    if (at + 1 + length > size) ThrowRuntimeError(ctx, kMalformed);
    bytes[at] = 0;
    strings[found] = reinterpret_cast<const char*>(bytes + at + 1);
    at += 1 + length;
  }
  bytes[at] = 0;  // ends the last string taken
  for (uint32_t g = 0; g < count; ++g) {
    const uint32_t index = indices[g];
    if (index < kStandardNameCount) {
      names[g] = index == 0 ? ".notdef" : kMacStandardGlyphNames[index];
    } else {
      names[g] = index - kStandardNameCount < found ? strings[index - kStandardNameCount] : ".notdef";
    }
  }
  return names;
}

}  // namespace scryva
