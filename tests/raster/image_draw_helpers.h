#pragma once
// Drawing test images through the whole image path (plan, pipeline, paint source, page) and
// through cairo, over a white page, into RGB pixels that compare one for one.

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "raster/blend_formulas.h"
#include "raster/device_output.h"
#include "raster/group_painter.h"
#include "raster/image_paint_source.h"
#include "raster/image_pipeline.h"
#include "raster/image_plan.h"
#include "raster/image_samples.h"
#include "raster/memory_bitmap.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/support/engine_scope.h"
#include "tests/support/path_builder.h"
#include "tests/support/png_image.h"

namespace scryva::testing {

// The unit square drawn as a side x side square turned by `degrees` about its top-left
// corner, which lies at (x, y); image row 0 at the top.
inline FixedMatrix SquareMatrix(double side, double degrees, double x, double y) {
  const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
  // Unit (0, 1) is the image's top-left corner: (x, y); unit (1, 1) its top-right.
  return {ToFixed(side * c), ToFixed(side * s), ToFixed(side * s), ToFixed(-side * c),
          ToFixed(x - side * s), ToFixed(y + side * c)};
}

// A photo-like RGB image: smooth gradients, a soft disc, a fine checker and thin lines.
inline std::vector<uint8_t> PhotoPixels(int32_t size) {
  std::vector<uint8_t> rgb(static_cast<size_t>(size * size * 3));
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      uint8_t* p = &rgb[static_cast<size_t>((y * size + x) * 3)];
      const double dx = x - size * 0.6, dy = y - size * 0.4;
      const double disc = std::exp(-(dx * dx + dy * dy) / (size * size * 0.02));
      const bool checker = x < size / 3 && y > size * 2 / 3 && ((x / 2 + y / 2) & 1) != 0;
      const bool line = (x + 2 * y) % (size / 5 + 1) == 0;
      double r = 40 + 180.0 * x / size, g = 60 + 150.0 * y / size, b = 200 * disc + 30;
      if (checker) r = g = b = 240;
      if (line) r = g = b = 10;
      p[0] = static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
      p[1] = static_cast<uint8_t>(std::clamp(g, 0.0, 255.0));
      p[2] = static_cast<uint8_t>(std::clamp(b, 0.0, 255.0));
    }
  }
  return rgb;
}

// A 1-bit image (rows packed, 1 = white) of text-like strokes.
inline std::vector<uint8_t> BitonalRows(int32_t size) {
  const int32_t row_bytes = (size + 7) / 8;
  std::vector<uint8_t> packed(static_cast<size_t>(row_bytes * size), 0xFF);
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      const bool ink = (y % 12 < 8 && (x % 9 == 2 || x % 9 == 3)) || y % 12 == 9 ||
                       (x + y) % 23 == 0;
      if (ink) packed[static_cast<size_t>(y * row_bytes + x / 8)] &= ~(0x80 >> (x % 8));
    }
  }
  return packed;
}

// A packed image to draw: 8-bit RGB or 1-bit gray.
struct TestImage {
  ImageRecord record;
  std::vector<uint8_t> packed;
  // The same pixels as RGB bytes, for cairo.
  std::vector<uint8_t> rgb;
};

inline TestImage PhotoImage(int32_t size, ColorSpace* rgb_space) {
  TestImage image;
  image.record.width = image.record.height = size;
  image.record.bits_per_component = 8;
  image.record.components = 3;
  image.record.color_space = rgb_space;
  image.packed = PhotoPixels(size);
  image.rgb = image.packed;
  return image;
}

inline TestImage BitonalImage(int32_t size, ColorSpace* gray_space) {
  TestImage image;
  image.record.width = image.record.height = size;
  image.record.bits_per_component = 1;
  image.record.components = 1;
  image.record.color_space = gray_space;
  image.packed = BitonalRows(size);
  const int32_t row_bytes = (size + 7) / 8;
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      const bool on = (image.packed[static_cast<size_t>(y * row_bytes + x / 8)] & (0x80 >> (x % 8)));
      for (int k = 0; k < 3; ++k) image.rgb.push_back(on ? 255 : 0);
    }
  }
  return image;
}

// One draw of an image onto the page.
struct ImageDraw {
  FixedMatrix matrix;
  ImageFilter filter;
  bool tiled = false;
  IntRect clip{0, 0, 0, 0};  // empty: the whole page
};

// Where the pipeline reads its rows for one draw: a reader, and the decoder to ask for a
// reduction (or null).
struct RowSupply {
  PackedRowReader* rows = nullptr;
  ImageDecoderInfo* reducer = nullptr;
};
// Called inside the engine once per draw; the default reads `image.packed` from memory.
using RowSupplier = std::function<RowSupply()>;

