// Every JBIG2 and CCITT image of the shared corpus, decoded by the engine and compared bit for
// bit with what pdfimages extracts from the same file (or jbig2dec decodes from the stream,
// for JBIG2 streams that no page shows).

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/filters/ccitt_fax_decoder.h"
#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "pdf/filters/jbig2/jbig2_status.h"
#include "runtime/try_frame.h"
#include "scryva_build_paths.h"
#include "tests/pdf/filters/fax_test_input.h"
#include "tests/support/external_tools.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/test_engine.h"
#include "tests/support/corpus_sample.h"

namespace scryva {
namespace {

std::vector<std::string> CorpusFiles(const std::string& feature) {
  std::vector<std::string> files;
  if (std::string(SCRYVA_CORPUS_DIR).empty()) return files;
  testing::CorpusSample sample;
  std::ifstream manifest(std::string(SCRYVA_CORPUS_DIR) + "/pdfjs/MANIFEST.tsv");
  std::string line;
  while (std::getline(manifest, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t')) fields.push_back(field);
    if (fields.size() < 4 || !fields[2].empty()) continue;  // no password-protected files
    std::set<std::string> features;
    std::stringstream feature_list(fields[3]);
    while (std::getline(feature_list, field, ',')) features.insert(field);
    if (features.count(feature) != 0 && sample.Take()) files.push_back(fields[0]);
  }
  return files;
}

bool HaveTools() {
  return testing::ToolAvailable("qpdf") && testing::ToolAvailable("pdfimages") &&
         testing::ToolAvailable("jbig2dec") && testing::ToolAvailable("python3");
}

// Our rows (1 = white) as the reference writes them: inverted for a PBM of what an image
// shows, as they are for a stencil mask's samples.
std::vector<uint8_t> AsReference(const uint8_t* rows, const testing::BilevelImage& shape,
                                 bool invert) {
  std::vector<uint8_t> out(rows, rows + shape.bits.size());
  if (!invert) return out;
  for (uint8_t& b : out) b = static_cast<uint8_t>(~b);
  if (shape.width % 8 != 0) {
    const uint8_t mask = static_cast<uint8_t>(0xFF << (8 - shape.width % 8));
    for (int32_t y = 0; y < shape.height; ++y) out[(y + 1) * shape.RowBytes() - 1] &= mask;
  }
  return out;
}

// Pad bits past the width carry no meaning in the reference's rows.
std::vector<uint8_t> WithoutPadding(const testing::BilevelImage& image) {
  std::vector<uint8_t> out = image.bits;
  if (image.width % 8 != 0) {
    const uint8_t mask = static_cast<uint8_t>(0xFF << (8 - image.width % 8));
    for (int32_t y = 0; y < image.height; ++y) out[(y + 1) * image.RowBytes() - 1] &= mask;
  }
  return out;
}

// The files of the corpus named bitmap-*.pdf (and two issue files) code one test picture in
// many ways; pdfimages decodes its plainest coding, MMR, right.
const char kTestPictureFile[] = "bitmap-mmr.pdf";

// Streams that neither pdfimages nor jbig2dec decodes right, with the reason. The engine must
// give the test picture for them.
const std::map<std::string, std::string> kBothReferencesWrong = {
    // Refinement with typical prediction: pdfimages draws noise along every edge and a second
    // region of noise, jbig2dec gives a blank page.
    {"bitmap-refine-tpgron.pdf", "refinement with typical prediction"},
    {"bitmap-refine-template1-tpgron.pdf", "refinement with typical prediction"},
    // Halftone regions with default pixel 1 under AND and XNOR: both start such a region
    // white.
    {"bitmap-halftone-composite.pdf", "halftone regions with default pixel 1"},
};

std::optional<testing::BilevelImage> TestPicture() {
  const auto shown = testing::ExtractImagesWithPdfimages(std::string(SCRYVA_CORPUS_DIR) +
                                                         "/pdfjs/" + kTestPictureFile);
  if (shown.images.empty()) return std::nullopt;
  return shown.images[0].image;
}

// One test per corpus file, so that they run side by side. Each stream's outcome is printed as
// "jbig2 corpus: FILE:OBJECT OUTCOME" for counting: equal to pdfimages, else to jbig2dec on the
// raw stream, else (for the streams above) to the test picture.
class Jbig2CorpusFile : public ::testing::TestWithParam<std::string> {};

TEST_P(Jbig2CorpusFile, StreamsMatchReferenceDecoders) {
  if (!HaveTools()) GTEST_SKIP() << "qpdf, pdfimages, jbig2dec or python3 missing";
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string& name = GetParam();
  const std::string path = std::string(SCRYVA_CORPUS_DIR) + "/pdfjs/" + name;
  std::optional<testing::ExtractedImages> extracted;
  for (const testing::BilevelStream& stream :
       testing::ListBilevelStreams(SCRYVA_SOURCE_DIR, path)) {
    if (stream.filter != "JBIG2Decode") continue;
    const std::string label = name + ":" + std::to_string(stream.object);
    SCOPED_TRACE(label);
    const auto data = testing::StreamData(path, stream.object, true);
    ASSERT_TRUE(data.has_value());
    std::vector<uint8_t> globals;
    if (stream.globals_object != 0) {
      globals = testing::StreamData(path, stream.globals_object, false).value_or(globals);
    }
    Jbig2Decoder decoder(ctx, globals, *data);
    const auto error = TryRun(ctx, [&] { decoder.DecodePage(); });
    if (error) {
      // A stream may be refused only for a page beyond the size limit.
      Jbig2Decoder probe(ctx, globals, *data);
      const auto status = TryRun(ctx, [&] { probe.DecodeAll(); });
      ASSERT_TRUE(status.has_value());
      EXPECT_EQ(std::string_view(status->domain), kJbig2StatusDomain);
      EXPECT_EQ(status->code, kJbig2TooLarge);
      std::printf("jbig2 corpus: %s refused-too-large\n", label.c_str());
      continue;
    }
    const Jbig2Bitmap& page = decoder.Page();
    // Our rows (1 = white) against a reference image (1 = black unless it is a stencil
    // mask's samples).
    auto same = [&](const testing::BilevelImage& image, bool invert) {
      return page.Width() == static_cast<uint32_t>(image.width) &&
             page.Height() == static_cast<uint32_t>(image.height) &&
             AsReference(page.Data(), image, invert) == WithoutPadding(image);
    };
    if (!extracted) extracted = testing::ExtractImagesWithPdfimages(path);
    const testing::ExtractedImage* shown = extracted->Find(stream.object);
    const char* outcome = "DIFFERS";
    if (shown != nullptr && same(shown->image, !shown->stencil)) {
      outcome = "bit-exact-pdfimages";
    } else if (const auto decoded = testing::DecodeWithJbig2dec(*data, globals);
               decoded && same(*decoded, true)) {
      outcome = "bit-exact-jbig2dec";
    } else if (kBothReferencesWrong.count(name) != 0) {
      const auto picture = TestPicture();
      ASSERT_TRUE(picture.has_value());
      if (same(*picture, true)) outcome = "bit-exact-test-picture";
    }
    EXPECT_STRNE(outcome, "DIFFERS");
    std::printf("jbig2 corpus: %s %s, %zu bytes read past the data\n", label.c_str(), outcome,
                decoder.Counters().most_bytes_past_end);
  }
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, Jbig2CorpusFile, ::testing::ValuesIn(CorpusFiles("jbig2")),
                         TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Jbig2CorpusFile);

// Typical prediction in refinement: the same page coded with template 0 and with template 1
// decodes to the same pixels, and the refinement changes the page only where it draws.
TEST(Jbig2CorpusTest, TypicalPredictionRefinementsAgreeAcrossTemplates) {
  if (std::string(SCRYVA_CORPUS_DIR).empty()) GTEST_SKIP() << "no corpus";
  if (!testing::ToolAvailable("qpdf")) GTEST_SKIP() << "qpdf missing";
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::vector<std::vector<uint8_t>> pages;
  for (const char* name : {"bitmap-refine-tpgron.pdf", "bitmap-refine-template1-tpgron.pdf"}) {
    const auto data =
        testing::StreamData(std::string(SCRYVA_CORPUS_DIR) + "/pdfjs/" + name, 5, true);
    ASSERT_TRUE(data.has_value());
    Jbig2Decoder decoder(ctx, {}, *data);
    EXPECT_NO_ENGINE_ERROR(ctx, decoder.DecodePage());
    const Jbig2Bitmap& page = decoder.Page();
    pages.emplace_back(page.Data(), page.Data() + page.ByteSize());
  }
  EXPECT_EQ(pages[0], pages[1]);
}

TEST(CcittCorpusTest, StreamsMatchPdfimages) {
  if (std::string(SCRYVA_CORPUS_DIR).empty()) GTEST_SKIP() << "no corpus";
  if (!HaveTools()) GTEST_SKIP() << "qpdf, pdfimages, jbig2dec or python3 missing";
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  int matched = 0;
  for (const std::string& name : CorpusFiles("ccitt")) {
    const std::string path = std::string(SCRYVA_CORPUS_DIR) + "/pdfjs/" + name;
    const testing::ExtractedImages extracted = testing::ExtractImagesWithPdfimages(path);
    for (const testing::BilevelStream& stream :
         testing::ListBilevelStreams(SCRYVA_SOURCE_DIR, path)) {
      if (stream.filter != "CCITTFaxDecode") continue;
      SCOPED_TRACE(name + ":" + std::to_string(stream.object));
      const auto data = testing::StreamData(path, stream.object, true);
      ASSERT_TRUE(data.has_value());
      CcittFaxParameters p;
      p.k = stream.k;
      p.columns = stream.columns;
      p.rows = stream.rows;
      p.end_of_line = stream.end_of_line;
      p.encoded_byte_align = stream.encoded_byte_align;
      p.end_of_block = stream.end_of_block;
      p.black_is_1 = stream.black_is_1;
      p.damaged_rows_before_error = stream.damaged_rows_before_error;
      testing::MemoryFaxInput input(*data, 4096);
      std::vector<uint8_t> out;
      EXPECT_NO_ENGINE_ERROR(ctx, {
        CcittFaxDecoder decoder(ctx, p, input);
        std::vector<uint8_t> block(4096);
        while (size_t n = decoder.Decode(block)) {
          out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
        }
      });
      const testing::ExtractedImage* shown = extracted.Find(stream.object);
      ASSERT_NE(shown, nullptr);
      // The image takes Height rows: the data may hold more, or fewer when damaged rows end it
      // (the reader then sees white).
      out.resize(shown->image.bits.size(), p.black_is_1 ? 0x00 : 0xFF);
      const bool equal = AsReference(out.data(), shown->image, !shown->stencil) ==
                         WithoutPadding(shown->image);
      EXPECT_TRUE(equal);
      if (equal) ++matched;
    }
  }
  std::printf("ccitt corpus: %d streams bit-exact with pdfimages\n", matched);
}

}  // namespace
}  // namespace scryva
