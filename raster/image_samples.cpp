#include "raster/image_samples.h"

#include <algorithm>

#include "runtime/error_record.h"

namespace scryva {
namespace {

bool ValidBits(int32_t bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
}

int32_t MaxSampleValue(int32_t bits) { return bits >= 8 ? 255 : (1 << bits) - 1; }

// A packed sample of `bits` as the byte the unpacking tables give it.
uint8_t ScaleSample(uint32_t value, int32_t bits, const ImageRecord& image) {
  if (bits == 16) {
    const uint8_t high = static_cast<uint8_t>(value >> 8);
    return image.inverted_samples ? static_cast<uint8_t>(255 - high) : high;
  }
  if (image.raw_samples) return static_cast<uint8_t>(value);
  const uint32_t max = static_cast<uint32_t>(MaxSampleValue(bits));
  const uint8_t scaled = static_cast<uint8_t>(value * 255 / max);
  return image.inverted_samples ? static_cast<uint8_t>(255 - scaled) : scaled;
}

}  // namespace

int64_t ImagePackedRowBytes(int64_t width, int32_t bits_per_component, int32_t components) {
  if (width <= 0 || components <= 0 || components > 32 || !ValidBits(bits_per_component)) {
    return -1;
  }
  const int64_t samples = width * components;
  if (samples > kMaxImageRowBytes) return -1;
  const int64_t bytes = (samples * bits_per_component + 7) >> 3;
  return bytes > kMaxImageRowBytes ? -1 : bytes;
}

int32_t CheckImageRecord(const ImageRecord& image) {
  if (image.height <= 0 ||
      ImagePackedRowBytes(image.width, image.bits_per_component, image.components) < 0) {
    return kMalformed;
  }
  const size_t pairs = static_cast<size_t>(image.components) * 2;
  if (!image.decode.empty() && image.decode.size() < pairs) return kMalformed;
  if (image.mask_kind == kImageMaskColorKey && image.color_key.size() < pairs) {
    return kMalformed;
  }
  return 0;
}

std::array<uint8_t, 256> BuildDecodeTable(const ImageRecord& image, int32_t component) {
  std::array<uint8_t, 256> table{};
  const size_t at = static_cast<size_t>(component) * 2;
  const bool have = image.decode.size() >= at + 2;
  // Raw samples keep their integer values; 16-bit samples are always scaled to a byte.
  const bool raw = image.raw_samples && image.bits_per_component != 16;
  const int64_t max = raw ? MaxSampleValue(image.bits_per_component) : 255;
  for (int64_t s = 0; s < 256; ++s) {
    int64_t value = s;
    if (have) {
      const int64_t low = image.decode[at];
      const int64_t high = image.decode[at + 1];
      // 16.16 Dmin + s (Dmax - Dmin) / max, then to a byte: raw samples stay integers, scaled
      // ones are fractions of 1.0 and become 0..255.
      const int64_t fixed = low + (std::min(s, max) * (high - low)) / max;
      value = raw ? (fixed + 0x8000) >> 16 : (fixed * 255 + 0x8000) >> 16;
    }
    table[static_cast<size_t>(s)] = static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255));
  }
  return table;
}

ImageRowUnpacker::ImageRowUnpacker(const ImageRecord& image)
    : image_(image), usable_(CheckImageRecord(image) == 0) {
  if (!usable_ || image.decode.empty()) return;
  for (int32_t c = 0; c < image.components; ++c) {
    tables_[static_cast<size_t>(c)] = BuildDecodeTable(image, c);
  }
}

bool ImageRowUnpacker::Unpack(std::span<const uint8_t> packed, std::span<uint8_t> out) const {
  if (!usable_) return false;
  const ImageRecord& image = image_;
  const int64_t row_bytes =
      ImagePackedRowBytes(image.width, image.bits_per_component, image.components);
  const int64_t samples = int64_t{image.width} * image.components;
  if (static_cast<int64_t>(packed.size()) < row_bytes ||
      static_cast<int64_t>(out.size()) < samples) {
    return false;
  }
  const int32_t bits = image.bits_per_component;
  const bool decoding = !image.decode.empty();
  if (bits == 8 && !decoding && !image.inverted_samples) {
    std::copy_n(packed.data(), samples, out.data());
    return true;
  }
  const int32_t components = image.components;
  for (int64_t i = 0; i < samples; ++i) {
    uint32_t value = 0;
    if (bits == 16) {
      value = (uint32_t{packed[static_cast<size_t>(i * 2)]} << 8) |
              packed[static_cast<size_t>(i * 2 + 1)];
    } else if (bits == 8) {
      value = packed[static_cast<size_t>(i)];
    } else {
      const int64_t bit = i * bits;
      const uint32_t byte = packed[static_cast<size_t>(bit >> 3)];
      value = (byte >> (8 - bits - (bit & 7))) & static_cast<uint32_t>((1 << bits) - 1);
    }
    uint8_t sample = ScaleSample(value, bits, image);
    if (decoding) {
      const int32_t c = static_cast<int32_t>(i % components);
      // The Decode mapping replaces the inversion; map from the uninverted sample.
      if (image.inverted_samples) sample = static_cast<uint8_t>(255 - sample);
      sample = tables_[static_cast<size_t>(c)][sample];
    }
    out[static_cast<size_t>(i)] = sample;
  }
  return true;
}


bool UnpackImageRow(const ImageRecord& image, std::span<const uint8_t> packed,
                    std::span<uint8_t> out) {
  return ImageRowUnpacker(image).Unpack(packed, out);
}

}  // namespace scryva
