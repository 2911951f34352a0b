// Fuzzes opening a document from bytes: the header and trailer search, the linearization
// probe, cross-reference tables and streams along the Prev chain, object loading and object
// streams, the security handler. Every input must end in a value or an engine error, never in
// a crash, a hang or a leak: the page count is asked for, the hint tables of a linearized
// file are read and asked for the first pages' objects and byte ranges, the document is
// authenticated with the empty password (an encrypted one then decrypts its strings and
// streams), then every object number the sections list (the first few thousand) is resolved
// and the first blocks of each stream are decoded.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pdf/io/memory_data_source.h"
#include "pdf/objects/linearization_hints.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/stream_data.h"
#include "pdf/security/authenticate_document.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr int32_t kMaxNumbersPerInput = 4096;
constexpr int32_t kHintedPages = 8;
// Blocks of each stream decoded: enough to run the decryption and the first filters.
constexpr int kMaxBlocksPerStream = 4;

void ReadStreamStart(const PdfObject& object) {
  const PdfValue& value = object.Value();
  if (value.type != kValueDictionary || value.payload.container->stream_position <= 0) return;
  ProviderHandle provider = OpenStreamData(object);
  for (int i = 0; i < kMaxBlocksPerStream && !provider->NextBlock()->IsEmpty(); ++i) {
  }
}

void Exercise(EngineContext& ctx, const uint8_t* data, size_t size) {
  const auto error = TryRun(ctx, [&] {
    PdfDocument document(ctx, MakeCounted<MemoryDataSource>(ctx, ctx, data, size));
    TryRun(ctx, [&] { document.PageCount(); });
    TryRun(ctx, [&] { document.IsEncrypted(); });
    TryRun(ctx, [&] { EnsureHintTables(document); });
    for (int32_t page = 0; page < kHintedPages; ++page) {
      TryRun(ctx, [&] { LinearizedPageIndexFromNumber(document, LinearizedPageObjectNumber(document, page)); });
      TryRun(ctx, [&] { RequestPageData(document, page); });
    }
    TryRun(ctx, [&] { RequestOutlineData(document); });
    TryRun(ctx, [&] { RequestNamedDestData(document); });
    TryRun(ctx, [&] { AuthenticateDocument(document, kStandardHandlerName, {}); });
    TryRun(ctx, [&] { document.LoadWholeChain(); });
    int32_t budget = kMaxNumbersPerInput;
    for (size_t i = 0; i < document.KnownChain().Size() && budget > 0; ++i) {
      const uint64_t offset = document.KnownChain()[i];
      TryRun(ctx, [&] {
        const CountedHandle<XRefSection> section = document.LookupSection(offset);
        for (const XRefSubsection& subsection : section->Subsections()) {
          for (int32_t k = 0; k < subsection.count && budget > 0; ++k, --budget) {
            const int32_t number = subsection.first + k;
            TryRun(ctx, [&] { ReadStreamStart(document.GetObject(PdfReference{number, 0})); });
          }
        }
      });
    }
  });
  static_cast<void>(error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::SystemServices services;
  std::unique_ptr<EngineContext> ctx = EngineContext::Create(nullptr, services.Get());
  if (!ctx) return 0;
  Exercise(*ctx, data, size);
  return 0;
}
