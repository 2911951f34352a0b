#include "pdf/objects/stream_data_stand_in.h"

#include "pdf/filters/flate_filter.h"
#include "pdf/io/range_data_source.h"
#include "pdf/io/raw_stream_provider.h"
#include "pdf/objects/object_resolver.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/engine_error.h"

namespace scryva {

ProviderHandle OpenStructureStreamData(const PdfObject& stream) {
  EngineContext& ctx = stream.Context();
  if (stream.Type() != kValueDictionary || stream.Value().payload.container->stream_position <= 0 ||
      stream.Document() == nullptr) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  DataSourceHandle file = stream.Document()->StreamSource();
  if (!file) ThrowRuntimeError(ctx, kMalformed);
  const int32_t length = stream.GetIntSaturated("Length");
  if (length < 0) ThrowRuntimeError(ctx, kMalformed);
  const auto start = static_cast<uint64_t>(stream.Value().payload.container->stream_position);
  ProviderHandle provider = MakeCounted<RawStreamProvider>(
      ctx, MakeCounted<RangeDataSource>(ctx, file, start, start + static_cast<uint64_t>(length)));

  PdfObject filter = stream.Get("Filter");
  PdfObject parms = stream.Get("DecodeParms");
  if (filter.Type() == kValueArray) {
    if (filter.Count() == 0) return provider;
    if (filter.Count() != 1) ThrowRuntimeError(ctx, kUnsupported);
    filter = filter.At(0);
    if (parms.Type() == kValueArray) parms = parms.Count() == 1 ? parms.At(0) : PdfObject(ctx);
  }
  if (filter.IsNull()) return provider;
  if (filter.Type() != kValueName || filter.NameText() != "FlateDecode") {
    ThrowRuntimeError(ctx, kUnsupported);
  }
  PredictorParameters predictor;
  if (parms.Type() == kValueDictionary) {
    predictor.predictor = parms.GetIntOr("Predictor", 1);
    predictor.columns = parms.GetIntOr("Columns", 1);
    predictor.bits_per_component = parms.GetIntOr("BitsPerComponent", 8);
    predictor.colors = parms.GetIntOr("Colors", 1);
  }
  CreateFlateFilter(ctx, provider, predictor);
  return provider;
}

}  // namespace scryva
