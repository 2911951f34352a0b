#include "fonts/programs/cff_font_program.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "fonts/outline_scaled_font.h"
#include "fonts/programs/cff_dict_reader.h"
#include "fonts/programs/cff_standard_data.h"
#include "fonts/programs/sfnt_tables.h"
#include "pdf/io/data_source_stream.h"
#include "runtime/arena.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

// A CID-keyed font has at most this many font dictionaries.
constexpr uint32_t kMaxFdArrayCount = 256;

constexpr uint32_t Tag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
         uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

uint32_t ReadUInt32(DataSourceStream& stream) {
  const uint32_t high = stream.ReadUInt16BE();
  return high << 16 | stream.ReadUInt16BE();
}

// The bytes of [start, start + length) of the font data, contiguous, not consumed.
const uint8_t* ReadSpan(DataSourceStream& stream, uint64_t start, uint64_t length,
                        uint64_t data_length) {
  if (start > data_length || length > data_length - start) {
    ThrowRuntimeError(stream.Context(), kMalformed);
  }
  stream.Seek(start);
  if (length == 0) return nullptr;
  return stream.ReadExact(static_cast<size_t>(length));
}

const uint8_t* CopyToArena(DataSourceStream* stream, Arena& arena, const CharstringLocation& range) {
  stream->Seek(range.start);
  // Rounded up to 8 so that the interpreter may read a little past the end of short data.
  uint8_t* copy = static_cast<uint8_t*>(arena.Allocate((size_t{range.length} + 8) & ~size_t{7}));
  if (range.length != 0) std::memcpy(copy, stream->ReadExact(range.length), range.length);
  return copy;
}

}  // namespace

CffFontProgram::CffFontProgram(EngineContext& ctx, DataSourceHandle data)
    : CharstringProgram(ctx, std::move(data), 2),
      name_index_(ctx),
      top_dict_index_(ctx),
      string_index_(ctx),
      global_subrs_(ctx),
      fd_array_(ctx),
      charstrings_(ctx),
      dicts_(ctx),
      fd_select_(ctx),
      charset_(ctx),
      by_cid_(ctx) {
  DataSourceStream stream(FontData(), 0);
  data_length_ = FontData()->Length();
  ReadSfntBase(stream);

  stream.Seek(static_cast<uint64_t>(base_));
  for (uint32_t& field : header_) field = stream.ReadByte();
  if (header_[0] != 1) ThrowRuntimeError(ctx, kMalformed);

  name_index_.Read(stream, static_cast<uint64_t>(base_) + header_[2], data_length_);
  if (name_index_.Count() != 1) ThrowRuntimeError(ctx, kMalformed);
  top_dict_index_.Read(stream, name_index_.End(), data_length_);
  string_index_.Read(stream, top_dict_index_.End(), data_length_);
  global_subrs_.Read(stream, string_index_.End(), data_length_);

  dicts_.EmplaceBack(ctx);
  const CharstringLocation top_entry = top_dict_index_.Entry(ctx, 0);
  InterpretCffDict(ctx, ReadSpan(stream, top_entry.start, top_entry.length, data_length_),
                   top_entry.length,
                   {&top_, &dicts_[0], base_, static_cast<int64_t>(top_entry.start), true});

  if (top_.cid_keyed) {
    if (top_.fd_array < 0) ThrowRuntimeError(ctx, kMalformed);
    fd_array_.Read(stream, static_cast<uint64_t>(top_.fd_array), data_length_);
    if (fd_array_.Count() > kMaxFdArrayCount || fd_array_.Count() == 0) {
      ThrowRuntimeError(ctx, kMalformed);
    }
    HeapVector<CffFontDict> dicts(ctx);
    dicts.Reserve(fd_array_.Count());
    for (uint32_t i = 0; i < fd_array_.Count(); ++i) {
      CffFontDict& dict = dicts.EmplaceBack(ctx);
      const CharstringLocation entry = fd_array_.Entry(ctx, i);
      InterpretCffDict(ctx, ReadSpan(stream, entry.start, entry.length, data_length_),
                       entry.length, {&top_, &dict, base_, static_cast<int64_t>(entry.start)});
      ReadPrivateDict(stream, dict);
    }
    dicts_ = std::move(dicts);
  } else {
    ReadPrivateDict(stream, dicts_[0]);
  }

  if (top_.charstrings < 0) ThrowRuntimeError(ctx, kMalformed);
  charstrings_.Read(stream, static_cast<uint64_t>(top_.charstrings), data_length_);
  ReadCharset(stream);
  if (top_.cid_keyed) ReadFdSelect(stream);
  box_ = PrepareFontBox(top_.font_bbox, dicts_[0].font_matrix);
}

