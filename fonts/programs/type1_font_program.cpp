#include "fonts/programs/type1_font_program.h"

#include <algorithm>
#include <cstring>

#include "fonts/outline_scaled_font.h"
#include "fonts/programs/cff_standard_data.h"
#include "fonts/programs/type1_numbers.h"
#include "fonts/programs/type1_reader.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

// The longest binary string (charstring or subroutine) and the most Subrs a font may have.
constexpr int64_t kMaxBinaryStringLength = 65535;
constexpr int64_t kMaxSubrCount = 65535;

// The literal names the parser acts on, in byte-wise sorted order for the binary search.
constexpr std::string_view kKeywords[] = {
    "-|",          "BlueFuzz",   "BlueScale",  "BlueShift",        "BlueValues", "Chameleon",
    "CharStrings", "Encoding",   "FamilyBlues", "FamilyOtherBlues", "FontBBox",   "FontMatrix",
    "FontType",    "Subrs",      "WeightVector", "hires",           "lenIV",
};

// Undefined Subrs entries read as this (an interpreter that calls one meets no operator).
constexpr uint8_t kEmptyCharstring[8] = {};

template <int N>
void ReadBlueArray(Type1Reader& reader, BlueArray<N>& out) {
  if (reader.NextToken() != kType1Array) ThrowRuntimeError(reader.Context(), kMalformed);
  out.count = ParseType1RealArray(reader.Context(), reader.TokenText(), out.values, N);
}

// The reals of a FontBBox, FontMatrix or WeightVector text, bracketed or not.
int32_t ReadRealList(Type1Reader& reader, Fixed* out, int32_t capacity) {
  reader.NextToken();
  const std::string_view text = reader.TokenText();
  if (!text.empty() && (text[0] == '[' || text[0] == '{')) {
    return ParseType1RealArray(reader.Context(), text, out, capacity);
  }
  size_t pos = 0;
  out[0] = ParseType1Real(text, pos);
  return 1;
}

}  // namespace

Type1FontProgram::Type1FontProgram(EngineContext& ctx, DataSourceHandle data)
    : CharstringProgram(ctx, std::move(data), 1),
      dict_(ctx),
      arena_(ctx, 4096, 1024),
      charstrings_(ctx),
      subrs_(ctx) {
  for (const char*& name : encoding_) name = ".notdef";
  {
    Type1Reader reader(ctx, FontData());
    while (!done_ && reader.NextToken() != kType1EndOfData) {
      if (!HandleToken(reader)) break;
    }
  }
  box_ = PrepareFontBox(font_bbox_, dict_.font_matrix);
}

bool Type1FontProgram::HandleToken(Type1Reader& reader) {
  for (;;) {
    const Type1TokenType type = reader.TokenType();
    if (type == kType1LiteralName) {
      HandleKeyword(reader, reader.TokenText());
      return true;
    }
    if (type == kType1EndOfData) return false;
    if (!reader.IsExecutable("currentfile")) return true;
    reader.NextToken();
    if (reader.IsExecutable("eexec")) {
      reader.StartEexec();
      eexec_hex_ = !reader.EexecBinary();
      return true;
    }
    if (reader.IsExecutable("closefile")) {
      reader.StopEexec();
      return true;
    }
    // Any other token after "currentfile" is a step of its own.
  }
}

void Type1FontProgram::HandleKeyword(Type1Reader& reader, std::string_view name) {
  const auto* found = std::lower_bound(std::begin(kKeywords), std::end(kKeywords), name);
  if (found == std::end(kKeywords) || *found != name) return;
  EngineContext& ctx = Context();
  switch (found - std::begin(kKeywords)) {
    case 0:  // "-|": the procedure that defines it
      reader.NextToken();
      break;
    case 1:
      dict_.blue_fuzz = ReadNumber(reader);
      break;
    case 2:
      dict_.blue_scale = ReadNumber(reader);
      break;
    case 3:
      dict_.blue_shift = ReadNumber(reader);
      break;
    case 4:
      ReadBlueArray(reader, dict_.blue_values);
      dict_.flags |= 1;
      break;
    case 5:  // Chameleon
    case 15:  // hires
      usable_ = false;
      break;
    case 6:
      ReadCharStrings(reader);
      break;
    case 7:
      ReadEncoding(reader);
      break;
    case 8:
      ReadBlueArray(reader, dict_.family_blues);
      break;
    case 9:
      ReadBlueArray(reader, dict_.family_other_blues);
      break;
    case 10: {
      Fixed box[4] = {};
      ReadRealList(reader, box, 4);
      font_bbox_ = {box[0], box[1], box[2], box[3]};
      break;
    }
    case 11: {
      Fixed m[6] = {};
      if (ReadRealList(reader, m, 6) != 6) ThrowRuntimeError(ctx, kMalformed);
      dict_.font_matrix = {m[0], m[1], m[2], m[3], m[4], m[5]};
      break;
    }
    case 12:
      if (reader.NextToken() != kType1Integer) ThrowRuntimeError(ctx, kMalformed);
      if (ParseType1Integer(reader.TokenText()) != 1) usable_ = false;
      break;
    case 13:
      ReadSubrs(reader);
      break;
    case 14: {
      Fixed w[5] = {};
      if (ReadRealList(reader, w, 5) != 4) ThrowRuntimeError(ctx, kMalformed);
      std::copy(w, w + 4, weight_vector_);
      SetBlend(weight_vector_, 0);
      break;
    }
    case 16: {
      if (reader.NextToken() != kType1Integer) ThrowRuntimeError(ctx, kMalformed);
      const int64_t len_iv = ParseType1Integer(reader.TokenText());
      if (len_iv < -1 || len_iv > kMaxBinaryStringLength) ThrowRuntimeError(ctx, kMalformed);
      len_iv_ = static_cast<int32_t>(len_iv);
      break;
    }
    default:
      break;
  }
}

