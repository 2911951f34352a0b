#include "fonts/font_fallback.h"

#include <algorithm>

#include "pdf/objects/pdf_object.h"

namespace scryva {
namespace {

constexpr uint32_t kFixedPitchFlag = 1;
constexpr uint32_t kSerifFlag = 2;
constexpr uint32_t kNonsymbolicFlag = 32;
constexpr uint32_t kItalicFlag = 64;
constexpr uint32_t kForceBoldFlag = 0x40000;

// ASCII lower case, inline: every dictionary of a page of many fonts asks for its name's
// words several times, and the C library's call per character cost more than the rest.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the name holds any of the words (lower-case ASCII), whatever its case. The name is
// lowered once for all the words, on the stack: names are short (a longer one is compared
// character by character instead).
bool NameHasAny(std::string_view name, std::initializer_list<std::string_view> words) {
  constexpr size_t kLoweredLength = 128;
  if (name.size() > kLoweredLength) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
      return std::search(name.begin(), name.end(), word.begin(), word.end(),
                         [](char a, char b) { return AsciiLower(a) == b; }) != name.end();
    });
  }
  char lowered[kLoweredLength];
  std::transform(name.begin(), name.end(), lowered, AsciiLower);
  const std::string_view text(lowered, name.size());
  return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
    return text.find(word) != std::string_view::npos;
  });
}

bool NameHas(std::string_view name, std::string_view word) { return NameHasAny(name, {word}); }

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

bool NameIsBold(std::string_view base_font) {
  return NameHasAny(base_font, {"bold", "black", "heavy", "semibold", "demi"});
}

// The family a font's name plainly names: fixed pitch, serif. Only names that leave no doubt
// count: "book" or "roman" also end the names of sans faces' weights.
uint32_t NamedFamilyFlags(std::string_view base_font, bool weak_names_too) {
  uint32_t flags = 0;
  if (NameHasAny(base_font, {"courier", "mono", "consol", "monaco", "typewriter"})) {
    flags |= kFixedPitchFlag;
  }
  const bool serif =
      NameHasAny(base_font, {"times", "serif", "georgia", "cambria", "garamond", "century",
                             "palatino", "minion", "mincho", "song", "ming", "batang"}) ||
      (weak_names_too && NameHasAny(base_font, {"roman", "book"}));
  if (serif && !NameHas(base_font, "sans")) flags |= kSerifFlag;
  return flags;
}

}  // namespace

std::string_view FontBaseName(const PdfObject& dictionary) {
  const PdfObject name = dictionary.Get("BaseFont");
  return name.Type() == kValueName ? name.NameText() : std::string_view();
}

uint32_t FallbackFlags(const OptionalObject& descriptor, std::string_view base_font) {
  if (descriptor && descriptor->Type() == kValueDictionary) {
    const PdfObject flags = descriptor->Get("Flags");
    // Many writers leave the serif and fixed-pitch bits clear in every descriptor; a name
    // such as "Times New Roman" still says what the font looks like.
    if (flags.Type() == kValueInteger) {
      return static_cast<uint32_t>(flags.Value().payload.integer) |
             NamedFamilyFlags(base_font, false);
    }
  }
  uint32_t flags = kNonsymbolicFlag | NamedFamilyFlags(base_font, true);
  if (NameHasAny(base_font, {"italic", "oblique"})) flags |= kItalicFlag;
  if (NameIsBold(base_font)) flags |= kForceBoldFlag;
  return flags;
}

bool FallbackIsBold(uint32_t flags, std::string_view base_font) {
  return (flags & kForceBoldFlag) != 0 || NameIsBold(base_font);
}

SubstitutionRequest FallbackSubstitutionRequest(const OptionalObject& descriptor,
                                                std::string_view base_font) {
  SubstitutionRequest request;
  request.flags = FallbackFlags(descriptor, base_font);
  const bool bold = FallbackIsBold(request.flags, base_font);
  const bool italic = (request.flags & kItalicFlag) != 0;
  // Stems of the standard fonts' regular and bold weights, slant of their italics.
  int64_t stem_v = bold ? 140 : 88;
  int64_t cap_height = 680;
  int64_t x_height = 0;
  int64_t angle = italic ? -12 : 0;
  if (descriptor && descriptor->Type() == kValueDictionary) {
    const PdfObject& desc = descriptor.Get();
    const int64_t stated_stem_v = NumberOr(desc, "StemV", 130);
    cap_height = NumberOr(desc, "CapHeight", cap_height);
    x_height = NumberOr(desc, "XHeight", x_height);
    angle = NumberOr(desc, "ItalicAngle", angle);
    // Lower-case letters are more than half as tall as capitals in every text face. A
    // descriptor that says otherwise was written with fixed numbers (some office suites put
    // XHeight 250 and a StemV of a tenth of the weight in every descriptor), not measured from
    // the font: both are taken as unknown, and the substitute keeps its own x-height and the
    // stem its flags suggest, as other readers draw such text.
    if (x_height > 0 && x_height * 2 < cap_height) {
      x_height = 0;
    } else {
      stem_v = stated_stem_v;
    }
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
