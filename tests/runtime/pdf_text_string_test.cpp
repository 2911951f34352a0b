#include "runtime/pdf_text_string.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/pdf_doc_encoding.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

std::u16string Decode(EngineContext& ctx, const std::vector<uint8_t>& bytes) {
  std::u16string text;
  EXPECT_NO_ENGINE_ERROR(ctx, {
    Utf16Buffer buffer = TextStringToUtf16(ctx, bytes);
    text.assign(buffer.begin(), buffer.end());
  });
  return text;
}

TEST(PdfTextStringTest, DecodesUtf16AndPdfDocEncoding) {
  testing::TestEngine engine;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::u16string expected;
  };
  const Case cases[] = {
      {"empty", {}, u""},
      {"UTF-16 with BOM", {0xFE, 0xFF, 0x00, 0x48, 0x00, 0x69}, u"Hi"},
      {"odd trailing byte", {0xFE, 0xFF, 0x00, 0x41, 0x00}, u"A?"},
      {"BOM only", {0xFE, 0xFF}, u""},
      {"BOM and one byte", {0xFE, 0xFF, 0x30}, u"?"},
      {"surrogate pair kept", {0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}, u"\U0001F600"},
      {"CJK", {0xFE, 0xFF, 0x65, 0xE5, 0x67, 0x2C}, u"\u65E5\u672C"},
      {"one byte 0xFE is PDFDocEncoding", {0xFE}, u"\u00FE"},
      {"little-endian BOM is not a BOM", {0xFF, 0xFE, 0x41}, u"\u00FF\u00FEA"},
      {"ASCII", {'T', 'i', 't', 'l', 'e'}, u"Title"},
      {"upper half", {0x80, 0x8D, 0x8E, 0x92, 0x93, 0xA0, 0xE9},
       u"\u2022\u201C\u201D\u2122\uFB01\u20AC\u00E9"},
      {"accents", {0x18, 0x1F}, u"\u02D8\u02DC"},
      {"line breaks and tabs", {'a', 0x09, 'b', 0x0A, 'c', 0x0D}, u"a\tb\nc\r"},
      {"undefined codes", {0x00, 0x01, 0x0C, 0x17, 0x7F, 0x9F, 0xAD},
       u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(engine.Context(), c.bytes), c.expected) << c.what;
  }
}

TEST(PdfTextStringTest, LanguageMarksAreSkipped) {
  testing::TestEngine engine;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::u16string expected;
  };
  const Case cases[] = {
      {"language", {0xFE, 0xFF, 0x00, 0x1B, 'e', 'n', 0x00, 0x1B, 0x00, 'A'}, u"A"},
      {"language and country",
       {0xFE, 0xFF, 0x00, 'x', 0x00, 0x1B, 'e', 'n', 'U', 'S', 0x00, 0x1B, 0x00, 'A', 0x00, 'B'},
       u"xAB"},
      {"two marks in a row",
       {0xFE, 0xFF, 0x00, 0x1B, 'e', 'n', 0x00, 0x1B, 0x00, 0x1B, 'j', 'a', 0x00, 0x1B, 0x00, 'C'},
       u"C"},
      // No closing ESC within five codes: the fifth is the character.
      {"unclosed",
       {0xFE, 0xFF, 0x00, 0x1B, 0x00, '1', 0x00, '2', 0x00, '3', 0x00, '4', 0x00, '5', 0x00, '6'},
       u"56"},
      {"ends inside a mark", {0xFE, 0xFF, 0x00, 'A', 0x00, 0x1B, 'e', 'n'}, u"A"},
      {"ends after the closing ESC", {0xFE, 0xFF, 0x00, 0x1B, 'e', 'n', 0x00, 0x1B}, u""},
      // In PDFDocEncoding the byte 27 is an accent, not an escape.
      {"byte 27 in PDFDocEncoding", {0x1B, 'e', 'n', 0x1B, 'A'}, u"\u02D9en\u02D9A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(engine.Context(), c.bytes), c.expected) << c.what;
  }
}

TEST(PdfTextStringTest, BufferHasExactlyTheTextsLength) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<uint8_t> bytes = {0xFE, 0xFF, 0x00, 0x1B, 'd', 'e', 0x00, 0x1B, 0x00, 'x'};
  EXPECT_NO_ENGINE_ERROR(ctx, {
    Utf16Buffer text = TextStringToUtf16(ctx, bytes);
    EXPECT_EQ(text.Size(), 1u);
    EXPECT_EQ(text.CapacityBytes(), 2u);
  });
  engine.heap.FailAlways(true);
  EXPECT_RUNTIME_ERROR(ctx, TextStringToUtf16(ctx, bytes), kOutOfMemory);
}