Fixed Type1FontProgram::ReadNumber(Type1Reader& reader) {
  const Type1TokenType type = reader.NextToken();
  if (type == kType1Integer) {
    const int64_t v = ParseType1Integer(reader.TokenText());
    return static_cast<Fixed>(std::clamp<int64_t>(v * kFixedOne, kFixedMin, kFixedMax));
  }
  if (type != kType1Real) ThrowRuntimeError(Context(), kMalformed);
  size_t pos = 0;
  return ParseType1Real(reader.TokenText(), pos);
}

int64_t Type1FontProgram::ReadInteger(Type1Reader& reader) {
  if (reader.NextToken() != kType1Integer) ThrowRuntimeError(Context(), kMalformed);
  return ParseType1Integer(reader.TokenText());
}

const char* Type1FontProgram::CopyName(std::string_view name) {
  char* copy = static_cast<char*>(arena_.Allocate(name.size() + 1));
  if (!name.empty()) std::memcpy(copy, name.data(), name.size());
  copy[name.size()] = '\0';
  return copy;
}

void Type1FontProgram::ReadEncoding(Type1Reader& reader) {
  EngineContext& ctx = Context();
  reader.NextToken();
  if (reader.IsExecutable("StandardEncoding")) {
    standard_encoding_ = true;
    reader.NextToken();
  }
  for (;; reader.NextToken()) {
    if (reader.TokenType() == kType1EndOfData || reader.IsExecutable("def") ||
        reader.IsExecutable("readonly")) {
      return;
    }
    if (!reader.IsExecutable("dup")) continue;
    const int64_t code = ReadInteger(reader);
    if (code < 0 || code > 255) ThrowRuntimeError(ctx, kMalformed);
    if (reader.NextToken() != kType1LiteralName) ThrowRuntimeError(ctx, kMalformed);
    encoding_[code] = CopyName(reader.TokenText());
    reader.NextToken();  // put
  }
}

const uint8_t* Type1FontProgram::ReadBinaryString(Type1Reader& reader, uint32_t& stored) {
  EngineContext& ctx = Context();
  const Type1TokenType type = reader.TokenType();
  if (type != kType1Integer && type != kType1HexString && type != kType1Ascii85String) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  const int64_t n = ParseType1Integer(reader.TokenText());
  if (n < 1 || n > kMaxBinaryStringLength) ThrowRuntimeError(ctx, kMalformed);
  if (reader.NextToken() != kType1ExecutableName) ThrowRuntimeError(ctx, kMalformed);
  reader.ReadChar();  // the one separator after RD
  return reader.ReadBinaryString(arena_, static_cast<uint32_t>(n), len_iv_, stored);
}

void Type1FontProgram::ReadSubrs(Type1Reader& reader) {
  EngineContext& ctx = Context();
  reader.NextToken();
  const int64_t count = ParseType1Integer(reader.TokenText());
  if (count < 0 || count > kMaxSubrCount) ThrowRuntimeError(ctx, kMalformed);
  subrs_.Clear();
  subrs_.Reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) subrs_.PushBack({kEmptyCharstring, 0});
  for (;;) {
    const Type1TokenType type = reader.NextToken();
    if (type == kType1EndOfData) ThrowRuntimeError(ctx, kMalformed);
    if (reader.IsExecutable("array")) break;
  }
  for (;;) {
    if (reader.NextToken() == kType1EndOfData) ThrowRuntimeError(ctx, kMalformed);
    if (!reader.IsExecutable("dup")) return;
    const int64_t index = ReadInteger(reader);
    if (index < 0 || index >= count) ThrowRuntimeError(ctx, kMalformed);
    reader.NextToken();
    Type1Subr& subr = subrs_[static_cast<size_t>(index)];
    subr.data = ReadBinaryString(reader, subr.length);
    if (reader.NextToken() != kType1ExecutableName) ThrowRuntimeError(ctx, kMalformed);
    if (reader.IsExecutable("noaccess") &&
        (reader.NextToken() != kType1ExecutableName || !reader.IsExecutable("put"))) {
      ThrowRuntimeError(ctx, kMalformed);
    }
  }
}

