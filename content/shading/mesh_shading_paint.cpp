#include "content/shading/mesh_shading_paint.h"

#include <memory>
#include <optional>

#include "content/shading/make_shading_painter.h"
#include "content/shading/mesh_index_colors.h"
#include "content/shading/mesh_raster.h"
#include "content/shading/mesh_stream_layout.h"
#include "content/shading/patch_painter.h"
#include "content/shading/shading_builders.h"
#include "content/shading/shading_painter.h"
#include "content/shading/triangle_mesh.h"
#include "pdf/io/decoded_stream.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/stream_data.h"
#include "raster/paint_extent.h"
#include "raster/paint_source.h"
#include "raster/pixel_layout.h"
#include "runtime/arena.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"

namespace scryva {
namespace {

// The painter of a mesh: the shading's colour state turns the interpolated components of
// every pixel into destination bytes.
class MeshShadingPainter final : public ShadingPainter, public MeshColorSource {
 public:
  MeshShadingPainter(const ShadingPaintContext& context, const ShadingDictionary& dictionary)
      : ShadingPainter(context, dictionary, 1) {}
  void ColorAt(uint8_t* bytes, int byte_step, const Fixed* components) override {
    Colors().ColorAt(bytes, byte_step, components);
  }
};

void DrawTriangles(EngineContext& ctx, MeshRaster& raster, MeshVertexDecoder& decoder,
                   MeshIndexConverter* indices, const FixedMatrix& matrix) {
  if (indices == nullptr) {
    PaintTriangleMesh(ctx, raster, decoder, matrix);
    return;
  }
  IndexedVertexDecoder indexed(decoder, *indices);
  PaintTriangleMesh(ctx, raster, indexed, matrix);
}

void DrawPatches(EngineContext& ctx, MeshRaster& raster, PatchDecoder& decoder,
                 MeshIndexConverter* indices, const FixedMatrix& matrix, const Fixed* widths) {
  PatchPainter painter(ctx, raster);
  std::unique_ptr<IndexedPatchReader> indexed;
  if (indices != nullptr) indexed = std::make_unique<IndexedPatchReader>(decoder, *indices);
  PatchRecord record;
  for (;;) {
    const bool read = indexed ? indexed->ReadPatch(record)
                              : decoder.ReadPatch(record, raster.ComponentCount());
    if (!read) return;
    TensorPatch tensor;
    if (decoder.IsTensor()) {
      TensorFromRecord(tensor, record);
    } else {
      ConvertCoonsToTensor(tensor, record);
    }
    painter.RenderPatch(tensor, record, matrix, widths);
  }
}

}  // namespace

PaintSource* BuildMeshShadingPaint(const ShadingArgs& args, MeshShadingKind kind) {
  EngineContext& ctx = args.target.ctx;
  const ShadingPaintContext context = MakeShadingPaintContext(args);
  ShadingDictionary dictionary;
  ReadShadingDict(dictionary, args);
  if (!dictionary.space || !context.destination) return nullptr;

  // Indexed vertex colours are converted to the destination as they are read; the painter
  // then works in the destination space.
  ColorConverter* index_converter = nullptr;
  int32_t read_components = dictionary.functions != nullptr ? 1 : dictionary.space->ComponentCount();
  if (dictionary.space->IsIndexed()) {
    if (context.destination->IsIndexed()) return nullptr;
    index_converter = dictionary.space->CreateValueConverter(*context.destination, context.intent,
                                                             kConverterForValues, false);
    if (index_converter == nullptr) ThrowRuntimeError(ctx, kOutOfMemory);
    dictionary.space = context.destination;
    read_components = 1;
  }
  const int32_t vertex_components =
      index_converter != nullptr ? context.destination->ComponentCount() : read_components;

  const MeshStreamKind stream_kind = kind == MeshShadingKind::kFreeForm ? MeshStreamKind::kFreeForm
                                     : kind == MeshShadingKind::kLattice ? MeshStreamKind::kLattice
                                                                         : MeshStreamKind::kPatch;
  const MeshStreamLayout layout =
      ReadMeshStreamLayout(ctx, args.shading, stream_kind, read_components);
  if (vertex_components > kMaxMeshComponents) ThrowRuntimeError(ctx, kMalformed);
  const int32_t vertices_per_row =
      kind == MeshShadingKind::kLattice ? args.shading.GetInt("VerticesPerRow") : 0;

  Arena& arena = ctx.CurrentTask().TransientArena();
  auto* painter = arena.New<MeshShadingPainter>(context, dictionary);
  const int32_t channels = context.destination->ComponentCount();
  const PixelLayout pixels(channels, 0, 3, true, false, false);
  if (painter->Disabled()) return MakeShadingPainter(context, pixels, painter, nullptr);

  const IntRect& area = context.device_area;
  auto* buffer = arena.New<PixelBuffer>(ctx, arena, area, pixels, false);
  const PlaneDescriptor* alpha = buffer->AlphaPlane();
  MeshRaster raster(ctx, area, channels, vertex_components, *painter, buffer->Data(),
                    alpha != nullptr && alpha->steps != nullptr
                        ? static_cast<size_t>(alpha->steps->row_stride)
                        : 0);
  if (painter->HasBackground()) raster.FillBackground(painter->Colors().BackgroundBytes());

  std::optional<MeshIndexConverter> indices;
  if (index_converter != nullptr) indices.emplace(*index_converter);
  MeshIndexConverter* index_use = indices ? &*indices : nullptr;
  DecodedStream stream(OpenStreamData(args.shading));
  const FixedMatrix& matrix = painter->Matrix();
  switch (kind) {
    case MeshShadingKind::kFreeForm: {
      FreeFormVertexDecoder decoder(stream, layout);
      DrawTriangles(ctx, raster, decoder, index_use, matrix);
      break;
    }
    case MeshShadingKind::kLattice: {
      LatticeVertexDecoder decoder(ctx, stream, layout, vertices_per_row, read_components);
      DrawTriangles(ctx, raster, decoder, index_use, matrix);
      break;
    }
    case MeshShadingKind::kCoons:
    case MeshShadingKind::kTensor: {
      // The colour twist is measured against each component's declared range.
      Fixed widths[kMaxMeshComponents] = {};
      const Fixed* use_widths = nullptr;
      const auto range = dictionary.space->Range();
      if (dictionary.functions == nullptr && index_converter == nullptr &&
          range.size() >= 2 * static_cast<size_t>(vertex_components)) {
        for (int32_t k = 0; k < vertex_components; ++k) widths[k] = range[2 * k + 1] - range[2 * k];
        use_widths = widths;
      }
      PatchDecoder decoder(stream, layout, kind == MeshShadingKind::kTensor);
      DrawPatches(ctx, raster, decoder, index_use, matrix, use_widths);
      break;
    }
  }
  PaintSource* paint = CreatePlanarSource(ctx, MakePaintExtent(area), buffer->ShapePlane(),
                                          buffer->AlphaPlane(), buffer->ColorPlane());
  return MakeShadingPainter(context, pixels, painter, paint);
}

}  // namespace scryva
