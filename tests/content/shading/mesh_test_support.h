#pragma once
// Packing mesh streams bit by bit, a colour source that writes components as bytes, and
// reading a raster back, for the mesh and patch tests.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "content/shading/mesh_raster.h"
#include "pdf/io/decoded_stream.h"
#include "tests/support/bit_writer.h"
#include "tests/support/memory_provider.h"

namespace scryva::testing {

// Each component in [0, 1.0] becomes one byte, rounded; channel k shows component k.
class ByteColors final : public MeshColorSource {
 public:
  void ColorAt(uint8_t* bytes, int byte_step, const Fixed* components) override {
    for (int k = 0; k < channels; ++k) {
      const double v = std::clamp(components[k] / 65536.0, 0.0, 1.0);
      bytes[k * byte_step] = static_cast<uint8_t>(std::lround(v * 255));
    }
  }
  int channels = 1;
};

inline std::unique_ptr<DecodedStream> StreamOver(EngineContext& ctx, std::vector<uint8_t> bytes) {
  return std::make_unique<DecodedStream>(MakeMemoryProvider(ctx, std::move(bytes)));
}

// Painted pixels (alpha 255) of a raster.
inline int PaintedCount(const MeshRaster& raster) {
  int count = 0;
  for (int32_t y = raster.Area().y0; y < raster.Area().y1; ++y) {
    for (int32_t x = raster.Area().x0; x < raster.Area().x1; ++x) {
      count += raster.PixelAt(x, y)[raster.Channels()] == 255 ? 1 : 0;
    }
  }
  return count;
}

inline bool Painted(const MeshRaster& raster, int32_t x, int32_t y) {
  return raster.PixelAt(x, y)[raster.Channels()] == 255;
}

// A vertex at (x, y) in pixels with one component.
inline MeshVertex Vertex(double x, double y, double c = 0, double depth = 0) {
  MeshVertex v;
  v.x = static_cast<Fixed>(std::lround(x * 65536));
  v.y = static_cast<Fixed>(std::lround(y * 65536));
  v.components[0] = static_cast<Fixed>(std::lround(c * 65536));
  v.depth = static_cast<Fixed>(std::lround(depth * 65536));
  return v;
}

}  // namespace scryva::testing