void Type1FontProgram::ReadCharStrings(Type1Reader& reader) {
  EngineContext& ctx = Context();
  for (;;) {
    if (reader.NextToken() == kType1EndOfData) ThrowRuntimeError(ctx, kMalformed);
    if (reader.IsExecutable("begin")) break;
  }
  for (;;) {
    reader.NextToken();
    if (reader.IsExecutable("end")) {
      done_ = true;
      return;
    }
    if (reader.TokenType() != kType1LiteralName) ThrowRuntimeError(ctx, kMalformed);
    Type1Charstring entry;
    entry.name = CopyName(reader.TokenText());
    reader.NextToken();
    entry.data = ReadBinaryString(reader, entry.length);
    // Every complete charstring ends in endchar, callsubr or seac; anything else would run
    // on into bytes that are not the glyph's.
    const uint8_t* d = entry.data;
    const uint32_t n = entry.length;
    const bool complete =
        n > 0 && (d[n - 1] == 14 || d[n - 1] == 10 || (n >= 2 && d[n - 2] == 12 && d[n - 1] == 6));
    if (!complete) usable_ = false;
    charstrings_.PushBack(entry);
    if (reader.NextToken() != kType1ExecutableName) ThrowRuntimeError(ctx, kMalformed);
  }
}

const char* const* Type1FontProgram::GlyphNames(Arena& arena) {
  const size_t count = charstrings_.Size();
  const char** names = static_cast<const char**>(arena.Allocate(sizeof(char*) * (count + 1)));
  for (size_t i = 0; i < count; ++i) names[i] = charstrings_[i].name;
  names[count] = nullptr;
  return names;
}

const char* const* Type1FontProgram::BuiltInEncoding(Arena& arena) {
  const char** encoding = static_cast<const char**>(arena.Allocate(sizeof(char*) * 256));
  for (int32_t code = 0; code < 256; ++code) {
    encoding[code] = standard_encoding_ ? StandardEncodingName(code) : encoding_[code];
  }
  return encoding;
}

size_t Type1FontProgram::MemorySize() const {
  return FontProgram::MemorySize() + sizeof(*this) - sizeof(FontProgram) + arena_.TotalBytes() +
         charstrings_.Capacity() * sizeof(Type1Charstring) + subrs_.Capacity() * sizeof(Type1Subr);
}

CountedHandle<ScaledFont> Type1FontProgram::CreateScaledFont(const FixedMatrix& m) {
  return MakeCounted<OutlineScaledFont>(Context(), Context(), m, *this);
}

const uint8_t* Type1FontProgram::LoadCharstring(DataSourceStream*, Arena&, const CharstringLocation& range) {
  if (range.start >= charstrings_.Size()) ThrowRuntimeError(Context(), kMalformed);
  return charstrings_[static_cast<size_t>(range.start)].data;
}

const uint8_t* Type1FontProgram::LoadGlobalSubr(DataSourceStream*, Arena&, const CharstringLocation&) {
  ThrowRuntimeError(Context(), kMalformed);
}

const uint8_t* Type1FontProgram::LoadLocalSubr(DataSourceStream*, Arena&, const CharstringLocation& range) {
  if (range.start >= subrs_.Size()) ThrowRuntimeError(Context(), kMalformed);
  return subrs_[static_cast<size_t>(range.start)].data;
}

CharstringLocation Type1FontProgram::CharstringRange(DataSourceStream*, uint32_t glyph) {
  if (glyph >= charstrings_.Size()) ThrowRuntimeError(Context(), kMalformed);
  return {glyph, charstrings_[glyph].length};
}

CharstringLocation Type1FontProgram::GlobalSubrRange(DataSourceStream*, int64_t) { return {0, 0}; }

CharstringLocation Type1FontProgram::LocalSubrRange(DataSourceStream*, const CffFontDict&, int64_t index) {
  if (index < 0 || static_cast<uint64_t>(index) >= subrs_.Size()) ThrowRuntimeError(Context(), kMalformed);
  return {static_cast<uint64_t>(index), subrs_[static_cast<size_t>(index)].length};
}

uint32_t Type1FontProgram::StandardCodeToGlyph(int32_t code) {
  // Negative codes are refused like those above 255: the encoding table has no entry for them.
  if (code < 0 || code > 255) ThrowRuntimeError(Context(), kMalformed);
  const char* name = StandardEncodingName(code);
  const std::string_view wanted = name != nullptr ? name : ".notdef";
  for (size_t g = 0; g < charstrings_.Size(); ++g) {
    if (wanted == charstrings_[g].name) return static_cast<uint32_t>(g);
  }
  return 0;
}

CharstringProgram::ResolvedGlyph Type1FontProgram::ResolveGlyph(uint32_t requested) {
  ResolvedGlyph resolved;
  resolved.dict = &dict_;
  resolved.glyph = requested < charstrings_.Size() ? requested : 0;
  return resolved;
}

}  // namespace scryva
