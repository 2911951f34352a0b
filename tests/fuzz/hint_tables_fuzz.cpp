// Fuzzes the hint table reader. The first seven bytes are the parameters the linearization
// dictionary and the hint stream's dictionary would give: the page count (two bytes, most
// significant first) and the offsets of the shared object, outline, named-destination,
// information and structure tables (one byte each); the rest is the decoded hint data.
// Every input must end in tables or an engine error, never in a crash, a hang or a leak;
// the tables that come out are walked as the page queries walk them.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pdf/io/data_source_stream.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/hint_tables.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr size_t kParameterBytes = 7;

void Exercise(EngineContext& ctx, const uint8_t* data, size_t size) {
  HintStreamInfo info;
  info.page_count = data[0] << 8 | data[1];
  info.shared_offset = data[2];
  info.outline_offset = data[3];
  info.named_dest_offset = data[4];
  info.info_offset = data[5];
  info.structure_offset = data[6];
  info.hint_offset = 1000;
  info.hint_length = 200;
  info.file_length = 1 << 20;
  const auto error = TryRun(ctx, [&] {
    DataSourceStream stream(MakeCounted<MemoryDataSource>(ctx, ctx, data + kParameterBytes,
                                                          size - kParameterBytes),
                            0);
    const HintTables tables = ReadHintTables(ctx, stream, info);
    int64_t reference = 0;
    uint64_t sum = 0;
    for (int32_t i = 0; i < tables.PageCount(); ++i) {
      const size_t page = static_cast<size_t>(i);
      sum += static_cast<uint64_t>(tables.objects_per_page[page] + tables.page_lengths[page]);
      for (int32_t k = 0; k < tables.shared_refs_per_page[page] && k < 64; ++k) {
        sum += tables.IdentifierAt(reference + k);
      }
      reference += tables.shared_refs_per_page[page];
    }
    for (int64_t length : tables.group_lengths) sum += static_cast<uint64_t>(length);
    static_cast<void>(sum);
  });
  static_cast<void>(error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kParameterBytes) return 0;
  static platform::SystemServices services;
  std::unique_ptr<EngineContext> ctx = EngineContext::Create(nullptr, services.Get());
  if (!ctx) return 0;
  Exercise(*ctx, data, size);
  return 0;
}