void CffFontProgram::ReadSfntBase(DataSourceStream& stream) {
  const uint64_t directory = SeekFirstSfntFont(stream);
  const uint32_t magic = ReadUInt32(stream);
  if (magic != 0x00010000 && magic != Tag("OTTO") && magic != Tag("true") &&
      magic != Tag("typ1")) {
    base_ = 0;
    return;
  }
  const uint32_t tables = stream.ReadUInt16BE();
  for (uint32_t i = 0; i < tables; ++i) {
    stream.Seek(directory + 12 + uint64_t{i} * 16);
    if (ReadUInt32(stream) != Tag("CFF ")) continue;
    ReadUInt32(stream);  // checksum
    base_ = ReadUInt32(stream);
    return;
  }
  ThrowRuntimeError(stream.Context(), kMalformed);
}

void CffFontProgram::ReadPrivateDict(DataSourceStream& stream, CffFontDict& dict) {
  EngineContext& ctx = Context();
  if (dict.private_start < 0) ThrowRuntimeError(ctx, kMalformed);
  const uint64_t length = static_cast<uint64_t>(dict.private_end - dict.private_start);
  const uint8_t* bytes =
      ReadSpan(stream, static_cast<uint64_t>(dict.private_start), length, data_length_);
  // The Private DICT holds hints and the local subroutines' place: one that cannot be read
  // to its end keeps the entries before the fault, and the glyphs still draw, as other
  // readers draw them.
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    InterpretCffDict(ctx, bytes, static_cast<size_t>(length),
                     {&top_, &dict, base_, dict.private_start});
  });
  if (error && !error->IsRuntime(kMalformed)) ThrowError(ctx, *error);
  if (dict.subrs_offset >= 0) {
    dict.local_subrs.Read(stream, static_cast<uint64_t>(dict.subrs_offset), data_length_);
  }
}

void CffFontProgram::ReadCharset(DataSourceStream& stream) {
  EngineContext& ctx = Context();
  const uint32_t glyphs = charstrings_.Count();
  const int64_t sid_limit = kCffStandardStringCount + int64_t{string_index_.Count()};
  const auto add = [&](uint32_t first_glyph, int32_t first_sid, uint32_t count) {
    if (first_glyph >= glyphs || count == 0) return;
    count = std::min(count, glyphs - first_glyph);
    // Consecutive runs merge, so that format 0 charsets keep few ranges.
    if (!charset_.IsEmpty()) {
      CharsetRange& last = charset_.Back();
      if (last.first_glyph + last.count == first_glyph &&
          int64_t{last.first_sid} + last.count == first_sid) {
        last.count += count;
        return;
      }
    }
    charset_.EmplaceBack(CharsetRange{first_glyph, first_sid, count});
  };

  if (top_.charset >= 0 && top_.charset <= 2 && !top_.cid_keyed) {
    const std::span<const uint16_t> sids = PredefinedCharsetSids(static_cast<int32_t>(top_.charset));
    for (uint32_t i = 0; i < sids.size(); ++i) add(i + 1, sids[i], 1);
  } else if (top_.charset > 2) {
    stream.Seek(static_cast<uint64_t>(top_.charset));
    const uint32_t format = stream.ReadByte();
    uint32_t glyph = 1;
    while (glyph < glyphs) {
      uint32_t first = stream.ReadUInt16BE();
      uint32_t count = 1;
      if (format == 1) {
        count = stream.ReadByte() + 1u;
      } else if (format == 2) {
        count = stream.ReadUInt16BE() + 1u;
      } else if (format != 0) {
        ThrowRuntimeError(ctx, kMalformed);
      }
      add(glyph, static_cast<int32_t>(first), count);
      glyph += count;
    }
  }

  if (top_.cid_keyed) {
    identity_charset_ = true;
    uint32_t highest = 0;
    for (const CharsetRange& range : charset_) {
      if (uint32_t(range.first_sid) != range.first_glyph) identity_charset_ = false;
      highest = std::max(highest, uint32_t(range.first_sid) + range.count);
    }
    cid_glyph_count_ = charset_.IsEmpty() ? glyphs : highest;
    if (identity_charset_) {
      charset_.Clear();
    } else {
      by_cid_.Reserve(charset_.Size());
      for (const CharsetRange& range : charset_) by_cid_.EmplaceBack(range);
      std::stable_sort(by_cid_.begin(), by_cid_.end(), [](const CharsetRange& a, const CharsetRange& b) {
        return a.first_sid < b.first_sid;
      });
    }
  } else {
    identity_charset_ = false;
    for (const CharsetRange& range : charset_) {
      // A SID past the String INDEX would name a string that does not exist.
      if (int64_t{range.first_sid} + range.count > sid_limit) ThrowRuntimeError(ctx, kMalformed);
    }
  }
}

