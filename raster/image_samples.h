#pragma once
// Turning an image's packed sample rows into one byte per sample: the unpacking tables of 1, 2
// and 4 bits, the high byte of 16 bits, and the Decode mapping, checked against the record's
// sizes first so that no row is read past its end.

#include <array>
#include <cstdint>
#include <span>

#include "raster/image_record.h"

namespace scryva {

// Rows larger than this many bytes (or sample rows larger than this many samples) are refused.
inline constexpr int64_t kMaxImageRowBytes = int64_t{1} << 30;

// Bytes of one packed row in 64 bits; -1 for a size outside the record's ranges or above the cap.
int64_t ImagePackedRowBytes(int64_t width, int32_t bits_per_component, int32_t components);

// 0 when the record can be unpacked; kMalformed (2) for bad bits, components or sizes, and for
// Decode or colour-key arrays shorter than two entries per component.
int32_t CheckImageRecord(const ImageRecord& image);

// The byte each unpacked sample value of `component` becomes. Scaled samples (0 to 255) map
// onto Dmin + s (Dmax - Dmin) / 255; raw samples (0 to 2^bits - 1) onto
// Dmin + s (Dmax - Dmin) / (2^bits - 1), which keeps palette indices inside the palette. Every
// entry is clamped to 0..255. The identity when there is no Decode array.
std::array<uint8_t, 256> BuildDecodeTable(const ImageRecord& image, int32_t component);

// Unpacks one packed row (at least ImagePackedRowBytes bytes) into width x components bytes
// of `out`, component 0 first, applying the Decode tables. False (nothing written) when either
// span is too short or the record is unusable.
bool UnpackImageRow(const ImageRecord& image, std::span<const uint8_t> packed,
                    std::span<uint8_t> out);

// UnpackImageRow for many rows of one record: the Decode tables are built once, not for every
// row (a narrow image of many components and rows would otherwise spend its time on them).
// The record must outlive the unpacker.
class ImageRowUnpacker {
 public:
  explicit ImageRowUnpacker(const ImageRecord& image);
  bool Unpack(std::span<const uint8_t> packed, std::span<uint8_t> out) const;

 private:
  const ImageRecord& image_;
  bool usable_;
  // One table per component; at most 32 components pass the check.
  std::array<std::array<uint8_t, 256>, 32> tables_{};
};

}  // namespace scryva
