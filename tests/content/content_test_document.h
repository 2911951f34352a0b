#pragma once
// A one-page document written in memory for content tests, and the recorded text of its
// page's content.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/display_list/display_list.h"
#include "content/display_list/display_list_text.h"
#include "pdf/io/block_provider.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/accounted_memory.h"
#include "runtime/try_frame.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva::testing {

// The page is object 3; its content stream object 4; `objects` start at 5.
struct PageSpec {
  std::string content;
  std::string resources = "<< >>";
  std::string page_entries;  // more entries of the page dictionary
  std::string catalog_entries;  // more entries of the catalog
  std::map<int, std::string> objects;
  std::map<int, std::pair<std::string, std::string>> streams;  // dictionary, data
};

// The file of the page, as written.
inline std::string WritePageSpec(const PageSpec& spec) {
  TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R " + spec.catalog_entries + " >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                      "/Resources " + spec.resources + " " + spec.page_entries + " >>");
  writer.AddStream(4, "<< >>", spec.content);
  for (const auto& [number, body] : spec.objects) writer.AddObject(number, body);
  for (const auto& [number, stream] : spec.streams) {
    writer.AddStream(number, stream.first, stream.second);
  }
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

class ContentTestDocument {
 public:
  ContentTestDocument(EngineContext& ctx, const PageSpec& spec) : ctx_(ctx) {
    bytes_ = WritePageSpec(spec);
    document_ = MakeAccounted<PdfDocument>(
        ctx, ctx,
        MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(bytes_.data()),
                                      bytes_.size()));
  }

  PdfDocument& Document() { return *document_; }
  // The file as written, for tools that read it from disk.
  const std::string& Bytes() const { return bytes_; }
  PdfObject Page() { return document_->GetObject(PdfReference{3, 0}); }
  ContentScopeHandle Scope() { return MakeCounted<PageContentScope>(ctx_, Page()); }

 private:
  EngineContext& ctx_;
  std::string bytes_;
  AccountedPtr<PdfDocument> document_;
};

// Every record of a complete list, one per line, and "error D C" for a stored error.
inline std::string ListText(DisplayList& list) {
  std::string text;
  std::string line;
  DisplayListText walker(list);
  while (walker.Next(line)) text += line + "\n";
  if (list.StoredError()) text += "error " + std::to_string(list.StoredError()->code) + "\n";
  return text;
}

}  // namespace scryva::testing