void CffFontProgram::ReadFdSelect(DataSourceStream& stream) {
  EngineContext& ctx = Context();
  if (top_.fd_select < 0) ThrowRuntimeError(ctx, kMalformed);
  const uint32_t glyphs = charstrings_.Count();
  const uint32_t dicts = static_cast<uint32_t>(dicts_.Size());
  stream.Seek(static_cast<uint64_t>(top_.fd_select));
  const uint32_t format = stream.ReadByte();
  if (format == 0) {
    for (uint32_t glyph = 0; glyph < glyphs; ++glyph) {
      const uint32_t dict = stream.ReadByte();
      if (dict >= dicts) ThrowRuntimeError(ctx, kMalformed);
      if (fd_select_.IsEmpty() || fd_select_.Back().dict != dict) {
        fd_select_.EmplaceBack(FdSelectRange{glyph, dict});
      }
    }
  } else if (format == 3) {
    const uint32_t ranges = stream.ReadUInt16BE();
    uint32_t first = stream.ReadUInt16BE();
    // The first range should start at glyph 0; where it starts later (real files do), the
    // glyphs before it take its dictionary.
    if (ranges == 0) ThrowRuntimeError(ctx, kMalformed);
    for (uint32_t i = 0; i < ranges; ++i) {
      const uint32_t dict = stream.ReadByte();
      const uint32_t next = stream.ReadUInt16BE();
      if (dict >= dicts || next < first) ThrowRuntimeError(ctx, kMalformed);
      if (next != first) fd_select_.EmplaceBack(FdSelectRange{first, dict});
      first = next;
    }
    if (fd_select_.IsEmpty()) ThrowRuntimeError(ctx, kMalformed);
  } else {
    ThrowRuntimeError(ctx, kMalformed);
  }
}

uint32_t CffFontProgram::FontDictOfGlyph(uint32_t glyph) const {
  // The last range whose first glyph is not above the glyph.
  size_t low = 0, high = fd_select_.Size();
  while (high - low > 1) {
    const size_t mid = (low + high) / 2;
    if (fd_select_[mid].first_glyph <= glyph) low = mid; else high = mid;
  }
  return fd_select_.IsEmpty() ? 0 : fd_select_[low].dict;
}

uint32_t CffFontProgram::GlyphCount() const {
  return top_.cid_keyed ? cid_glyph_count_ : charstrings_.Count();
}

uint32_t CffFontProgram::GlyphOfSid(int32_t sid) const {
  if (!by_cid_.IsEmpty()) {
    // The last range that starts at or below the CID.
    size_t low = 0, high = by_cid_.Size();
    while (high - low > 1) {
      const size_t mid = (low + high) / 2;
      if (by_cid_[mid].first_sid <= sid) low = mid; else high = mid;
    }
    const CharsetRange& range = by_cid_[low];
    if (sid >= range.first_sid && int64_t{sid} - range.first_sid < range.count) {
      return range.first_glyph + static_cast<uint32_t>(sid - range.first_sid);
    }
    return 0;
  }
  for (const CharsetRange& range : charset_) {
    if (sid >= range.first_sid && int64_t{sid} - range.first_sid < range.count) {
      return range.first_glyph + static_cast<uint32_t>(sid - range.first_sid);
    }
  }
  return 0;
}

