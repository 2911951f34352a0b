#include "tests/support/tiff_fixture.h"

#include "tests/support/external_tools.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

namespace scryva::testing {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Little-endian, one strip, uncompressed, 1 bit, 0 = white.
std::vector<uint8_t> WriteTiff(const BilevelImage& image) {
  std::vector<uint8_t> out = {'I', 'I', 42, 0};
  const uint32_t strip_bytes = static_cast<uint32_t>(image.bits.size());
  const uint32_t ifd_offset = 8 + strip_bytes + (strip_bytes & 1);
  Put32(out, ifd_offset);
  out.insert(out.end(), image.bits.begin(), image.bits.end());
  if (strip_bytes & 1) out.push_back(0);
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  const Entry entries[] = {
      {256, 4, static_cast<uint32_t>(image.width)}, {257, 4, static_cast<uint32_t>(image.height)},
      {258, 3, 1}, {259, 3, 1}, {262, 3, 0}, {273, 4, 8}, {277, 3, 1},
      {278, 4, static_cast<uint32_t>(image.height)}, {279, 4, strip_bytes},
  };
  Put16(out, std::size(entries));
  for (const Entry& e : entries) {
    Put16(out, e.tag);
    Put16(out, e.type);
    Put32(out, 1);
    if (e.type == 3) {
      Put16(out, e.value);
      Put16(out, 0);
    } else {
      Put32(out, e.value);
    }
  }
  Put32(out, 0);
  return out;
}

uint32_t Get(const std::vector<uint8_t>& b, size_t at, int bytes, bool little) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    const uint32_t byte = at + i < b.size() ? b[at + i] : 0;
    v |= little ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
  }
  return v;
}

// The first strip of the first image of a classic TIFF.
std::optional<FaxStrip> ReadStrip(const std::vector<uint8_t>& tiff) {
  if (tiff.size() < 8) return std::nullopt;
  const bool little = tiff[0] == 'I';
  const uint32_t ifd = Get(tiff, 4, 4, little);
  const uint32_t count = Get(tiff, ifd, 2, little);
  uint32_t offset = 0, length = 0, strips = 0;
  FaxStrip strip;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = ifd + 2 + 12 * i;
    const uint32_t tag = Get(tiff, at, 2, little);
    const uint32_t type = Get(tiff, at + 2, 2, little);
    const uint32_t n = Get(tiff, at + 4, 4, little);
    const uint32_t value = type == 3 ? Get(tiff, at + 8, 2, little) : Get(tiff, at + 8, 4, little);
    if (tag == 273) offset = value, strips = n;
    if (tag == 279) length = value;
    if (tag == 292) strip.t4_options = value;
  }
  if (strips != 1 || offset + static_cast<size_t>(length) > tiff.size()) return std::nullopt;
  strip.data.assign(tiff.begin() + offset, tiff.begin() + offset + length);
  return strip;
}

}  // namespace

BilevelImage MakeTestImage(int32_t width, int32_t height, uint32_t seed) {
  BilevelImage image{width, height, {}};
  image.bits.assign(image.RowBytes() * height, 0);
  std::mt19937 random(seed);
  auto next = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  // Text-like speckle in blocks.
  for (int i = 0; i < width * height / 400; ++i) {
    const int32_t x = next(width), y = next(height);
    const int32_t w = 1 + next(12), h = 1 + next(16);
    for (int32_t yy = y; yy < std::min(height, y + h); ++yy)
      for (int32_t xx = x; xx < std::min(width, x + w); ++xx)
        if (next(3) != 0) image.SetBlack(xx, yy);
  }
  // Rules across the whole row (runs longer than the longest make-up code at wide sizes).
  for (int32_t y = height / 7; y < height; y += height / 5 + 1) {
    for (int32_t x = 0; x < width; ++x) image.SetBlack(x, y);
  }
  // Discs: slanted edges make vertical modes.
  for (int d = 0; d < 3; ++d) {
    const int32_t cx = next(width), cy = next(height), r = 5 + next(std::max(6, height / 4));
    for (int32_t y = std::max(0, cy - r); y < std::min(height, cy + r); ++y)
      for (int32_t x = std::max(0, cx - r); x < std::min(width, cx + r); ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) image.SetBlack(x, y);
  }
  // The last column black on some rows: runs that end exactly at the width.
  for (int32_t y = 0; y < height; y += 3) image.SetBlack(width - 1, y);
  return image;
}

std::optional<FaxStrip> CodeWithTiffcp(const BilevelImage& image, const std::string& compression) {
  const ScratchDirectory dir;
  const std::string plain = dir.File("plain.tif"), coded = dir.File("coded.tif");
  {
    const std::vector<uint8_t> tiff = WriteTiff(image);
    std::ofstream out(plain, std::ios::binary);
    out.write(reinterpret_cast<const char*>(tiff.data()), static_cast<std::streamsize>(tiff.size()));
  }
  const std::string command = "tiffcp -c " + compression + " -r " +
                              std::to_string(image.height) + " " + plain + " " + coded +
                              " >/dev/null 2>&1";
  if (RunCommand(command).exit_code != 0) return std::nullopt;
  const std::string bytes = ReadFileBytes(coded);
  return ReadStrip(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace scryva::testing
