// Stream data of whole documents, beside qpdf as a black-box reference: every stream of a
// document (content, images, object streams, cross-reference streams), in the file as written
// and as qpdf rewrites it with object streams or linearized, decodes byte for byte as
// `qpdf --show-object=N,G --filtered-stream-data` prints it. Files qpdf encrypts with RC4 decode
// alike once the document is authenticated.

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/io/file_data_source.h"
#include "pdf/objects/page_contents.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/stream_data.h"
#include "pdf/security/authenticate_document.h"
#include "tests/pdf/objects/stream_encoders.h"
#include "tests/support/engine_scope.h"
#include "tests/support/external_tools.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva {
namespace {

using testing::RunCommand;
using testing::ShellQuote;

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A page whose Contents is an array of three streams, an image with a PNG predictor, and
// streams of every filter the reference decodes, some with their Length in another object.
void WriteFixture(const std::string& path) {
  testing::TestPdfWriter writer;
  // The catalog refers to every stream, so that qpdf keeps them all when it rewrites the file.
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Extra [8 0 R 9 0 R 10 0 R 11 0 R] >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
                      "/Resources << /XObject << /Im0 7 0 R >> >> /Contents [4 0 R 5 0 R 6 0 R] >>");
  writer.AddStream(4, "<< >>", "q 100 0 0 100 0 0 cm", /*flate=*/true);
  writer.AddStream(5, "<< /Filter /ASCIIHexDecode >>", testing::HexText("/Im0 Do"));
  writer.AddStream(6, "<< >>", "Q");
  std::string pixels;
  for (int i = 0; i < 30 * 20; ++i) pixels += static_cast<char>(i * 7 % 251);
  writer.AddStream(7, "<< /Type /XObject /Subtype /Image /Width 10 /Height 20 /BitsPerComponent 8 "
                      "/ColorSpace /DeviceRGB /Filter /FlateDecode "
                      "/DecodeParms << /Predictor 15 /Columns 10 /Colors 3 >> >>",
                   testing::DeflateText(testing::PngUpRows(pixels, 30)));
  const std::string text = "Streams of every kind, read whole and compared.\n";
  writer.AddStream(8, "<< /Filter [/ASCII85Decode /FlateDecode] >>",
                   testing::Ascii85Text(testing::DeflateText(text)));
  writer.AddStream(9, "<< /Filter /RunLengthDecode >>", testing::RunLengthText(text));
  writer.AddStream(10, "<< /Filter /LZWDecode >>", testing::LzwLiteralText(text));
  const std::string indirect = testing::DeflateText(text + text);
  writer.AddObject(11, "<< /Length 12 0 R /Filter /FlateDecode >>\nstream\n" + indirect +
                           "\nendstream");
  writer.AddObject(12, std::to_string(indirect.size()));
  writer.SetTrailer("/Root 1 0 R");
  writer.WriteTo(path);
}

struct Listed {
  int number;
  int generation;
};

// Every object qpdf lists in use, and the cross-reference stream qpdf knows by its number.
std::vector<Listed> ListObjects(const std::string& path, const std::string& password) {
  std::vector<Listed> objects;
  std::istringstream lines(
      RunCommand("qpdf --show-xref --password=" + ShellQuote(password) + " " + ShellQuote(path))
          .output);
  std::string line;
  while (std::getline(lines, line)) {
    Listed object{};
    char kind[16] = {};
    if (std::sscanf(line.c_str(), "%d/%d: %15[a-z]", &object.number, &object.generation, kind) == 3 &&
        std::string(kind) != "free") {
      objects.push_back(object);
    }
  }
  return objects;
}

struct Variant {
  const char* qpdf_options;  // empty: the file as written
  // The fixture's eight streams, and the object streams, cross-reference streams and hint
  // stream of the rewritten files.
  int streams;
  // The password the document is authenticated with (encrypted variants).
  const char* password = "";
};

void PrintTo(const Variant& variant, std::ostream* out) {
  *out << (*variant.qpdf_options != '\0' ? variant.qpdf_options : "as written");
  if (*variant.password != '\0') *out << " (password " << variant.password << ")";
}

class StreamDataDocumentTest : public ::testing::TestWithParam<Variant> {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
  testing::ScratchDirectory scratch;
};

TEST_P(StreamDataDocumentTest, EveryStreamDecodesAsQpdfDecodesIt) {
  if (!testing::ToolAvailable("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const std::string written = scratch.File("written.pdf");
  WriteFixture(written);
  std::string path = written;
  const std::string options = GetParam().qpdf_options;
  if (!options.empty()) {
    path = scratch.File("rewritten.pdf");
    RunCommand("qpdf " + options + " " + ShellQuote(written) + " " + ShellQuote(path));
  }
  int streams = 0;
  testing::RunInEngine(ctx(), [&] {
    PdfDocument document(ctx(), MakeCounted<FileDataSource>(ctx(), ctx(), std::u16string(path.begin(), path.end())));
    const std::string password = GetParam().password;
    ASSERT_TRUE(AuthenticateDocument(
        document, kStandardHandlerName,
        {reinterpret_cast<const uint8_t*>(password.data()), password.size()}));
    std::vector<Listed> objects = ListObjects(path, password);
    // The trailer of a cross-reference stream is that stream: qpdf shows it as an object too.
    ASSERT_FALSE(objects.empty());
    for (const Listed& listed : objects) {
      SCOPED_TRACE(listed.number);
      const PdfObject object = document.GetObject({listed.number, listed.generation});
      if (object.Type() != kValueDictionary || object.Value().payload.container->stream_position <= 0) {
        continue;
      }
      ++streams;
      ProviderHandle provider = OpenStreamData(object);
      const std::string ours = Text(testing::ReadAllBlocks(*provider));
      const std::string theirs =
          RunCommand("qpdf --show-object=" + std::to_string(listed.number) + "," +
                     std::to_string(listed.generation) + " --filtered-stream-data --password=" +
                     ShellQuote(password) + " " + ShellQuote(path))
              .output;
      EXPECT_EQ(ours, theirs);
    }
    // The page's three streams, one space between neighbours.
    const PdfObject page = document.GetCatalog().GetDictionary("Pages").GetArray("Kids").At(0);
    ProviderHandle contents = OpenPageContents(page);
    EXPECT_EQ(Text(testing::ReadAllBlocks(*contents)), "q 100 0 0 100 0 0 cm /Im0 Do Q");
  });
  EXPECT_EQ(streams, GetParam().streams);
}

INSTANTIATE_TEST_SUITE_P(Variants, StreamDataDocumentTest,
                         ::testing::Values(Variant{"", 8}, Variant{"--object-streams=generate", 10},
                                           Variant{"--object-streams=generate --compress-streams=n", 10},
                                           Variant{"--linearize", 9},
                                           Variant{"--object-streams=generate --linearize", 12},
                                           Variant{"--allow-weak-crypto --encrypt user owner 40 --", 8,
                                                   "user"},
                                           Variant{"--allow-weak-crypto --object-streams=generate "
                                                   "--encrypt user owner 128 --use-aes=n --",
                                                   10, "owner"},
                                           Variant{"--allow-weak-crypto --object-streams=generate "
                                                   "--linearize --encrypt '' owner 128 "
                                                   "--use-aes=n --force-V4 --",
                                                   12, ""}));

}  // namespace
}  // namespace scryva