CharstringProgram::ResolvedGlyph CffFontProgram::ResolveGlyph(uint32_t requested) {
  ResolvedGlyph resolved;
  if (top_.cid_keyed) {
    uint32_t glyph = requested;
    if (!identity_charset_) {
      glyph = requested > uint32_t{INT32_MAX} ? 0 : GlyphOfSid(static_cast<int32_t>(requested));
    }
    if (glyph >= charstrings_.Count()) glyph = 0;
    resolved.glyph = glyph;
    resolved.dict = &dicts_[FontDictOfGlyph(glyph)];
    return resolved;
  }
  resolved.dict = &dicts_[0];
  // Glyph 0 of a name-keyed font is .notdef, which draws nothing when asked for; a number
  // that only falls back to 0 draws glyph 0.
  resolved.draw = requested != 0;
  resolved.glyph = requested < charstrings_.Count() ? requested : 0;
  return resolved;
}

const char* CffFontProgram::SidString(Arena& arena, int32_t sid) {
  if (const char* standard = CffStandardString(sid)) return standard;
  DataSourceStream stream(FontData(), 0);
  return SidString(stream, arena, sid);
}

const char* CffFontProgram::SidString(DataSourceStream& stream, Arena& arena, int32_t sid) {
  if (const char* standard = CffStandardString(sid)) return standard;
  const CharstringLocation entry = string_index_.Entry(Context(), int64_t{sid} - kCffStandardStringCount);
  char* copy = static_cast<char*>(arena.Allocate(entry.length + size_t{1}));
  if (entry.length != 0) {
    std::memcpy(copy, ReadSpan(stream, entry.start, entry.length, data_length_), entry.length);
  }
  copy[entry.length] = '\0';
  return copy;
}

const char* const* CffFontProgram::GlyphNames(Arena& arena) {
  if (top_.cid_keyed) return nullptr;
  const uint32_t count = GlyphCount();
  const char** names = static_cast<const char**>(arena.Allocate(sizeof(char*) * (count + size_t{1})));
  for (uint32_t i = 0; i < count; ++i) names[i] = ".notdef";
  // The String INDEX read at once: a font of a thousand glyphs names most of them there,
  // and a seek and read per name cost more than everything else the names take. Its offsets
  // were checked when it was read, so every entry lies inside what was read.
  DataSourceStream stream(FontData(), 0);
  const uint8_t* strings = nullptr;
  uint64_t strings_start = 0;
  if (const uint32_t string_count = string_index_.Count(); string_count != 0) {
    const CharstringLocation first = string_index_.Entry(Context(), 0);
    const CharstringLocation last = string_index_.Entry(Context(), string_count - 1);
    strings_start = first.start;
    const uint64_t length = last.start + last.length - first.start;
    if (length != 0) {
      auto* copy = static_cast<uint8_t*>(arena.Allocate(static_cast<size_t>(length)));
      std::memcpy(copy, ReadSpan(stream, first.start, length, data_length_),
                  static_cast<size_t>(length));
      strings = copy;
    }
  }
  for (const CharsetRange& range : charset_) {
    for (uint32_t k = 0; k < range.count; ++k) {
      const int32_t sid = range.first_sid + static_cast<int32_t>(k);
      const char* name = CffStandardString(sid);
      if (name == nullptr) {
        const CharstringLocation entry =
            string_index_.Entry(Context(), int64_t{sid} - kCffStandardStringCount);
        char* copy = static_cast<char*>(arena.Allocate(entry.length + size_t{1}));
        if (entry.length != 0) {
          std::memcpy(copy, strings + (entry.start - strings_start), entry.length);
        }
        copy[entry.length] = '\0';
        name = copy;
      }
      names[range.first_glyph + k] = name;
    }
  }
  return names;
}

