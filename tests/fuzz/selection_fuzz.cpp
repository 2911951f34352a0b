// Fuzzes range location and selection capture: the first 20 bytes hold two points (four
// signed 32-bit 16.16 values), two page bytes (signed) and a rotation byte and a spare byte;
// the rest is the content of both pages of a file whose font F0 is Helvetica with a ToUnicode
// map (a ligature among its values) and F1 an Identity-H Type 0 font. For every mode from -1 to
// 3 the range between the points is located; every range found is captured on every page
// around it, and each path's parts must follow each other. Errors are fine; crashes, hangs and
// sanitizer reports are not.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "document/selection/selection_capture.h"
#include "document/text/recorded_text_page_source.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/content_fuzz_page.h"
#include "tests/fuzz/fuzz_context.h"
#include "tests/fuzz/text_page_fuzz.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

using fuzz::StreamObject;

std::string AssembleFile(const std::string& content) {
  const std::string page =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Resources << "
      "/Font << /F0 6 0 R /F1 7 0 R >> >> >>";
  const std::string stream = fuzz::HexContentStream(content);
  const std::string cmap =
      StreamObject("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 "
                   "begincodespacerange <00> <FF> endcodespacerange 2 beginbfchar <61> <FB03> "
                   "<62> <006600660069> endbfchar 1 beginbfrange <63> <7A> <0041> endbfrange "
                   "endcmap end end");
  const char* const objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      page.c_str(),
      page.c_str(),
      stream.c_str(),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 8 0 R >>",
      "<< /Type /Font /Subtype /Type0 /BaseFont /Test /Encoding /Identity-H /ToUnicode 8 0 R "
      "/DescendantFonts [9 0 R] >>",
      cmap.c_str(),
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Test /CIDSystemInfo << /Registry "
      "(Adobe) /Ordering (Identity) /Supplement 0 >> /DW 500 >>",
  };
  return fuzz::AssemblePdfFile(objects);
}

int32_t Word(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

// The parts begin at the start and follow each other up to the end of the points.
void CheckParts(const SelectionPath& path) {
  Check(path.start_end == path.quads_begin || path.start_begin == path.start_end);
  Check(path.quads_end == path.end_begin);
  Check(path.end_end == path.points.end());
  size_t counted = 0;
  for (auto it = path.points.begin(); it != path.points.end(); ++it) ++counted;
  Check(counted == path.points.Count());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 20) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  const std::string file =
      AssembleFile(std::string(reinterpret_cast<const char*>(data + 20), size - 20));
  SelectionEnd a;
  a.page = static_cast<int8_t>(data[16]);
  a.point = {Word(data), Word(data + 4)};
  a.rotation = data[18] % 4 * 90;
  a.page_box = {0, 0, 200 << 16, 200 << 16};
  SelectionEnd b = a;
  b.page = static_cast<int8_t>(data[17]);
  b.point = {Word(data + 8), Word(data + 12)};
  fuzz::RunOnTextPages(ctx, file, [&](TextPageContext& page, RecordedTextPageSource&) {
    const SelectionRequest request = RequestBetweenPoints(a, b);
    for (int32_t mode = -1; mode <= 3; ++mode) {
      std::optional<TextRange> range;
      // Page errors (malformed operands, a missing font) are records, thrown and caught.
      static_cast<void>(TryRun(ctx, [&] { range = LocateSelectionRange(page, 2, request, mode); }));
      if (!range) continue;
      Check(mode >= 0 && mode <= 2);
      Check(!SixPartKeyGreater(range->start, range->end));
      for (int32_t i = -1; i <= 2; ++i) {
        AccountedPtr<SelectionPath> path;
        static_cast<void>(
            TryRun(ctx, [&] { CaptureSelectionOnPage(page, 2, path, i, *range, nullptr); }));
        if (path) CheckParts(*path);
      }
    }
  });
  return 0;
}
