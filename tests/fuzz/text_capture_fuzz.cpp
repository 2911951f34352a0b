// Fuzzes text capture: the input holds a ToUnicode CMap, the content of a form and the content
// of a page (the first two bytes give the CMap's length, the next two the form's), assembled
// into a file whose fonts (Helvetica and an Identity-H Type 0 font) take that CMap and whose
// form draws the fuzzed form content. The page is captured through a consumer that checks what
// it receives: character positions only increase (but for the glyphs and strings of an operator
// read right to left, and the operators of a held right-to-left line, which come in reading
// order; after such a line the next one lies past all of its positions), a glyph has fewer
// than 256 characters and every relation is one of the seven. Errors are fine; crashes, hangs and sanitizer reports are
// not.

#include <cstddef>
#include <cstdint>
#include <string>

#include "document/text/recorded_text_page_source.h"
#include "document/text/text_capture_consumer.h"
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

std::string AssembleFile(const std::string& cmap, const std::string& form,
                         const std::string& content) {
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 7 0 R /Resources << "
      "/Font << /F0 4 0 R /F1 5 0 R >> /XObject << /Fm0 6 0 R >> >> >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 8 0 R >>",
      "<< /Type /Font /Subtype /Type0 /BaseFont /Test /Encoding /Identity-H /ToUnicode 8 0 R "
      "/DescendantFonts [9 0 R] >>",
      StreamObject("/Subtype /Form /BBox [0 0 50 50] /Matrix [1 0 0 1 10 10] /Resources << "
                   "/Font << /F0 4 0 R /F1 5 0 R >> /XObject << /Fm0 6 0 R >> >>",
                   form),
      StreamObject("", content),
      StreamObject("", cmap),
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Test /CIDSystemInfo << /Registry "
      "(Adobe) /Ordering (Identity) /Supplement 0 >> /DW 500 >>",
  };
  std::string file = "%PDF-1.7\n";
  std::string xref = "xref\n0 10\n0000000000 65535 f \n";
  int number = 1;
  for (const std::string& object : objects) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", file.size());
    xref += entry;
    file += std::to_string(number++) + " 0 obj\n" + object + "\nendobj\n";
  }
  const size_t xref_offset = file.size();
  return file + xref + "trailer\n<< /Size 10 /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref_offset) + "\n%%EOF\n";
}

class CheckingConsumer final : public TextCaptureConsumer {
 public:
  CheckingConsumer(TextPageContext& page, const ContentScope* resources)
      : TextCaptureConsumer(page, resources, 0, true, true) {}

  bool BeginShow(bool, bool, bool) override { return true; }
  void EndShow() override {}
  bool BeginRun(const uint8_t* begin, const uint8_t* end, const CodeMapping&, bool, bool,
                RunRelation relation) override {
    Check(begin <= end);
    Check(relation >= kRelationLineStart && relation <= kRelationRuby);
    return true;
  }
  void EndRun(bool) override {}
  bool BeginGlyph(bool, bool) override {
    glyph_chars_ = 0;
    return true;
  }
  void EndGlyph() override {}
  void AddCharacter(uint32_t, bool, bool) override {
    const TextPosition at = CurrentPosition();
    Check(++glyph_chars_ < 256);
    Check(at.char_count == 0 || at.CharIndex() < at.char_count);
    // Inside a run read right to left the glyphs come back to front, and so do the strings of
    // a TJ array read right to left; operators still follow.
    const bool other_glyph_of_operator =
        seen_ && at.OperatorIndex() == last_.OperatorIndex() &&
        (at.RunIndex() != last_.RunIndex() || at.GlyphIndex() != last_.GlyphIndex());
    if (seen_ && !other_glyph_of_operator && !PassingHeldLine()) {
      Check(SixPartKeyLess(highest_, at));
    }
    if (!seen_ || SixPartKeyLess(highest_, at)) highest_ = at;
    last_ = at;
    seen_ = true;
  }
  RunRelation ResolveAmbiguousRelation() override { return kRelationWordBreak; }
  bool GetRelationParameter() override { return true; }

 private:
  TextPosition last_;
  TextPosition highest_;
  bool seen_ = false;
  int glyph_chars_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  const size_t rest = size - 4;
  const size_t cmap_size = std::min<size_t>(rest, (data[0] << 8) | data[1]);
  const size_t form_size = std::min<size_t>(rest - cmap_size, (data[2] << 8) | data[3]);
  const char* bytes = reinterpret_cast<const char*>(data + 4);
  const std::string file =
      AssembleFile(std::string(bytes, cmap_size), std::string(bytes + cmap_size, form_size),
                   std::string(bytes + cmap_size + form_size, rest - cmap_size - form_size));
  fuzz::RunOnTextPages(ctx, file, [&](TextPageContext& page, RecordedTextPageSource& source) {
    DisplayList& content = source.LookupPageCache(0);
    CheckingConsumer consumer(page, &content.Scope());
    // Capture errors (malformed operands, a missing font) are records, thrown and caught.
    static_cast<void>(TryRun(ctx, [&] { RunContentForTextExtract(consumer, content); }));
  });
  return 0;
}
