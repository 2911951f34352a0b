// Mesh shadings: 10,000 Gouraud triangles and 1,000 Coons patches over a 2,000 x 2,000 area,
// drawn by our mesh raster and patch painter beside cairo's mesh patterns (triangles as
// three-sided patches) drawing the same geometry into an ARGB surface in the same run.

#include <cairo.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/bench_timer.h"
#include "content/shading/mesh_raster.h"
#include "content/shading/patch_decoder.h"
#include "content/shading/patch_painter.h"
#include "platform/services.h"
#include "runtime/engine_context.h"

namespace {

using namespace scryva;

constexpr int kSize = 2000;
constexpr int kTriangles = 10000;
constexpr int kPatches = 1000;
constexpr int kRepeats = 3;

struct Corner {
  double x, y, r, g, b;
};

class RgbColors final : public MeshColorSource {
 public:
  void ColorAt(uint8_t* bytes, int byte_step, const Fixed* c) override {
    for (int k = 0; k < 3; ++k) {
      const Fixed v = c[k] < 0 ? 0 : (c[k] > 0xFFFF ? 0xFFFF : c[k]);
      bytes[k * byte_step] = static_cast<uint8_t>(v >> 8);
    }
  }
};

Fixed ToFixed(double v) { return static_cast<Fixed>(v * 65536); }

MeshVertex ToVertex(const Corner& c) {
  MeshVertex v;
  v.x = ToFixed(c.x);
  v.y = ToFixed(c.y);
  v.components[0] = ToFixed(c.r);
  v.components[1] = ToFixed(c.g);
  v.components[2] = ToFixed(c.b);
  return v;
}

struct Patch {
  // Twelve boundary points in Coons stream order, and the corner colours c0..c3.
  double x[12], y[12];
  double rgb[4][3];
};

}  // namespace

int main() {
  platform::SystemServices services;
  auto engine = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *engine;
  std::mt19937 random(37);
  std::uniform_real_distribution<double> unit(0, 1);

  std::vector<Corner> triangles;
  for (int t = 0; t < kTriangles; ++t) {
    const double size = 20 + 80 * unit(random);
    const double x0 = unit(random) * (kSize - size);
    const double y0 = unit(random) * (kSize - size);
    for (int k = 0; k < 3; ++k) {
      triangles.push_back({x0 + unit(random) * size, y0 + unit(random) * size, unit(random),
                           unit(random), unit(random)});
    }
  }
  std::vector<Patch> patches(kPatches);
  for (Patch& p : patches) {
    const double size = 40 + 120 * unit(random);
    const double x0 = unit(random) * (kSize - size);
    const double y0 = unit(random) * (kSize - size);
    const double grid[12][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2},
                                {3, 3}, {2, 3}, {1, 3}, {0, 3}, {0, 2}, {0, 1}};
    for (int i = 0; i < 12; ++i) {
      p.x[i] = x0 + grid[i][0] * size / 3 + (unit(random) - 0.5) * size / 6;
      p.y[i] = y0 + grid[i][1] * size / 3 + (unit(random) - 0.5) * size / 6;
    }
    for (auto& c : p.rgb) {
      for (double& v : c) v = unit(random);
    }
  }

  RgbColors colors;
  const double ours_triangles = bench::BestSeconds(kRepeats, [&] {
    MeshRaster raster(ctx, {0, 0, kSize, kSize}, 3, 3, colors);
    for (int t = 0; t < kTriangles; ++t) {
      raster.PaintTriangle(ToVertex(triangles[3 * t]), ToVertex(triangles[3 * t + 1]),
                           ToVertex(triangles[3 * t + 2]), nullptr);
    }
    bench::KeepAlive(raster.PixelAt(kSize / 2, kSize / 2)[0]);
  });
  const double ours_patches = bench::BestSeconds(kRepeats, [&] {
    MeshRaster raster(ctx, {0, 0, kSize, kSize}, 3, 3, colors);
    PatchPainter painter(ctx, raster);
    for (const Patch& p : patches) {
      PatchRecord record;
      for (int i = 0; i < 12; ++i) {
        record.x[i] = ToFixed(p.x[i]);
        record.y[i] = ToFixed(p.y[i]);
      }
      for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 3; ++k) record.colors[c][k] = ToFixed(p.rgb[c][k]);
      }
      TensorPatch tensor;
      ConvertCoonsToTensor(tensor, record);
      painter.RenderPatch(tensor, record, FixedMatrix{});
    }
    bench::KeepAlive(raster.PixelAt(kSize / 2, kSize / 2)[0]);
  });

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  const double cairo_triangles = bench::BestSeconds(kRepeats, [&] {
    cairo_pattern_t* mesh = cairo_pattern_create_mesh();
    for (int t = 0; t < kTriangles; ++t) {
      cairo_mesh_pattern_begin_patch(mesh);
      for (int k = 0; k < 3; ++k) {
        const Corner& c = triangles[3 * t + k];
        if (k == 0) {
          cairo_mesh_pattern_move_to(mesh, c.x, c.y);
        } else {
          cairo_mesh_pattern_line_to(mesh, c.x, c.y);
        }
        cairo_mesh_pattern_set_corner_color_rgb(mesh, static_cast<unsigned>(k), c.r, c.g, c.b);
      }
      cairo_mesh_pattern_end_patch(mesh);
    }
    cairo_set_source(cr, mesh);
    cairo_paint(cr);
    cairo_surface_flush(surface);
    cairo_pattern_destroy(mesh);
  });
  const double cairo_patches = bench::BestSeconds(kRepeats, [&] {
    cairo_pattern_t* mesh = cairo_pattern_create_mesh();
    for (const Patch& p : patches) {
      cairo_mesh_pattern_begin_patch(mesh);
      cairo_mesh_pattern_move_to(mesh, p.x[0], p.y[0]);
      for (int side = 0; side < 4; ++side) {
        const int a = 3 * side + 1;
        const int b = (3 * side + 3) % 12;
        cairo_mesh_pattern_curve_to(mesh, p.x[a], p.y[a], p.x[a + 1], p.y[a + 1], p.x[b], p.y[b]);
      }
      for (int c = 0; c < 4; ++c) {
        cairo_mesh_pattern_set_corner_color_rgb(mesh, static_cast<unsigned>(c), p.rgb[c][0],
                                                p.rgb[c][1], p.rgb[c][2]);
      }
      cairo_mesh_pattern_end_patch(mesh);
    }
    cairo_set_source(cr, mesh);
    cairo_paint(cr);
    cairo_surface_flush(surface);
    cairo_pattern_destroy(mesh);
  });
  cairo_destroy(cr);
  cairo_surface_destroy(surface);

  bench::PrintRate("Gouraud triangles, ours", kTriangles, ours_triangles);
  bench::PrintRate("Gouraud triangles, cairo mesh pattern", kTriangles, cairo_triangles);
  bench::PrintRatio("triangle speed ratio (ours / cairo)", cairo_triangles, ours_triangles);
  bench::PrintRate("Coons patches, ours", kPatches, ours_patches);
  bench::PrintRate("Coons patches, cairo mesh pattern", kPatches, cairo_patches);
  bench::PrintRatio("patch speed ratio (ours / cairo)", cairo_patches, ours_patches);
  return 0;
}