inline RgbImage BitmapPixels(const MemoryBitmap& bitmap, int32_t width, int32_t height) {
  RgbImage out{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 3))};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const RgbColor c = bitmap.ColorAt(x, y);
      uint8_t* p = &out.pixels[static_cast<size_t>((y * width + x) * 3)];
      p[0] = c.red;
      p[1] = c.green;
      p[2] = c.blue;
    }
  }
  return out;
}

// Draws `draws` over a white width x height page through plan, pipeline and paint source.
inline RgbImage DrawOurs(EngineContext& ctx, ColorSpace& page_space, const TestImage& image,
                         const std::vector<ImageDraw>& draws, int32_t width, int32_t height,
                         const RowSupplier& supplier = {}) {
  MemoryBitmap bitmap(kRasterBgrx32, width, height);
  RunInEngine(ctx, [&] {
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    const PaintExtent page_extent = MakePaintExtent({0, 0, width, height});
    GroupPainter* page = CreatePageGroupPainter(ctx, page_extent, page_space);
    for (const ImageDraw& draw : draws) {
      ArenaCheckpoint inner(arena);
      MemoryRowReader memory(image.packed,
                             ImagePackedRowBytes(image.record.width,
                                                 image.record.bits_per_component,
                                                 image.record.components));
      const RowSupply supply = supplier ? supplier() : RowSupply{&memory, nullptr};
      const IntRect clip = RectIsEmpty(draw.clip) ? IntRect{0, 0, width, height} : draw.clip;
      // A tiled image is taken whole: every cell repeats all of it.
      const IntRect plan_clip =
          draw.tiled ? IntRect{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30} : clip;
      const ImageDrawPlan plan =
          PlanImageDraw(image.record, supply.reducer, plan_clip, draw.matrix);
      if (plan.empty) continue;
      const ImageSamples samples =
          RunImagePipeline(ctx, image.record, *supply.rows, plan, &page_space, 0);
      const ImageWrap wrap = draw.tiled ? ImageWrap{samples.width, samples.height} : ImageWrap{};
      const PaintExtent extent = MakePaintExtent(clip);
      if (ImagePaintSource* source =
              CreateImagePaintSource(ctx, extent, samples, plan.mapping, wrap, draw.filter)) {
        CompositePaintInto(ctx, *page, extent, *source, kBlendNormal);
      }
    }
    DrawBufferToTarget(bitmap.Target(), ctx, {}, page_extent, nullptr, {},
                       *page->ResultSource(page_extent), 0);
  });
  return BitmapPixels(bitmap, width, height);
}

// cairo paints the same pixels under the same matrix with `filter` over a white page.
inline RgbImage DrawCairo(const TestImage& image, const FixedMatrix& m, cairo_filter_t filter,
                          int32_t width, int32_t height) {
  const int32_t w = image.record.width, h = image.record.height;
  cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  uint8_t* data = cairo_image_surface_get_data(source);
  const int stride = cairo_image_surface_get_stride(source);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = &image.rgb[static_cast<size_t>((y * w + x) * 3)];
      reinterpret_cast<uint32_t*>(data + y * stride)[x] =
          0xFF000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
  }
  cairo_surface_mark_dirty(source);
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(target);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const double a = m.a / 65536.0, b = m.b / 65536.0, c = m.c / 65536.0, d = m.d / 65536.0;
  cairo_matrix_t pixel_to_device;
  cairo_matrix_init(&pixel_to_device, a / w, b / w, -c / h, -d / h, c + m.tx / 65536.0,
                    d + m.ty / 65536.0);
  cairo_transform(cr, &pixel_to_device);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), filter);
  cairo_paint(cr);
  cairo_surface_flush(target);
  RgbImage out{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 3))};
  const uint8_t* pixels = cairo_image_surface_get_data(target);
  const int out_stride = cairo_image_surface_get_stride(target);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t word = reinterpret_cast<const uint32_t*>(pixels + y * out_stride)[x];
      uint8_t* p = &out.pixels[static_cast<size_t>((y * width + x) * 3)];
      p[0] = static_cast<uint8_t>(word >> 16);
      p[1] = static_cast<uint8_t>(word >> 8);
      p[2] = static_cast<uint8_t>(word);
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  cairo_surface_destroy(source);
  return out;
}

// The position (image pixels) of the centre of device pixel (x, y) under m.
inline void ImagePositionOf(const FixedMatrix& m, int32_t w, int32_t h, int32_t x, int32_t y,
                            double& u, double& v) {
  const double a = m.a / 65536.0, b = m.b / 65536.0, c = m.c / 65536.0, d = m.d / 65536.0;
  const double px = x + 0.5 - m.tx / 65536.0, py = y + 0.5 - m.ty / 65536.0;
  const double det = a * d - b * c;
  u = (d * px - c * py) / det * w;
  v = (1 - (a * py - b * px) / det) * h;
}

}  // namespace scryva::testing
