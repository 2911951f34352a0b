#pragma once
// The buffer a mesh or patch shading is rasterised into, and the Gouraud triangle filler
// that writes it.

#include <cstdint>

#include "content/shading/mesh_vertex.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"
#include "runtime/typed_buffer.h"

namespace scryva {

// Turns the colour components of a point into destination bytes.
class MeshColorSource {
 public:
  virtual ~MeshColorSource() = default;
  // Writes one byte per destination channel, `byte_step` bytes apart.
  virtual void ColorAt(uint8_t* bytes, int byte_step, const Fixed* components) = 0;
};

// Pixels over the device area, each `channels` colour bytes in reverse channel order (the
// last channel first) followed by an alpha byte (0: not painted): the interleaved layout of a
// raster pixel buffer with one shared alpha byte. Coverage is conservative and not anti-aliased: a pixel is painted when a
// triangle reaches into its row between the crossings of its edges, so neighbouring
// triangles leave no gaps.
class MeshRaster {
 public:
  // Draws into `pixels` (rows `row_stride` bytes apart) when given, else into a buffer of
  // its own. Either is cleared (nothing painted). Runtime code 0 when memory is short.
  MeshRaster(EngineContext& ctx, const IntRect& area, int channels, int component_count,
             MeshColorSource& colors, uint8_t* pixels = nullptr, size_t row_stride = 0);

  // Every pixel gets `bytes` (one per channel) and alpha 255.
  void FillBackground(const uint8_t* bytes);

  // Rasterises one triangle; the vertices go through `transform` unless it is null.
  void PaintTriangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c,
                     const FixedMatrix* transform);
  // (a, b, c) then (c, d, a).
  void PaintQuad(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c,
                 const MeshVertex& d, const FixedMatrix* transform);

  // A 16-bit depth buffer over `rect` (clipped to the area), cleared to 0: a pixel inside it
  // is painted only when its depth is at least the one stored. Pixels outside it are painted
  // without the test. Reuses the storage of an earlier buffer when it is large enough.
  void UseDepthBuffer(const IntRect& rect);
  void DropDepthBuffer() { depth_active_ = false; }

  const IntRect& Area() const { return area_; }
  int Channels() const { return channels_; }
  int ComponentCount() const { return components_; }
  int64_t TrianglesDrawn() const { return triangles_; }
  // The bytes of pixel (x, y) of the device, channels then alpha; inside the area only.
  const uint8_t* PixelAt(int32_t x, int32_t y) const;
  uint8_t* Row(int32_t y) { return data_ + RowOffset(y); }
  size_t RowBytes() const { return row_bytes_; }

 private:
  struct EdgePoint;
  struct TriangleEdge;

  size_t RowOffset(int32_t y) const { return static_cast<size_t>(y - area_.y0) * row_bytes_; }
  void SetupEdge(TriangleEdge& edge, const MeshVertex& start, const MeshVertex& end) const;
  void Crossing(const TriangleEdge& edge, int64_t y, EdgePoint& point) const;
  void PaintRows(const MeshVertex& long_start, const MeshVertex& long_end,
                 const MeshVertex& short_start, const MeshVertex& short_end, bool long_is_left,
                 int32_t row_begin, int32_t row_end);
  void FillSpan(int32_t row, const EdgePoint& left, const EdgePoint& right);

  EngineContext& ctx_;
  IntRect area_;
  int channels_;
  int components_;
  MeshColorSource& colors_;
  size_t pixel_bytes_;
  size_t row_bytes_;
  ByteBuffer own_pixels_;
  uint8_t* data_ = nullptr;
  int64_t triangles_ = 0;

  bool depth_active_ = false;
  IntRect depth_rect_;
  WordArray depth_;
};

}  // namespace scryva
