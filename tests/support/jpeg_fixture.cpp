#include "tests/support/jpeg_fixture.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace scryva::testing {

std::vector<uint8_t> EncodeJpeg(int width, int height, int components, int quality,
                                const std::vector<uint8_t>& samples) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* output = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &output, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 4 ? JCS_CMYK : components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const size_t row_bytes = static_cast<size_t>(width) * components;
  for (int y = 0; y < height; ++y) {
    // The library takes rows as writable pointers but only reads them.
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + y * row_bytes);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> jpeg(output, output + size);
  jpeg_destroy_compress(&info);
  std::free(output);
  return jpeg;
}

std::string RgbJpeg(int width, int height,
                    const std::function<void(int x, int y, uint8_t* rgb)>& pixel) {
  std::vector<uint8_t> samples(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixel(x, y, &samples[(static_cast<size_t>(y) * width + x) * 3]);
    }
  }
  const std::vector<uint8_t> jpeg = EncodeJpeg(width, height, 3, 95, samples);
  return std::string(jpeg.begin(), jpeg.end());
}

}  // namespace scryva::testing
