#pragma once
// Documents of several pages for selection tests, in standard-14 fonts: F1 is Helvetica
// (WinAnsi), F2 Helvetica whose ToUnicode map makes "a" the ligature "ffi", F3 a two-byte font
// of a private collection, whose codes have no Unicode values. Each test runs inside the
// engine (RunInEngine).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/display_list/display_list.h"
#include "document/selection/selection_capture.h"
#include "document/text/recorded_text_page_source.h"
#include "document/selection/geometry_consumer.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva::testing {

struct FixturePage {
  std::string content;
  int rotate = 0;
};

inline std::string SelectionFixtureBytes(const std::vector<FixturePage>& pages) {
  TestPdfWriter writer;
  const int first_page = 10;
  std::string kids;
  for (size_t i = 0; i < pages.size(); ++i) {
    const int page = first_page + static_cast<int>(i) * 2;
    kids += std::to_string(page) + " 0 R ";
    writer.AddObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " +
                               std::to_string(pages[i].rotate) + " /Contents " +
                               std::to_string(page + 1) + " 0 R /Resources 3 0 R >>");
    writer.AddStream(page + 1, "<< >>", pages[i].content);
  }
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                          std::to_string(pages.size()) + " >>");
  writer.AddObject(3, "<< /Font << /F1 4 0 R /F2 5 0 R /F3 7 0 R >> >>");
  writer.AddObject(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                      "/Encoding /WinAnsiEncoding >>");
  writer.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>");
  const auto cmap = [](const std::string& lines, int count) {
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Test-UCS def /CMapType 2 def\n"
           "1 begincodespacerange <00> <FF> endcodespacerange\n" +
           std::to_string(count) + " beginbfchar\n" + lines +
           "endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
  };
  writer.AddStream(6, "<< >>",
                   cmap("<61> <006600660069>\n<62> <0062>\n<63> <0063>\n<20> <0020>\n", 4));
  writer.AddObject(7, "<< /Type /Font /Subtype /Type0 /BaseFont /Foo /Encoding /Identity-H "
                      "/DescendantFonts [8 0 R] >>");
  writer.AddObject(8, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Foo /DW 500 "
                      "/CIDSystemInfo << /Registry (Foo) /Ordering (Bar) /Supplement 0 >> >>");
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

// A character the capture reports, with its position.
struct CapturedChar {
  uint32_t c;
  TextPosition at;
};

// Records every character of a page that a search would see.
class CharCollector final : public TextGeometryConsumer {
 public:
  CharCollector(TextPageContext& page, const ContentScope* resources, int32_t index,
                std::vector<CapturedChar>& out)
      : TextGeometryConsumer(page, resources, index, nullptr), out_(out) {}
  bool BeginShow(bool duplicate, bool has_unicode, bool on_page) override {
    return !duplicate && has_unicode && on_page;
  }
  void EndShow() override {}
  bool BeginGlyph(bool, bool) override { return true; }
  void AddCharacter(uint32_t c, bool, bool) override { out_.push_back({c, CurrentPosition()}); }

 private:
  std::vector<CapturedChar>& out_;
};

// Everything a selection needs over a fixture document. Build it inside the engine.
class SelectionDocument {
 public:
  SelectionDocument(EngineContext& ctx, const std::vector<FixturePage>& pages)
      : bytes_(SelectionFixtureBytes(pages)),
        document_(MakeAccounted<PdfDocument>(
            ctx, ctx,
            MakeCounted<MemoryDataSource>(ctx, ctx,
                                          reinterpret_cast<const uint8_t*>(bytes_.data()),
                                          bytes_.size()))),
        source_(ctx, *document_, FontResources{}),
        page_(ctx, *document_, ctx.CurrentTask().TransientArena(), source_),
        count_(static_cast<int32_t>(pages.size())) {}

  TextPageContext& Page() { return page_; }
  TextPageSource& Source() { return source_; }
  int32_t PageCount() const { return count_; }

  std::optional<TextRange> Locate(const SelectionRequest& request, int32_t mode) {
    return LocateSelectionRange(page_, count_, request, mode);
  }
  // A one-page request: a rectangle in points and the two points at its corners.
  std::optional<TextRange> LocateOnPage(int32_t page, double x0, double y0, double x1, double y1,
                                        int32_t mode) {
    SelectionEnd a;
    a.page = page;
    a.point = {Fix(x0), Fix(y0)};
    SelectionEnd b = a;
    b.point = {Fix(x1), Fix(y1)};
    return Locate(RequestBetweenPoints(a, b), mode);
  }
  AccountedPtr<SelectionPath> Capture(int32_t page, const TextRange& range,
                                      const ChunkedSequence<ContentRange>* positions = nullptr) {
    AccountedPtr<SelectionPath> path;
    CaptureSelectionOnPage(page_, count_, path, page, range, positions);
    return path;
  }
  std::vector<CapturedChar> Chars(int32_t page) {
    std::vector<CapturedChar> chars;
    ArenaCheckpoint checkpoint(page_.CaptureArena());
    DisplayList& content = source_.LookupPageCache(page);
    CharCollector collector(page_, &content.Scope(), page, chars);
    RunContentForTextExtract(collector, content);
    return chars;
  }
  // The characters of the range (a caret holds none), pages joined by "|".
  std::string Text(const TextRange& range) {
    std::string text;
    for (int32_t page = range.start.PageIndex(); page <= range.end.PageIndex(); ++page) {
      if (page > range.start.PageIndex()) text += '|';
      for (const CapturedChar& c : Chars(page)) {
        if (!SixPartKeyLess(c.at, range.start) && SixPartKeyLess(c.at, range.end)) {
          text += c.c < 0x80 ? static_cast<char>(c.c) : '?';
        }
      }
    }
    return text;
  }

  static Fixed Fix(double v) { return static_cast<Fixed>(v * 65536.0); }

 private:
  std::string bytes_;
  AccountedPtr<PdfDocument> document_;
  RecordedTextPageSource source_;
  TextPageContext page_;
  int32_t count_;
};

// The box of every quad of the path's quad part, in points.
struct QuadBox {
  double x0, y0, x1, y1;
};

inline std::vector<QuadBox> QuadBoxes(const SelectionPath& path) {
  std::vector<QuadBox> boxes;
  for (auto it = path.quads_begin; it != path.quads_end; ++it) {
    const PathPointKind kind = PackedPointKind(*it);
    if (kind == kPointClose) continue;
    const double x = PackedPointX(*it) / 65536.0;
    const double y = PackedPointY(*it) / 65536.0;
    if (kind == kPointMove) {
      boxes.push_back({x, y, x, y});
      continue;
    }
    QuadBox& b = boxes.back();
    b.x0 = std::min(b.x0, x);
    b.y0 = std::min(b.y0, y);
    b.x1 = std::max(b.x1, x);
    b.y1 = std::max(b.y1, y);
  }
  return boxes;
}

inline size_t PartPoints(PackedPath::Iterator begin, PackedPath::Iterator end) {
  size_t n = 0;
  for (auto it = begin; it != end; ++it) ++n;
  return n;
}

}  // namespace scryva::testing