const char* const* CffFontProgram::BuiltInEncoding(Arena& arena) {
  if (top_.cid_keyed) return nullptr;
  const char** encoding = static_cast<const char**>(arena.Allocate(sizeof(char*) * 256));
  for (int code = 0; code < 256; ++code) encoding[code] = ".notdef";
  if (top_.encoding == 0 || top_.encoding == 1) {
    for (int code = 1; code < 256; ++code) {
      const char* name = top_.encoding == 0 ? StandardEncodingName(code) : ExpertEncodingName(code);
      if (name != nullptr) encoding[code] = name;
    }
    return encoding;
  }
  const char* const* names = GlyphNames(arena);
  const uint32_t glyphs = GlyphCount();
  DataSourceStream stream(FontData(), 0);
  stream.Seek(static_cast<uint64_t>(top_.encoding));
  const uint32_t format = stream.ReadByte();
  if ((format & 0x7F) == 0) {
    const uint32_t codes = stream.ReadByte();
    for (uint32_t glyph = 1; glyph <= codes; ++glyph) {
      const uint32_t code = stream.ReadByte();
      if (glyph < glyphs) encoding[code] = names[glyph];
    }
  } else if ((format & 0x7F) == 1) {
    const uint32_t ranges = stream.ReadByte();
    uint32_t glyph = 1;
    for (uint32_t i = 0; i < ranges; ++i) {
      const uint32_t first = stream.ReadByte();
      const uint32_t left = stream.ReadByte();
      for (uint32_t k = 0; k <= left; ++k, ++glyph) {
        if (first + k <= 255 && glyph < glyphs) encoding[first + k] = names[glyph];
      }
    }
  } else {
    return encoding;
  }
  if (format & 0x80) {
    const uint32_t supplements = stream.ReadByte();
    for (uint32_t i = 0; i < supplements; ++i) {
      const uint32_t code = stream.ReadByte();
      const int32_t sid = stream.ReadUInt16BE();
      const uint64_t resume = stream.Position();
      encoding[code] = SidString(stream, arena, sid);
      stream.Seek(resume);
    }
  }
  return encoding;
}

size_t CffFontProgram::MemorySize() const {
  size_t bytes = FontProgram::MemorySize() + sizeof(*this) - sizeof(FontProgram);
  bytes += dicts_.Capacity() * sizeof(CffFontDict) + fd_select_.Capacity() * sizeof(FdSelectRange) +
           (charset_.Capacity() + by_cid_.Capacity()) * sizeof(CharsetRange);
  bytes += (charstrings_.Count() + global_subrs_.Count()) * sizeof(int32_t);
  return bytes;
}

CountedHandle<ScaledFont> CffFontProgram::CreateScaledFont(const FixedMatrix& m) {
  return MakeCounted<OutlineScaledFont>(Context(), Context(), m, *this);
}

const uint8_t* CffFontProgram::LoadCharstring(DataSourceStream* stream, Arena& arena,
                                              const CharstringLocation& range) {
  return CopyToArena(stream, arena, range);
}
const uint8_t* CffFontProgram::LoadGlobalSubr(DataSourceStream* stream, Arena& arena,
                                              const CharstringLocation& range) {
  return CopyToArena(stream, arena, range);
}
const uint8_t* CffFontProgram::LoadLocalSubr(DataSourceStream* stream, Arena& arena,
                                             const CharstringLocation& range) {
  return CopyToArena(stream, arena, range);
}

CharstringLocation CffFontProgram::CharstringRange(DataSourceStream*, uint32_t glyph) {
  return charstrings_.Entry(Context(), glyph);
}
CharstringLocation CffFontProgram::GlobalSubrRange(DataSourceStream*, int64_t index) {
  return global_subrs_.Entry(Context(), index);
}
CharstringLocation CffFontProgram::LocalSubrRange(DataSourceStream*, const CffFontDict& dict,
                                                  int64_t index) {
  return dict.local_subrs.Entry(Context(), index);
}

uint32_t CffFontProgram::StandardCodeToGlyph(int32_t code) {
  const int32_t sid = code >= 32 && code <= 251 ? StandardEncodingSid(code) : 0;
  return GlyphOfSid(sid);
}

}  // namespace scryva
