// Fuzzes opening a document from bytes: the header and trailer search, the linearization
// probe, cross-reference tables and streams along the Prev chain, object loading and object
// streams, the security handler. Every input must end in a value or an engine error, never in
// a crash, a hang or a leak: the page count is asked for, the hint tables of a linearized
// file are read and asked for the first pages' objects and byte ranges, the document is
// authenticated with the empty password (an encrypted one then decrypts its strings and
// streams), then every object number the sections list (the first few thousand) is resolved
// and the first blocks of each stream are decoded. Then the pages are walked as the viewer
// walks them: each page by index, its boxes and rotation, its index found back from its
// reference and its contents read to the end; a key is looked up in the catalog's Dests
// name tree; and the outline task loads the bookmark tree into a recording tree, whose first
// entries are then found again by their positions.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "document/name_tree.h"
#include "document/outline_item_dictionary.h"
#include "document/outline_task.h"
#include "document/outline_tree_recorder.h"
#include "document/page_boxes.h"
#include "document/page_tree.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/linearization_hints.h"
#include "pdf/objects/page_contents.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/stream_data.h"
#include "pdf/security/authenticate_document.h"
#include "platform/services.h"
#include "runtime/drive_loops.h"
#include "runtime/engine_context.h"
#include "runtime/task_handle.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr int32_t kMaxNumbersPerInput = 4096;
constexpr int32_t kHintedPages = 8;
// Blocks of each stream decoded: enough to run the decryption and the first filters.
constexpr int kMaxBlocksPerStream = 4;
// Pages walked: a page count may be anything, the walk of each page is what is fuzzed.
constexpr int32_t kMaxWalkedPages = 32;
// Page contents are read to their end unless they inflate beyond this (a few compressed bytes
// can stand for gigabytes; the memory limit does not stop a reader that keeps nothing).
constexpr int kMaxContentBlocks = 4096;

void WalkPage(PdfDocument& document, int32_t index) {
  EngineContext& ctx = document.Context();
  const ObjectRef reference = PageRefByIndex(document, index);
  const PdfObject page = document.GetObject(reference).AsDictionary();
  TryRun(ctx, [&] {
    FixedRect box;
    int32_t rotation = 0;
    ReadPageBoxes(ctx, page, box, rotation);
  });
  TryRun(ctx, [&] { PageIndexFromRef(document, reference); });
  TryRun(ctx, [&] {
    ProviderHandle contents = OpenPageContents(page);
    for (int i = 0; i < kMaxContentBlocks && !contents->NextBlock()->IsEmpty(); ++i) {
    }
  });
}

void LookUpNamedDestination(PdfDocument& document) {
  const PdfObject dests = document.GetCatalog().GetDictionary("Names").GetDictionary("Dests");
  NameTreeLookup(dests, "chapter1");
  NameTreeLookup(dests, "\xE9t\xE9");
}

// Entries found again by position: each walk is as long as the entry's depth and index, so
// only the first few are asked for.
constexpr size_t kMaxOutlineLookups = 64;

void LoadOutline(PdfDocument& document) {
  EngineContext& ctx = document.Context();
  OutlineTreeRecorder tree(ctx, /*has_tree=*/true, /*keep_log=*/false);
  {
    TaskHandle task = MakeTask<OutlineTask>(ctx, document, tree);
    task.Start();
    RunTasksUntil(ctx, [&] { return task->IsFinished(); });
  }
  static_cast<void>(tree.Listing());
  for (size_t i = 0; i < tree.EntryCount() && i < kMaxOutlineLookups; ++i) {
    TryRun(ctx, [&] { OutlineItemDictionary(document, tree.EntryItem(i)); });
  }
}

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
    TryRun(ctx, [&] {
      const int32_t pages = document.PageCount();
      for (int32_t index = 0; index < pages && index < kMaxWalkedPages; ++index) {
        TryRun(ctx, [&] { WalkPage(document, index); });
      }
    });
    TryRun(ctx, [&] { LookUpNamedDestination(document); });
    TryRun(ctx, [&] { LoadOutline(document); });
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
