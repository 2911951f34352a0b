// Recording content into display lists, beside only decoding the same content.
//
// For the first page of every corpus file that opens (read into memory first), and for a
// generated page of 100,000 operators, the content is (a) decoded: the page's Contents read
// to its end through OpenPageContents, and (b) recorded: a DisplayList made and recorded to
// its end. The figures are MB/s of decoded content and operators per second; the ratio says
// what recording costs on top of decoding. Best of several runs each.
//
// Usage: content_record_bench [CORPUS_DIR]

#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_pdf_file.h"
#include "bench/bench_timer.h"
#include "content/display_list/display_list.h"
#include "document/page_tree.h"
#include "pdf/io/block_provider.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/security/authenticate_document.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"
#include "scryva_build_paths.h"

namespace {

using namespace scryva;

constexpr int kRepeats = 5;

struct Page {
  std::string name;
  std::string bytes;
  AccountedPtr<PdfDocument> document;
  ContentScopeHandle scope;
  size_t decoded = 0;
  size_t operators = 0;
};

constexpr int kGeneratedOperators = 100000;

// 100,000 operators as a text-heavy page mixes them: state, paths, text.
std::string GeneratedContent() {
  std::string content;
  int operators = 0;
  for (int i = 0; operators < kGeneratedOperators; ++i) {
    const std::string n = std::to_string(i % 97);
    content += "q 1 0 0 1 " + n + " " + std::to_string(i % 500) + " cm 0." + std::to_string(i % 9) +
               " g 0 0 m 10 " + n + " l 20 5 30 " + n + " 40 0 c h S Q\n";
    content += "BT /F1 9 Tf 1 0 0 1 72 " + std::to_string(700 - i % 600) +
               " Tm [(Line )-250(number )" + n + "] TJ (more text) Tj ET\n";
    operators += 9 + 6;
  }
  return content;
}

size_t DecodeAll(const ContentScope& scope) {
  ProviderHandle provider = scope.OpenContents();
  size_t total = 0;
  for (;;) {
    BlockHandle block = provider->NextBlock();
    if (block->IsEmpty()) break;
    total += block->Length();
  }
  return total;
}

size_t RecordAll(EngineContext& ctx, const ContentScopeHandle& scope) {
  size_t operators = 0;
  TryRun(ctx, [&] {
    DisplayList list(ctx, scope);
    list.RecordAll();
    operators = list.Opcodes().Count();
  });
  return operators;
}

std::vector<std::string> CorpusFiles(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".pdf") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

// `records`: opcodes in the lists (path construction and clipping operators add points, not
// records); `operators`: the content's operators, when known.
void Report(const char* what, size_t bytes, size_t records, size_t operators,
            double decode_seconds, double record_seconds) {
  std::printf("%s: %zu bytes of decoded content, %zu records\n", what, bytes, records);
  std::printf("  %-40s %10.1f MB/s\n", "decoded only", bytes / decode_seconds / 1e6);
  std::printf("  %-40s %10.1f MB/s %12.0f records/s\n", "recorded", bytes / record_seconds / 1e6,
              records / record_seconds);
  if (operators != 0) {
    std::printf("  %-40s %10.0f operators/s\n", "", operators / record_seconds);
  }
  std::printf("  %-40s %10.2f\n", "recording time / decoding time", record_seconds / decode_seconds);
}

}  // namespace

int main(int argc, char** argv) {
  platform::SystemServices services;
  auto ctx_holder = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_holder;
  const std::string corpus = argc > 1 ? argv[1] : SCRYVA_SOURCE_DIR "/../shared/corpus/pdfjs";

  // The generated page.
  const std::string generated = GeneratedContent();
  const std::string generated_file = bench::FlatePageFile(generated);
  PdfDocument generated_document(
      ctx, MakeCounted<MemoryDataSource>(ctx, ctx,
                                         reinterpret_cast<const uint8_t*>(generated_file.data()),
                                         generated_file.size()));
  ContentScopeHandle generated_scope;
  TryRun(ctx, [&] {
    generated_scope = MakeCounted<PageContentScope>(ctx, GetPageByIndex(generated_document, 0));
  });
  size_t generated_operators = 0;
  const double generated_decode =
      bench::BestSeconds(kRepeats, [&] { bench::KeepAlive(DecodeAll(*generated_scope)); });
  const double generated_record = bench::BestSeconds(
      kRepeats, [&] { generated_operators = RecordAll(ctx, generated_scope); });
  Report("generated page", generated.size(), generated_operators, kGeneratedOperators,
         generated_decode, generated_record);

  // The corpus's first pages.
  std::vector<Page> pages;
  for (const std::string& name : CorpusFiles(corpus)) {
    Page page;
    page.name = name;
    std::ifstream file(corpus + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    page.bytes = bytes.str();
    const auto error = TryRun(ctx, [&] {
      page.document = MakeAccounted<PdfDocument>(
          ctx, ctx,
          MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(page.bytes.data()),
                                        page.bytes.size()));
      if (!AuthenticateDocument(*page.document, kStandardHandlerName, {})) {
        ThrowRuntimeError(ctx, kUnsupported);
      }
      page.scope = MakeCounted<PageContentScope>(ctx, GetPageByIndex(*page.document, 0));
      page.decoded = DecodeAll(*page.scope);
    });
    if (!error) pages.push_back(std::move(page));
  }
  size_t bytes = 0;
  for (const Page& page : pages) bytes += page.decoded;
  size_t operators = 0;
  const double decode = bench::BestSeconds(kRepeats, [&] {
    for (const Page& page : pages) {
      TryRun(ctx, [&] { bench::KeepAlive(DecodeAll(*page.scope)); });
    }
  });
  const double record = bench::BestSeconds(kRepeats, [&] {
    operators = 0;
    for (const Page& page : pages) operators += RecordAll(ctx, page.scope);
  });
  const std::string what = "corpus first pages (" + std::to_string(pages.size()) + " files)";
  Report(what.c_str(), bytes, operators, 0, decode, record);
  return 0;
}