// The display form in a buffer of `size` units; "size N" and the text written.
std::u16string Display(const std::vector<uint8_t>& bytes, size_t size) {
  std::u16string buffer(size, u'#');
  const size_t written = TextStringToDisplayUtf16(bytes, buffer);
  EXPECT_EQ(buffer.find(u'\0'), size == 0 ? std::u16string::npos : written);
  return buffer.substr(0, written);
}

std::vector<uint8_t> Utf16Bytes(const std::u16string& text) {
  std::vector<uint8_t> bytes = {0xFE, 0xFF};
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
  }
  return bytes;
}

TEST(PdfTextStringTest, DisplayFormShowsControlCodesAndUnknownBytesAsSpaces) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::u16string shown;
  };
  const Case cases[] = {
      {"tab, line feed, carriage return", {'a', 0x09, 'b', 0x0A, 'c', 0x0D, 'd'}, u"a b c d"},
      {"undefined PDFDocEncoding bytes", {'x', 0x01, 0x7F, 'y'}, u"x  y"},
      {"PDFDocEncoding above 0x17 is kept", {0x18, 0x80, 0xE9}, u"\u02D8\u2022\u00E9"},
      {"UTF-16 controls and U+FFFD", Utf16Bytes(u"\x0001\x0017\x0018\xFFFD!"), u"  \x0018 !"},
      {"language mark skipped", Utf16Bytes(u"\x1B" u"en\x1B" u"Hi"), u"Hi"},
      {"surrogate pair kept", Utf16Bytes(u"\U0001F600"), u"\U0001F600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Display(c.bytes, 64), c.shown) << c.what;
    EXPECT_EQ(TextStringDisplaySize(c.bytes), c.shown.size() + 1) << c.what;
  }
}

TEST(PdfTextStringTest, DisplayFormIsCutWithoutSplittingAPair) {
  const std::vector<uint8_t> long_title(300, 'x');
  EXPECT_EQ(TextStringDisplaySize(long_title), 301u);
  EXPECT_EQ(Display(long_title, 256), std::u16string(255, u'x'));
  // A pair at units 255 and 256: the text stops before it.
  const std::u16string pair_at_end = std::u16string(254, u'p') + u"\U0001F600" + u"zz";
  EXPECT_EQ(Display(Utf16Bytes(pair_at_end), 256), std::u16string(254, u'p'));
  EXPECT_EQ(Display(Utf16Bytes(pair_at_end), 257), pair_at_end.substr(0, 256));
  // A lone low surrogate at the cut takes nothing back with it.
  const std::u16string lone_low = std::u16string(255, u'q') + u"\xDC00";
  EXPECT_EQ(Display(Utf16Bytes(lone_low), 256), std::u16string(255, u'q'));
  // Room for the NUL only, and no room at all.
  EXPECT_EQ(Display(long_title, 1), u"");
  EXPECT_EQ(Display(long_title, 0), u"");
}

// The table against a black-box reader: a document title holding every defined byte, as
// pdfinfo prints it in UTF-8.
std::u16string Utf8ToUtf16(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += 1 + extra;
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

std::string MinimalPdfWithTitle(const std::vector<uint8_t>& title) {
  std::string escaped;
  for (uint8_t byte : title) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", byte);
    escaped += octal;
  }
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
      "<< /Title (" + escaped + ") >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < std::size(objects); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size 5 /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
  return pdf;
}

TEST(PdfTextStringTest, PdfDocEncodingAgreesWithAReferenceReader) {
  if (std::system("pdfinfo -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdfinfo is not installed";
  std::vector<uint8_t> title;
  for (int code = 0x18; code <= 0xFF; ++code) {
    if (PdfDocEncodingToUnicode(static_cast<uint8_t>(code)) != kReplacementCharacter) {
      title.push_back(static_cast<uint8_t>(code));
    }
  }
  const std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / "pdf_doc_encoding_title.pdf";
  std::ofstream(path, std::ios::binary) << MinimalPdfWithTitle(title);
  const std::string command = "pdfinfo -enc UTF-8 '" + path.string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
  pclose(pipe);
  std::filesystem::remove(path);

  const std::string label = "Title:";
  const size_t start = output.find(label);
  ASSERT_NE(start, std::string::npos) << output;
  size_t begin = output.find_first_not_of(' ', start + label.size());
  const size_t end = output.find('\n', begin);
  const std::u16string reference = Utf8ToUtf16(output.substr(begin, end - begin));

  testing::TestEngine engine;
  const std::u16string ours = Decode(engine.Context(), title);
  ASSERT_EQ(ours.size(), reference.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(static_cast<int>(ours[i]), static_cast<int>(reference[i]))
        << "byte 0x" << std::hex << static_cast<int>(title[i]);
  }
}

}  // namespace
}  // namespace scryva
