#pragma once
// Raw lookups in dictionaries and arrays.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/objects/pdf_value.h"

namespace scryva {

class EngineContext;

// The keys of inline-image dictionaries (0 to 8) and their name values (9 to 19), each with
// the abbreviation that inline images may use instead.
enum ImageKey : int {
  kImageKeyBitsPerComponent, kImageKeyColorSpace, kImageKeyDecode, kImageKeyDecodeParms,
  kImageKeyFilter, kImageKeyHeight, kImageKeyImageMask, kImageKeyInterpolate, kImageKeyWidth,
  kImageNameDeviceGray, kImageNameDeviceRGB, kImageNameDeviceCMYK, kImageNameIndexed,
  kImageNameASCIIHexDecode, kImageNameASCII85Decode, kImageNameLZWDecode, kImageNameFlateDecode,
  kImageNameRunLengthDecode, kImageNameCCITTFaxDecode, kImageNameDCTDecode,
  kImageKeyCount,
};

struct ImageKeyNames {
  std::string_view full;
  std::string_view abbreviation;
};
inline constexpr ImageKeyNames kImageKeyTable[kImageKeyCount] = {
    {"BitsPerComponent", "BPC"}, {"ColorSpace", "CS"},   {"Decode", "D"},
    {"DecodeParms", "DP"},       {"Filter", "F"},        {"Height", "H"},
    {"ImageMask", "IM"},         {"Interpolate", "I"},   {"Width", "W"},
    {"DeviceGray", "G"},         {"DeviceRGB", "RGB"},   {"DeviceCMYK", "CMYK"},
    {"Indexed", "I"},            {"ASCIIHexDecode", "AHx"}, {"ASCII85Decode", "A85"},
    {"LZWDecode", "LZW"},        {"FlateDecode", "Fl"},  {"RunLengthDecode", "RL"},
    {"CCITTFaxDecode", "CCF"},   {"DCTDecode", "DCT"},
};

// The value stored after the first key equal to `key` (byte for byte, case-sensitive), or
// &kSharedNull when there is none. Runtime code 2 when `dictionary` is not a dictionary,
// when a key position met on the way holds anything but a name, when the matching key is
// the last element, or when the key is missing from a dictionary with an odd number of
// elements. The walk is linear: dictionaries are small, and lengths are compared first.
const PdfValue* DictLookup(EngineContext& ctx, const PdfValue& dictionary, std::string_view key);
// DictLookup of the full name of an image key; with `allow_abbreviation` the abbreviation
// stands in when the full name is missing (the full name wins wherever both stand).
const PdfValue* DictLookupKnownKey(EngineContext& ctx, const PdfValue& dictionary, ImageKey key,
                                   bool allow_abbreviation);
// The element at `index` of an array's container; runtime code 2 unless 0 <= index < count.
const PdfValue* ArrayElement(EngineContext& ctx, const PdfContainer& array, int64_t index);

}  // namespace scryva
