#pragma once
// The fixed tables of the Compact Font Format: the 391 standard strings, the Standard and
// Expert encodings and the three predefined charsets.

#include <cstdint>
#include <span>

namespace scryva {

inline constexpr int32_t kCffStandardStringCount = 391;

// SID 0 to 390; null outside.
const char* CffStandardString(int32_t sid);

// The SID of a code in the Standard Encoding (0, ".notdef", when unencoded).
int32_t StandardEncodingSid(int32_t code);
// The glyph name of a code in the Standard Encoding; null when unencoded (or above 255).
const char* StandardEncodingName(int32_t code);
// The glyph name of a code in the Expert Encoding; null when unencoded.
const char* ExpertEncodingName(int32_t code);

// The SIDs of glyphs 1 onward of the predefined charsets 0 (ISOAdobe, 228 glyphs after
// .notdef), 1 (Expert, 165) and 2 (ExpertSubset, 86); empty for other ids.
std::span<const uint16_t> PredefinedCharsetSids(int32_t id);

}  // namespace scryva
