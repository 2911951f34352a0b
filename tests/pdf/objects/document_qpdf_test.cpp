// Documents that qpdf wrote (a black-box reference): cross-reference streams with object
// streams, linearized files, and junk before their headers; and near-valid forms that
// writers leave (table lines of other lengths, a lone filter's parameters in a list, a
// container left open at endobj or stream), each read by one narrow rule. Every object
// qpdf lists must load here with the value qpdf shows for it, and the page counts must
// agree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/io/file_data_source.h"
#include "pdf/objects/object_parser.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/stream_data.h"
#include "tests/pdf/objects/document_test_support.h"
#include "tests/pdf/objects/stream_encoders.h"
#include "tests/support/external_tools.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva {
namespace {

using testing::RunCommand;
using testing::ShellQuote;

// The value described exactly, but with dictionary entries in key order (qpdf sorts them)
// and without the data position of a stream.
std::string Canonical(const PdfValue& value) {
  if (value.type == kValueArray) {
    std::string text = "[";
    for (const PdfValue& element : value.payload.container->values) {
      if (text.size() > 1) text += " ";
      text += Canonical(element);
    }
    return text + "]";
  }
  if (value.type != kValueDictionary) return testing::DescribeValue(value);
  std::vector<std::string> entries;
  const auto& values = value.payload.container->values;
  for (auto it = values.begin(); it != values.end(); ++it) {
    std::string entry = testing::DescribeValue(*it);
    if (++it == values.end()) break;
    entries.push_back(entry + " " + Canonical(*it));
  }
  std::sort(entries.begin(), entries.end());
  std::string text = "<<";
  for (const std::string& entry : entries) text += (text.size() > 2 ? " " : "") + entry;
  return text + ">>";
}

struct ListedObject {
  int number;
  int generation;
  bool compressed;
};

// The objects of `qpdf --show-xref`, free entries left out.
std::vector<ListedObject> ListObjects(const std::string& path) {
  std::vector<ListedObject> objects;
  std::istringstream lines(RunCommand("qpdf --show-xref " + ShellQuote(path)).output);
  std::string line;
  while (std::getline(lines, line)) {
    ListedObject object{};
    char kind[16] = {};
    if (std::sscanf(line.c_str(), "%d/%d: %15[a-z]", &object.number, &object.generation, kind) == 3 &&
        std::string(kind) != "free") {
      object.compressed = std::string(kind) == "compressed";
      objects.push_back(object);
    }
  }
  return objects;
}

// What qpdf shows for an object, parsed by the engine's own parser and described exactly,
// so that the two sides compare values, not formatting.
std::string QpdfValue(EngineContext& ctx, const std::string& path, const ListedObject& object) {
  std::string text = RunCommand("qpdf --show-object=" + std::to_string(object.number) + "," +
                                std::to_string(object.generation) + " " + ShellQuote(path))
                         .output;
  const std::string stream_prefix = "Object is stream.  Dictionary:\n";
  if (text.rfind(stream_prefix, 0) == 0) text = text.substr(stream_prefix.size());
  return testing::Outcome(ctx, [&] {
    const CountedHandle<LoadedObject> parsed = ParseObjectFromBytes(
        ctx, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return Canonical(parsed->Value());
  });
}

// The same from the document.
std::string OurValue(PdfDocument& document, const ListedObject& object) {
  return testing::Outcome(document.Context(), [&] {
    return Canonical(document.GetObject(PdfReference{object.number, object.generation}).Value());
  });
}

// A document with values of every kind, streams plain and compressed, an incremental
// update that replaces one object and frees another.
void AddSampleDocument(testing::TestPdfWriter& writer) {
  writer.AddSimpleDocument(5);
  writer.AddObject(30, "<< /Str (a \\(b\\) \\\\ c\\n) /Hex <00ff10> /Name /A#20B#2F /Real -12.375 "
                       "/Int -2147483648 /Arr [true false null [1 [2]] << /K /V >>] "
                       "/Ref 31 0 R >>");
  writer.AddObject(31, "[0.5 1 (x) /N]");
  writer.AddObject(32, "(to be replaced)");
  writer.AddObject(33, "(to be freed)");
  writer.AddStream(34, "<< /Type /XObject >>", std::string(3000, 'z'), /*flate=*/true);
  writer.AddStream(35, "<< /K 1 >>", "plain data");
  writer.EndSection();
  writer.AddObject(32, "(replaced)");
  writer.FreeObject(33);
}

// `bytes` with every `from` replaced by `to`.
std::string ReplaceAll(std::string bytes, const std::string& from, const std::string& to) {
  for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
    bytes.replace(at, from.size(), to);
  }
  return bytes;
}

class DocumentQpdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ToolAvailable("qpdf")) GTEST_SKIP() << "qpdf is not installed";
    testing::TestPdfWriter writer;
    AddSampleDocument(writer);
    original_ = scratch_.File("original.pdf");
    writer.WriteTo(original_);
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = scratch_.File(name);
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
  }

  // qpdf's verdict on a file: 0 when it finds nothing to warn about.
  static int QpdfCheck(const std::string& path) {
    return RunCommand("qpdf --check " + ShellQuote(path) + " >/dev/null 2>&1; echo $?").output ==
                   "0\n"
               ? 0
               : 1;
  }

  // Every stream of `path` decodes to the bytes qpdf decodes it to; answers how many
  // streams were compared.
  int CompareStreams(const std::string& path) {
    int compared = 0;
    for (const ListedObject& object : ListObjects(path)) {
      std::string ours;
      bool is_stream = false;
      EXPECT_NO_ENGINE_ERROR(ctx(), {
        PdfDocument document(ctx(), MakeCounted<FileDataSource>(
                                        ctx(), ctx(), std::u16string(path.begin(), path.end())));
        const PdfObject value = document.GetObject(PdfReference{object.number, object.generation});
        is_stream = value.Type() == kValueDictionary &&
                    value.Value().payload.container->stream_position != 0;
        if (is_stream) {
          const ProviderHandle provider = OpenStreamData(value);
          const ProviderBytes bytes = ReadProviderWhole(ctx(), *provider);
          ours.assign(reinterpret_cast<const char*>(bytes.buffer.Data()), bytes.length);
        }
      });
      if (!is_stream) continue;
      const auto theirs = testing::StreamData(path, object.number, /*raw=*/false);
      EXPECT_TRUE(theirs.has_value()) << path << " object " << object.number;
      if (theirs) {
        EXPECT_EQ(ours, std::string(theirs->begin(), theirs->end()))
            << path << " object " << object.number;
      }
      ++compared;
    }
    return compared;
  }

  // Runs qpdf with `options` on the original into `name`.
  std::string Variant(const std::string& options, const std::string& name) {
    const std::string path = scratch_.File(name);
    const auto result = RunCommand("qpdf " + options + " " + ShellQuote(original_) + " " +
                                   ShellQuote(path) + "; echo $?");
    EXPECT_EQ(result.output, "0\n") << options;
    return path;
  }

  // Opens `path`, compares every object qpdf lists with qpdf's value and the page count
  // with qpdf's; returns "linearized" or "plain", and how many objects were compressed.
  std::string Compare(const std::string& path, const std::string& qpdf_path) {
    const std::vector<ListedObject> listed = ListObjects(qpdf_path);
    EXPECT_GT(listed.size(), 10u) << path;
    const std::string pages = RunCommand("qpdf --show-npages " + ShellQuote(qpdf_path)).output;
    std::vector<std::string> expected;
    for (const ListedObject& object : listed) expected.push_back(QpdfValue(ctx(), qpdf_path, object));
    std::string summary;
    EXPECT_NO_ENGINE_ERROR(ctx(), {
      PdfDocument document(ctx(), MakeCounted<FileDataSource>(
                                      ctx(), ctx(), std::u16string(path.begin(), path.end())));
      EXPECT_EQ(std::to_string(document.PageCount()) + "\n", pages) << path;
      int compressed = 0;
      for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(OurValue(document, listed[i]), expected[i])
            << path << " object " << listed[i].number;
        compressed += listed[i].compressed ? 1 : 0;
      }
      summary = std::string(document.IsLinearized() ? "linearized" : "plain") + " " +
                std::to_string(compressed > 0);
    });
    return summary;
  }

  EngineContext& ctx() { return engine_.Context(); }

  testing::TestEngine engine_;
  testing::ScratchDirectory scratch_;
  std::string original_;
};

