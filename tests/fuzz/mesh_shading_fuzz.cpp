// Fuzzes the mesh and patch shadings: free-form and lattice triangle meshes, Coons and tensor
// patch meshes painted into a 48 x 48 area. Byte 0 chooses the kind (low two bits), bytes 1
// to 3 are BitsPerCoordinate, BitsPerComponent and BitsPerFlag as given (so that refused
// widths are tried too), byte 4 the component count (1 to 4) and byte 5 VerticesPerRow; then
// one signed byte per Decode number (in units of 4 pixels); the rest is the stream. Every
// input must end in an engine error or a complete mesh, never a fault, and painting stays in
// the area.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "content/shading/mesh_raster.h"
#include "content/shading/mesh_stream_layout.h"
#include "content/shading/mesh_vertex_decoder.h"
#include "content/shading/patch_decoder.h"
#include "content/shading/patch_painter.h"
#include "content/shading/triangle_mesh.h"
#include "pdf/io/decoded_stream.h"
#include "pdf/io/memory_block.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/fuzz_context.h"
#include "tests/pdf/io/split_provider.h"

namespace {

using namespace scryva;

class SumColors final : public MeshColorSource {
 public:
  void ColorAt(uint8_t* bytes, int byte_step, const Fixed* components) override {
    for (int k = 0; k < 3; ++k) bytes[k * byte_step] = static_cast<uint8_t>(components[k % count] >> 8);
  }
  int count = 1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 6;
  if (size < kHeader) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  const int kind = data[0] & 3;
  const int components = 1 + (data[4] & 3);
  const size_t decode_count = 4 + 2 * static_cast<size_t>(components);
  if (size < kHeader + decode_count) return 0;
  MeshStreamLayout layout;
  layout.bits_per_coordinate = data[1];
  layout.bits_per_component = data[2];
  layout.bits_per_flag = kind == 1 ? 0 : data[3];
  for (size_t i = 0; i < decode_count; ++i) {
    layout.decode[i] = static_cast<int8_t>(data[kHeader + i]) * 4 * 65536;
  }
  const uint8_t* stream_bytes = data + kHeader + decode_count;
  const size_t stream_size = size - kHeader - decode_count;

  SumColors colors;
  colors.count = components;
  TryRun(ctx, [&] {
    const MeshStreamKind stream_kind = kind == 0   ? MeshStreamKind::kFreeForm
                                       : kind == 1 ? MeshStreamKind::kLattice
                                                   : MeshStreamKind::kPatch;
    CheckMeshStreamLayout(ctx, layout, stream_kind, components);
    MeshRaster raster(ctx, IntRect{-8, -8, 40, 40}, 3, components, colors);
    DecodedStream stream(MakeCounted<testing::SplitProvider>(
        ctx, ctx, std::vector<uint8_t>(stream_bytes, stream_bytes + stream_size),
        std::vector<size_t>{7, 64}));
    FixedMatrix matrix;
    if (kind == 0) {
      FreeFormVertexDecoder decoder(stream, layout);
      PaintTriangleMesh(ctx, raster, decoder, matrix);
    } else if (kind == 1) {
      LatticeVertexDecoder decoder(ctx, stream, layout, data[5], components);
      PaintTriangleMesh(ctx, raster, decoder, matrix);
    } else {
      PatchDecoder decoder(stream, layout, kind == 3);
      PatchPainter painter(ctx, raster);
      PatchRecord record;
      while (decoder.ReadPatch(record, components)) {
        TensorPatch tensor;
        if (decoder.IsTensor()) {
          TensorFromRecord(tensor, record);
        } else {
          ConvertCoonsToTensor(tensor, record);
        }
        painter.RenderPatch(tensor, record, matrix);
      }
    }
  });
  return 0;
}
