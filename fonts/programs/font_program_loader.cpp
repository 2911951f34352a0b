#include "fonts/programs/font_program_loader.h"

#include "fonts/programs/cff_font_program.h"
#include "fonts/programs/truetype_font_program.h"
#include "fonts/programs/type1_font_program.h"
#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/loaded_object.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

// Reads every block of the data once, front to back; the blocks are let go as they are
// passed (the source keeps what it caches).
void ReadThrough(const DataSourceHandle& data) {
  uint64_t offset = 0;
  for (;;) {
    const BlockHandle block = data->GetBlock(offset);
    if (block->IsEmpty()) return;
    offset += block->Length();
  }
}

}  // namespace

void CreateFontProgram(FontProgramHandle& out, FontFormat format, EngineContext& ctx,
                       const DataSourceHandle& data, bool pre_read) {
  out.Release();
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    if (pre_read) ReadThrough(data);
    switch (format) {
      case kFontFormatCff:
        out = FontProgramHandle(ctx, NewAccounted<CffFontProgram>(ctx, ctx, data));
        break;
      case kFontFormatType1:
        out = FontProgramHandle(ctx, NewAccounted<Type1FontProgram>(ctx, ctx, data));
        break;
      case kFontFormatTrueType:
        out = FontProgramHandle(ctx, NewAccounted<TrueTypeFontProgram>(ctx, ctx, data));
        break;
      default:
        // Unknown data has no program.
        break;
    }
  });
  if (!error) return;
  out.Release();
  if (error->IsRuntime(kMalformed)) return;
  if (error->IsRuntime(kOutOfMemory) && pre_read) return;
  ThrowError(ctx, *error);
}

bool FontStreamNeedsDecoding(const PdfObject& stream) {
  if (!stream.GetKnownKey(kImageKeyFilter, true).IsNull()) return true;
  const LoadedObject* block = stream.Block();
  return block != nullptr && block->Decryptor() != nullptr;
}

}  // namespace scryva
