// Fuzzes content recording: the input (after its first byte, which chooses the block size
// the content is read in) is the content of a page whose resources hold an ExtGState, a
// form, an image and marked-content properties. The page is recorded to its end: every
// input must end complete or with a stored error, never with a crash, a hang or a leak. The
// list is then read back record by record, as a replay reads it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "content/display_list/display_list.h"
#include "content/display_list/display_list_text.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/io/view_provider.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/content_fuzz_page.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A one-page file whose page names the resources that content may use.
std::string ResourceFile() {
  const char* const kObjects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /StructParents 0 /Resources << "
       "/ExtGState << /G0 << /LW 2 /LC 1 /D [[3 1] 0] /BM [/Foo /Multiply] /ca 0.5 /SMask /None "
       ">> /G1 << /LJ 5 >> >> /XObject << /Fm0 4 0 R /Im0 5 0 R >> /Properties << /MC0 << "
       "/MCID 1 >> >> >> >>"),
      "<< /Subtype /Form /BBox [0 0 10 10] /Matrix [1 0 0 1 2 2] /Length 3 >>\nstream\n0 g\nendstream",
      ("<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
       "/Length 1 >>\nstream\nx\nendstream"),
  };
  return fuzz::AssemblePdfFile(kObjects);
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  static const std::string file = ResourceFile();
  const size_t block = 1 + data[0] * 16;
  const auto error = TryRun(ctx, [&] {
    PdfDocument document(ctx, MakeCounted<MemoryDataSource>(
                                  ctx, ctx, reinterpret_cast<const uint8_t*>(file.data()),
                                  file.size()));
    const ContentScopeHandle page =
        MakeCounted<PageContentScope>(ctx, document.GetObject(PdfReference{3, 0}));
    DisplayList list(ctx,
                     MakeCounted<fuzz::FuzzContentScope>(ctx, page, data + 1, size - 1, block));
    list.RecordAll();
    Check(list.IsComplete());
    DisplayListText text(list);
    std::string line;
    size_t lines = 0;
    while (text.Next(line)) ++lines;
    Check(lines == list.Opcodes().Count());
  });
  // Only memory limits may stop a recording from outside: everything else is stored.
  Check(!error || error->IsRuntime(kOutOfMemory));
  return 0;
}