TEST_F(DocumentQpdfTest, WriterDocumentWithItsIncrementalUpdate) {
  EXPECT_EQ(Compare(original_, original_), "plain 0");
}

TEST_F(DocumentQpdfTest, CrossReferenceStreamWithObjectStreams) {
  const std::string path = Variant("--object-streams=generate", "objstm.pdf");
  EXPECT_EQ(Compare(path, path), "plain 1");
}

TEST_F(DocumentQpdfTest, LinearizedWithClassicTables) {
  const std::string path = Variant("--linearize", "linearized.pdf");
  EXPECT_EQ(Compare(path, path), "linearized 0");
}

TEST_F(DocumentQpdfTest, LinearizedWithObjectStreams) {
  const std::string path = Variant("--linearize --object-streams=generate", "both.pdf");
  EXPECT_EQ(Compare(path, path), "linearized 1");
}

TEST_F(DocumentQpdfTest, JunkBeforeTheHeaderOfAnObjectStreamFile) {
  const std::string path = Variant("--object-streams=generate", "objstm.pdf");
  const std::string shifted = scratch_.File("shifted.pdf");
  std::string bytes = std::string(500, '#') + "\n" + testing::ReadFileBytes(path);
  FILE* file = std::fopen(shifted.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  // Offsets in the file are relative to its header, so qpdf's listing of the unshifted file
  // names the same objects.
  EXPECT_EQ(Compare(shifted, path), "plain 1");
}

// --- Near-valid forms

// Writers that end table lines with one byte or three: both sections of an updated file.
TEST_F(DocumentQpdfTest, TableLinesOf19And21Bytes) {
  for (const char* line_end : {"\n", "\r", " \r\n"}) {
    testing::TestPdfWriter writer;
    writer.SetXRefLineEnd(line_end);
    AddSampleDocument(writer);
    const std::string path = scratch_.File("lines.pdf");
    writer.WriteTo(path);
    SCOPED_TRACE(::testing::PrintToString(std::string(line_end)));
    EXPECT_EQ(QpdfCheck(path), 0);
    EXPECT_EQ(Compare(path, path), "plain 0");
  }
  // A file qpdf wrote, its table lines ended with " \r\n" in place (the table is the file's
  // last structure, so no offset moves).
  const std::string written = Variant("--object-streams=disable", "written.pdf");
  std::string bytes = testing::ReadFileBytes(written);
  const size_t table = bytes.rfind("\nxref\n");
  ASSERT_NE(table, std::string::npos);
  bytes = bytes.substr(0, table) + ReplaceAll(bytes.substr(table), " \n", " \r\n");
  const std::string path = WriteFile("lines21.pdf", bytes);
  EXPECT_EQ(QpdfCheck(path), 0);
  EXPECT_EQ(Compare(path, path), "plain 0");
}

// "/DecodeParms [null]" and "[<<...>>]" for a lone filter, and bare parameters for a list of
// one filter.
TEST_F(DocumentQpdfTest, ALoneFiltersParametersInAListOfOne) {
  std::string rows;
  for (int i = 0; i < 600; ++i) rows += static_cast<char>(i * 7 % 251);
  const std::string predicted = testing::DeflateText(testing::PngUpRows(rows, 5));
  testing::TestPdfWriter writer;
  AddSampleDocument(writer);
  writer.AddStream(40, "<< /DecodeParms [null] >>", std::string(2000, 'q'), /*flate=*/true);
  writer.AddObject(41, "<< /Filter /FlateDecode /DecodeParms [<< /Predictor 12 /Columns 5 >>] "
                       "/Length " + std::to_string(predicted.size()) + " >>\nstream\n" +
                       predicted + "\nendstream");
  writer.AddObject(42, "<< /Filter [/FlateDecode] /DecodeParms << /Predictor 12 /Columns 5 >> "
                       "/Length " + std::to_string(predicted.size()) + " >>\nstream\n" +
                       predicted + "\nendstream");
  const std::string path = scratch_.File("parms.pdf");
  writer.WriteTo(path);
  EXPECT_EQ(QpdfCheck(path), 0);
  EXPECT_EQ(Compare(path, path), "plain 0");
  EXPECT_EQ(CompareStreams(path), 10);

  // A file qpdf wrote, whose cross-reference stream lists its parameters in a list of one:
  // the section's own entries are read through them.
  const std::string written = Variant("--object-streams=generate", "objstm.pdf");
  std::string listed = testing::ReadFileBytes(written);
  const size_t parms = listed.rfind("/DecodeParms <<");
  ASSERT_NE(parms, std::string::npos);
  listed.insert(listed.find(">>", parms) + 2, "]");
  listed.insert(parms + 13, "[");
  const std::string variant = WriteFile("listed.pdf", listed);
  EXPECT_EQ(QpdfCheck(variant), 0);
  EXPECT_EQ(Compare(variant, variant), "plain 1");
  EXPECT_GE(CompareStreams(variant), 3);
}

// A cross-reference stream lists itself as in use: its number resolves to the stream, whose
// dictionary and data are what qpdf shows.
TEST_F(DocumentQpdfTest, TheCrossReferenceStreamsOwnObject) {
  for (const char* options : {"--object-streams=generate", "--object-streams=generate --linearize"}) {
    SCOPED_TRACE(options);
    const std::string path = Variant(options, "self.pdf");
    const std::string bytes = testing::ReadFileBytes(path);
    const size_t startxref = bytes.rfind("startxref");
    ASSERT_NE(startxref, std::string::npos);
    const int number = std::atoi(bytes.c_str() + std::stoll(bytes.substr(startxref + 10)));
    std::string ours;
    EXPECT_NO_ENGINE_ERROR(ctx(), {
      PdfDocument document(ctx(), MakeCounted<FileDataSource>(
                                      ctx(), ctx(), std::u16string(path.begin(), path.end())));
      const PdfObject stream = document.GetObject(PdfReference{number, 0});
      ours = stream.Get("Type").NameText();
    });
    EXPECT_EQ(ours, "XRef") << "object " << number;
    EXPECT_GE(CompareStreams(path), 3);
  }
}

// Containers left open at endobj, and a stream's dictionary left open at stream, close
// there: a file qpdf wrote, its ">>" blanked out in place, reads as qpdf shows the intact
// file. (qpdf itself reads on past endobj and gives up on such objects.)
TEST_F(DocumentQpdfTest, ContainersLeftOpenAtEndobjOrStream) {
  const std::string written = Variant("--object-streams=disable", "written.pdf");
  const std::string intact = testing::ReadFileBytes(written);
  const std::string open = ReplaceAll(ReplaceAll(intact, ">>\nendobj", "  \nendobj"),
                                      ">>\nstream", "  \nstream");
  ASSERT_NE(open.find("  \nendobj"), std::string::npos);
  ASSERT_NE(open.find("  \nstream"), std::string::npos);
  EXPECT_EQ(Compare(WriteFile("open.pdf", open), written), "plain 0");

  // The writer's own file with an array and dictionaries left open.
  testing::TestPdfWriter writer;
  AddSampleDocument(writer);
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R");
  writer.AddObject(40, "<< /Type /Annot /Rect [0 0 10 10] /Border [0 0 1");
  writer.AddObject(41, "<< /Length 4 /K [1 2\nstream\nDATA\nendstream");
  const std::string path = scratch_.File("writer-open.pdf");
  writer.WriteTo(path);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    PdfDocument document(ctx(), MakeCounted<FileDataSource>(
                                    ctx(), ctx(), std::u16string(path.begin(), path.end())));
    EXPECT_EQ(document.PageCount(), 5);
    EXPECT_EQ(Canonical(document.GetObject(PdfReference{40, 0}).Value()),
              "<</Border [0 0 1] /Rect [0 0 10 10] /Type /Annot>>");
    const PdfObject stream = document.GetObject(PdfReference{41, 0});
    EXPECT_EQ(Canonical(stream.Value()), "<</K [1 2] /Length 4>>");
    const ProviderHandle provider = OpenStreamData(stream);
    const ProviderBytes bytes = ReadProviderWhole(ctx(), *provider);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.buffer.Data()), bytes.length),
              "DATA");
  });
}

}  // namespace
}  // namespace scryva
