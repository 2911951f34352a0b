// scryva-tool hints FILE [--password P]: what the hint tables of a linearized file say about
// each page (page object, offset, length, shared groups) and the shared object groups, to
// set beside another tool's view of the same tables.

#include <cinttypes>
#include <cstdio>

#include "pdf/objects/hint_tables.h"
#include "pdf/objects/linearization_hints.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/try_frame.h"
#include "tools/document_opener.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

namespace {

void PrintTables(PdfDocument& document) {
  const HintTables& tables = *document.Hints().tables;
  const PdfObject& dictionary = document.LinearizationDictionary().Get();
  const int32_t first_page = dictionary.GetIntOr("P", 0);
  std::printf("pages: %d\n", tables.PageCount());
  std::printf("first page: %d\n", first_page);
  // The pages after the first follow each other from object 1's offset on.
  const XRefEntry object_one = document.FindXRefEntry(1);
  int64_t offset = static_cast<int64_t>(object_one.offset);
  int64_t reference = 0;
  for (int32_t i = 0; i < tables.PageCount(); ++i) {
    const size_t index = static_cast<size_t>(i);
    const int64_t length = tables.page_lengths[index];
    const int64_t page_offset = i == first_page ? tables.page_header.first_page_location : offset;
    std::printf("page %d: object %d offset %" PRId64 " length %" PRId64 " objects %d shared",
                i, LinearizedPageObjectNumber(document, i), page_offset, length,
                tables.objects_per_page[index]);
    for (int32_t k = 0; k < tables.shared_refs_per_page[index]; ++k) {
      std::printf(" %" PRIu32, tables.IdentifierAt(reference++));
    }
    std::printf("\n");
    if (i != first_page) offset += length;
  }
  const SharedObjectHeader& shared = tables.shared_header;
  std::printf("shared groups: %" PRIu32 " first page: %" PRIu32 " first object: %" PRIu32
              " offset %" PRId64 "\n",
              shared.total_entries, shared.first_page_entries, shared.first_object_number,
              shared.first_location);
  int64_t group_offset[2] = {tables.page_header.first_page_location, shared.first_location};
  for (uint32_t g = 0; g < shared.total_entries; ++g) {
    int64_t& at = group_offset[g < shared.first_page_entries ? 0 : 1];
    std::printf("group %" PRIu32 ": offset %" PRId64 " length %" PRId64 "\n", g, at,
                tables.group_lengths[g]);
    at += tables.group_lengths[g];
  }
  const GenericHintTable* generic[] = {&tables.outline, &tables.named_dests};
  const char* names[] = {"outlines", "named destinations"};
  for (int k = 0; k < 2; ++k) {
    if (!generic[k]->present) continue;
    std::printf("%s: object %" PRIu32 " offset %" PRId64 " objects %" PRIu32 " length %" PRIu32
                "%s\n",
                names[k], generic[k]->first_object_number, generic[k]->first_location,
                generic[k]->object_count, generic[k]->group_length,
                generic[k]->usable ? "" : " (beyond the file: not used)");
  }
}

}  // namespace

int RunHints(EngineContext& ctx, const Arguments& arguments) {
  const auto parsed = ParseDocumentArguments(arguments);
  if (!parsed) return 2;
  if (parsed->positional.size() != 1) return UsageError("hints FILE [--password P]");
  const std::string& path = parsed->positional[0];
  const char* step = "opening the file";
  DocumentOpener opener(path, parsed->password);
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    if (!document->IsLinearized()) {
      std::printf("linearized: no\n");
      return;
    }
    std::printf("linearized: yes\n");
    step = "reading the hint tables";
    if (!EnsureHintTables(*document)) {
      std::printf("hints: unavailable\n");
      return;
    }
    std::printf("hints: loaded\n");
    step = "listing the pages";
    PrintTables(*document);
  });
  if (error) return opener.Fail(*error, std::string(step) + " of " + path);
  return 0;
}

}  // namespace scryva::tool
