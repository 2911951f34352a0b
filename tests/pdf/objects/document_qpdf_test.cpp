// Documents that qpdf wrote (a black-box reference): cross-reference streams with object
// streams, linearized files, and junk before their headers. Every object qpdf lists must
// load here with the value qpdf shows for it, and the page counts must agree.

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
#include "tests/pdf/objects/document_test_support.h"
#include "tests/support/external_tools.h"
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

class DocumentQpdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ToolAvailable("qpdf")) GTEST_SKIP() << "qpdf is not installed";
    // A document with values of every kind, streams plain and compressed, an incremental
    // update that replaces one object and frees another.
    testing::TestPdfWriter writer;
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
    original_ = scratch_.File("original.pdf");
    writer.WriteTo(original_);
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

}  // namespace
}  // namespace scryva
