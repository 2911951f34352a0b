// Every object of real files parses. qpdf (a black-box reference) rewrites
// each file with all objects at the top level and lists their offsets; each object is then
// read from the file through the page cache as the loader reads it: "N G obj", one value,
// and "endobj" (or, for a stream, "stream" and its data, which "endstream" must follow when
// the dictionary states the length directly).

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/io/data_source_stream.h"
#include "pdf/io/file_data_source.h"
#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/object_parser.h"
#include "pdf/objects/operand_stack.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/token_handlers.h"
#include "runtime/arena.h"
#include "scryva_build_paths.h"
#include "tests/support/corpus_sample.h"
#include "tests/support/temp_file.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

struct XrefEntry {
  int number;
  int generation;
  uint64_t offset;
};

std::string RunCommand(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    if (::pclose(pipe) != 0) return {};
  }
  return output;
}

std::vector<XrefEntry> UncompressedObjects(const std::string& listing) {
  std::vector<XrefEntry> entries;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    XrefEntry entry{};
    unsigned long long offset = 0;
    if (std::sscanf(line.c_str(), "%d/%d: uncompressed; offset = %llu", &entry.number,
                    &entry.generation, &offset) == 3) {
      entry.offset = offset;
      entries.push_back(entry);
    }
  }
  return entries;
}

// Reads the object at the stream's position; an empty string when all is well.
std::string ReadObject(EngineContext& ctx, DataSourceStream& stream, const XrefEntry& entry) {
  std::string problem;
  auto error = testing::CaptureError(ctx, [&] {
    Arena scratch(ctx, 1024, 256);
    ChunkedSequence<PdfValue> values(scratch, 4);
    OperandStack header(values, scratch);
    stream.SkipWhitespaceAndComments();
    ReadNumberToken(ctx, stream, header);
    stream.SkipWhitespaceAndComments();
    ReadNumberToken(ctx, stream, header);
    stream.SkipWhitespaceAndComments();
    stream.ExpectKeyword("obj");
    if (header.Count() != 2 || values.At(0).payload.integer != entry.number ||
        values.At(1).payload.integer != entry.generation) {
      problem = "header";
      return;
    }
    CountedHandle<LoadedObject> object = MakeCounted<LoadedObject>(ctx, ctx);
    ParseObjectBody(*object, stream, 0, 0);
    const PdfValue& value = object->Value();
    if (value.type == kValueDictionary && value.payload.container->stream_position != 0) {
      const PdfValue* length = DictLookup(ctx, value, "Length");
      if (length->type == kValueInteger) {
        stream.Seek(static_cast<uint64_t>(value.payload.container->stream_position) +
                    static_cast<uint64_t>(length->payload.integer));
        stream.SkipWhitespaceAndComments();
        stream.ExpectKeyword("endstream");
      }
      return;
    }
    stream.SkipWhitespaceAndComments();
    stream.ExpectKeyword("endobj");
  });
  if (error) problem = std::string(error->domain) + " " + std::to_string(error->code);
  return problem;
}

TEST(ObjectParserCorpusTest, EveryObjectOfTheCorpusFilesParses) {
  const std::string corpus = SCRYVA_CORPUS_DIR;
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  if (RunCommand("qpdf --version").empty()) GTEST_SKIP() << "no qpdf";
  std::ifstream manifest(corpus + "/pdfjs/MANIFEST.tsv");
  std::string line;
  std::getline(manifest, line);
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::TempFile rewritten("corpus_rewritten.pdf");
  int files = 0;
  int objects = 0;
  int listed = 0;
  while (std::getline(manifest, line)) {
    // Every fourth file keeps the test quick (qpdf's rewriting dominates its time); the
    // others differ mostly in content streams and fonts, not in object syntax.
    if (listed++ % (4 * testing::kCorpusEvery) != 0) continue;
    std::istringstream fields(line);
    std::string name, bytes, password;
    std::getline(fields, name, '\t');
    std::getline(fields, bytes, '\t');
    std::getline(fields, password, '\t');
    if (!password.empty()) continue;
    // Files qpdf cannot rewrite (damaged beyond its repair) are left out: this test is
    // about the syntax of objects, not about recovering files.
    const std::string source = corpus + "/pdfjs/" + name;
    if (RunCommand("qpdf --object-streams=disable --stream-data=preserve '" + source + "' '" +
            rewritten.Path() + "' 2>/dev/null; echo $?")
            .substr(0, 1) == "2") {
      continue;
    }
    const std::vector<XrefEntry> entries =
        UncompressedObjects(RunCommand("qpdf --show-xref '" + rewritten.Path() + "' 2>/dev/null"));
    if (entries.empty()) continue;
    ++files;
    auto error = testing::CaptureError(ctx, [&] {
      DataSourceStream stream(MakeCounted<FileDataSource>(ctx, ctx, rewritten.Utf16Path()), 0);
      for (const XrefEntry& entry : entries) {
        stream.Seek(entry.offset);
        const std::string problem = ReadObject(ctx, stream, entry);
        EXPECT_EQ(problem, "") << name << " object " << entry.number;
        ++objects;
      }
    });
    EXPECT_FALSE(error.has_value()) << name;
  }
  EXPECT_GT(files, 100 / testing::kCorpusEvery);
  std::printf("%d files, %d objects\n", files, objects);
}

}  // namespace
}  // namespace scryva
