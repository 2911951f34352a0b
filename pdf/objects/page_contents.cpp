#include "pdf/objects/page_contents.h"

#include "pdf/io/concatenated_provider.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/io/raw_stream_provider.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/stream_data.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

// Carries its own opener, so that the opener lives exactly as long as the provider. The
// opener base comes first: it exists before the concatenation is given a reference to it.
class PageContentsProvider final : private StreamDataOpener, public ConcatenatedProvider {
 public:
  explicit PageContentsProvider(EngineContext& ctx)
      : ConcatenatedProvider(ctx, static_cast<StreamDataOpener&>(*this), /*separator=*/true) {}
};

bool IsStream(const PdfObject& object) {
  return object.Type() == kValueDictionary &&
         object.Value().payload.container->stream_position > 0;
}

}  // namespace

ProviderHandle OpenPageContents(const PdfObject& page) {
  EngineContext& ctx = page.Context();
  const PdfObject contents = page.Get("Contents");
  switch (contents.Type()) {
    case kValueNull: {
      // Nothing to read: an empty source needs no bytes behind it.
      DataSourceHandle empty = MakeCounted<MemoryDataSource>(ctx, ctx, nullptr, 0);
      return MakeCounted<RawStreamProvider>(ctx, std::move(empty));
    }
    case kValueDictionary:
      return OpenStreamData(contents, /*abbreviations=*/true);
    case kValueArray: {
      const size_t count = contents.Count();
      if (count == 1) return OpenStreamData(contents.At(0), /*abbreviations=*/true);
      CountedHandle<PageContentsProvider> provider = MakeCounted<PageContentsProvider>(ctx, ctx);
      for (size_t i = 0; i < count; ++i) {
        const PdfObject stream = contents.At(static_cast<int64_t>(i));
        if (!IsStream(stream)) ThrowRuntimeError(ctx, kMalformed);
        provider->AddStream(stream, /*abbreviations=*/true);
      }
      return provider;
    }
    default:
      ThrowRuntimeError(ctx, kMalformed);
  }
}

}  // namespace scryva
