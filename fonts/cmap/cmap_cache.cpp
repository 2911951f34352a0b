#include "fonts/cmap/cmap_cache.h"

#include <string>

#include "pdf/objects/stream_data.h"
#include "runtime/engine_error.h"
#include "runtime/named_object_cache.h"

namespace scryva {

CMapHandle CMapFromPackedData(EngineContext& ctx, const PackedCMap& packed, uint32_t unit_width) {
  if (packed.data == nullptr) ThrowRuntimeError(ctx, kMalformed);
  return MakeCounted<CMap>(ctx, ctx, MakePackedCMapProvider(ctx, packed), unit_width);
}

CMapHandle CMapFromStream(const PdfObject& stream, uint32_t unit_width) {
  EngineContext& ctx = stream.Context();
  return MakeCounted<CMap>(ctx, ctx, OpenStreamData(stream), unit_width);
}

CMapHandle LookupCachedCMap(EngineContext& ctx, const PackedCMap& packed, uint32_t unit_width) {
  if (packed.data == nullptr) ThrowRuntimeError(ctx, kMalformed);
  // Keyed by the name and the unit width: a document that names a -UCS2 map as its
  // encoding must not leave a map of byte units where Unicode text looks for UTF-16 ones.
  std::string key(packed.name);
  key += '/';
  key += static_cast<char>('0' + unit_width);
  CountedHandle<CountedObject> cached = ctx.CMapCache().FindOrLoad(key, [&] {
    CacheLoad<CountedObject> load;
    CMapHandle built = CMapFromPackedData(ctx, packed, unit_width);
    load.byte_cost = built->MemorySize();
    load.value = built;
    return load;
  });
  return CMapHandle(ctx, static_cast<CMap*>(cached.Get()));
}

}  // namespace scryva
