#include "fonts/font_fallback.h"

#include <algorithm>
#include <cctype>

#include "pdf/objects/pdf_object.h"

namespace scryva {
namespace {

constexpr uint32_t kFixedPitchFlag = 1;
constexpr uint32_t kSerifFlag = 2;
constexpr uint32_t kNonsymbolicFlag = 32;
constexpr uint32_t kItalicFlag = 64;
constexpr uint32_t kForceBoldFlag = 0x40000;

bool NameHas(std::string_view name, std::string_view word) {
  return std::search(name.begin(), name.end(), word.begin(), word.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         }) != name.end();
}

bool NameHasAny(std::string_view name, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view word) { return NameHas(name, word); });
}

// A number entry of a dictionary as an integer (toward zero), or `fallback` when absent or
// of another type: a damaged descriptor still describes what it can.
int64_t NumberOr(const PdfObject& dictionary, std::string_view key, int64_t fallback) {
  const PdfObject entry = dictionary.Get(key);
  const PdfValue& value = entry.Value();
  if (value.type == kValueInteger) return value.payload.integer;
  if (value.type == kValueReal) return value.payload.real / kFixedOne;
  return fallback;
}

uint16_t ClampToUint16(int64_t v) {
  return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 65535));
}

}  // namespace

std::string_view FontBaseName(const PdfObject& dictionary) {
  const PdfObject name = dictionary.Get("BaseFont");
  return name.Type() == kValueName ? name.NameText() : std::string_view();
}

uint32_t FallbackFlags(const OptionalObject& descriptor, std::string_view base_font) {
  if (descriptor && descriptor->Type() == kValueDictionary) {
    const PdfObject flags = descriptor->Get("Flags");
    if (flags.Type() == kValueInteger) return static_cast<uint32_t>(flags.Value().payload.integer);
  }
  uint32_t flags = kNonsymbolicFlag;
  if (NameHasAny(base_font, {"courier", "mono", "consol", "monaco", "typewriter"})) {
    flags |= kFixedPitchFlag;
  }
  if (NameHasAny(base_font, {"times", "serif", "roman", "georgia", "cambria", "garamond",
                             "book", "century", "palatino", "minion", "mincho", "song",
                             "ming", "batang"}) &&
      !NameHas(base_font, "sans")) {
    flags |= kSerifFlag;
  }
  if (NameHasAny(base_font, {"italic", "oblique"})) flags |= kItalicFlag;
  if (NameHasAny(base_font, {"bold", "black", "heavy", "semibold", "demi"})) {
    flags |= kForceBoldFlag;
  }
  return flags;
}

SubstitutionRequest FallbackSubstitutionRequest(const OptionalObject& descriptor,
                                                std::string_view base_font) {
  SubstitutionRequest request;
  request.flags = FallbackFlags(descriptor, base_font);
  const bool bold = (request.flags & kForceBoldFlag) != 0;
  const bool italic = (request.flags & kItalicFlag) != 0;
  // Stems of the standard fonts' regular and bold weights, slant of their italics.
  int64_t stem_v = bold ? 140 : 88;
  int64_t cap_height = 680;
  int64_t x_height = 0;
  int64_t angle = italic ? -12 : 0;
  if (descriptor && descriptor->Type() == kValueDictionary) {
    const PdfObject& desc = descriptor.Get();
    stem_v = NumberOr(desc, "StemV", 130);
    cap_height = NumberOr(desc, "CapHeight", cap_height);
    x_height = NumberOr(desc, "XHeight", x_height);
    angle = NumberOr(desc, "ItalicAngle", angle);
  }
  request.stem_v = ClampToUint16(stem_v);
  request.cap_height = ClampToUint16(cap_height);
  request.x_height = ClampToUint16(x_height);
  request.italic_angle = static_cast<int16_t>(std::clamp<int64_t>(angle, -32768, 0));
  return request;
}

int32_t LookAlikeStandardFont(uint32_t flags) {
  const int32_t family = (flags & kFixedPitchFlag) ? 0 : (flags & kSerifFlag) ? 8 : 4;
  const int32_t bold = (flags & kForceBoldFlag) ? 1 : 0;
  const int32_t italic = (flags & kItalicFlag) ? 2 : 0;
  return family + bold + italic;
}

}  // namespace scryva
