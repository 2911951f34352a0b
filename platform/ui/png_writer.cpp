#include "platform/ui/png_writer.h"

#include <png.h>

#include <cstring>
#include <new>
#include <vector>

#include "platform/ui/dib.h"

namespace scryva::ui {

bool WritePng(const Dib& dib, const std::string& path) {
  std::vector<uint8_t> rgb;
  const size_t row_bytes = static_cast<size_t>(dib.Width()) * 3;
  try {
    rgb.resize(row_bytes * static_cast<size_t>(dib.Height()));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t y = 0; y < dib.Height(); ++y) {
    uint8_t* out = rgb.data() + row_bytes * static_cast<size_t>(y);
    for (int32_t x = 0; x < dib.Width(); ++x) {
      const ColorRef c = dib.GetPixel(x, y);
      out[3 * x] = RedOf(c);
      out[3 * x + 1] = GreenOf(c);
      out[3 * x + 2] = BlueOf(c);
    }
  }
  // The simplified interface reports errors as results, without the long jumps of the
  // classic one.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(dib.Width());
  image.height = static_cast<png_uint_32>(dib.Height());
  image.format = PNG_FORMAT_RGB;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(),
                                          static_cast<png_int_32>(row_bytes), nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace scryva::ui
