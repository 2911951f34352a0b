// Functions read from PDF files as the renderer reads them: a document opened over the file's
// bytes, the function object fetched through it and its stream data decoded through its
// filters. Files written by the test writer (with Flate-coded streams), the same file
// rewritten by qpdf with object streams and a cross-reference stream, and real files.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "content/functions/parse_function.h"
#include "content/functions/function_evaluator.h"
#include "pdf/objects/pdf_document.h"
#include "scryva_build_paths.h"
#include "tests/pdf/objects/raw_pdf.h"
#include "tests/support/engine_scope.h"
#include "tests/support/external_tools.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva {
namespace {

using testing::ShellQuote;

// Objects 3 to 6: a sampled ramp, a calculator tint, a stitching function of both, an
// exponential blend; streams Flate-coded. The catalog lists them, so that they survive a
// rewrite that renumbers objects and drops unreferenced ones.
std::string WriteFunctions() {
  testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Functions [3 0 R 4 0 R 5 0 R 6 0 R] >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  std::string ramp;
  for (int i = 0; i < 256; ++i) ramp += static_cast<char>(i);
  writer.AddStream(3, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [256] /BitsPerSample 8 >>", ramp,
                   /*flate=*/true);
  writer.AddStream(4, "<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1] >>", "{ dup 1 exch sub }",
                   /*flate=*/true);
  writer.AddObject(5, "<< /FunctionType 3 /Domain [0 2] /Functions [3 0 R 6 0 R] /Bounds [1] /Encode [0 1 0 1] >>");
  writer.AddObject(6, "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>");
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

// The function the catalog lists at `index`.
std::vector<Fixed> Evaluate(EngineContext& ctx, PdfDocument& document, int index, Fixed x) {
  const PdfFunctionHandle function = ParseFunction(ctx, document.GetCatalog().GetArray("Functions").At(index), 0);
  std::vector<Fixed> out(function->OutputCount());
  PdfFunctionEvaluator(ctx, function).Evaluate(&x, out.data());
  return out;
}

void CheckFunctions(EngineContext& ctx, const std::string& bytes) {
  testing::RunInEngine(ctx, [&] {
    AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx, bytes);
    EXPECT_EQ(Evaluate(ctx, *document, 0, kFixedOne), std::vector<Fixed>{65535});
    EXPECT_EQ(Evaluate(ctx, *document, 0, kFixedHalf), std::vector<Fixed>{32767});
    EXPECT_EQ(Evaluate(ctx, *document, 1, kFixedOne / 4), (std::vector<Fixed>{kFixedOne / 4, 3 * kFixedOne / 4}));
    // Stitching: the ramp on [0, 1), the falling blend on [1, 2].
    EXPECT_EQ(Evaluate(ctx, *document, 2, kFixedHalf), std::vector<Fixed>{32767});
    EXPECT_EQ(Evaluate(ctx, *document, 2, 3 * kFixedOne / 2), std::vector<Fixed>{kFixedHalf});
    EXPECT_EQ(Evaluate(ctx, *document, 3, kFixedOne / 4), std::vector<Fixed>{3 * kFixedOne / 4});
  });
}

TEST(FunctionFileTest, ReadsFunctionsFromAWrittenFile) {
  testing::TestEngine engine;
  CheckFunctions(engine.Context(), WriteFunctions());
}

TEST(FunctionFileTest, ReadsFunctionsFromObjectStreams) {
  if (!testing::ToolAvailable("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  testing::ScratchDirectory scratch;
  const std::string plain = scratch.File("plain.pdf");
  const std::string packed = scratch.File("packed.pdf");
  {
    std::FILE* file = std::fopen(plain.c_str(), "wb");
    const std::string bytes = WriteFunctions();
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
  }
  ASSERT_EQ(testing::RunCommand("qpdf --object-streams=generate --compress-streams=y " + ShellQuote(plain) + " " +
                                ShellQuote(packed))
                .exit_code,
            0);
  testing::TestEngine engine;
  CheckFunctions(engine.Context(), testing::ReadFileBytes(packed));
}

// Real files whose colour spaces and shadings carry functions of every type.
const char* const kCorpusFiles[] = {
    "colorspace_atan.pdf", "colorspace_cos.pdf", "function_based_shading.pdf", "issue17065.pdf",
    "issue1985.pdf",       "issue5044.pdf",      "issue9017_reduced.pdf",      "stamps.pdf",
    "issue5804.pdf",       "bug1721218_reduced.pdf",
};

TEST(FunctionFileTest, ParsesAndEvaluatesEveryFunctionOfRealFiles) {
  const std::string corpus = SCRYVA_CORPUS_DIR;
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::map<int32_t, int> by_type;
  int evaluation_errors = 0;
  for (const char* name : kCorpusFiles) {
    SCOPED_TRACE(name);
    const std::string bytes = testing::ReadFileBytes(corpus + "/pdfjs/" + name);
    ASSERT_FALSE(bytes.empty());
    testing::RunInEngine(ctx, [&] {
      AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx, bytes);
      const int32_t size = document->GetTrailer().GetInt("Size");
      for (int32_t number = 1; number < size; ++number) {
        PdfObject object(ctx);
        if (testing::CaptureError(ctx, [&] { object = document->FetchObject(ctx, PdfReference{number, 0}); })) {
          continue;
        }
        if (object.Type() != kValueDictionary || object.Get("FunctionType").IsNull()) continue;
        PdfFunctionHandle function;
        SCOPED_TRACE("object " + std::to_string(number));
        EXPECT_NO_ENGINE_ERROR(ctx, function = ParseFunction(ctx, object, 0));
        if (!function) continue;
        ++by_type[function->Type()];
        // Every function on a grid of its Domain: outputs within the Range, both forms.
        const PdfFunctionEvaluator values(ctx, function);
        const PdfFunctionSampleEvaluator samples(ctx, function);
        for (int step = 0; step <= 8; ++step) {
          std::vector<Fixed> in;
          std::vector<uint8_t> in_bytes(function->InputCount(), static_cast<uint8_t>(step * 255 / 8));
          for (const FixedInterval& pair : function->Domain()) {
            in.push_back(pair.min + static_cast<Fixed>((int64_t{pair.max} - pair.min) * step / 8));
          }
          std::vector<Fixed> out(function->OutputCount());
          std::vector<uint8_t> out_bytes(function->OutputCount());
          auto error = testing::CaptureError(ctx, [&] {
            values.Evaluate(in.data(), out.data());
            samples.Evaluate(in_bytes.data(), out_bytes.data());
          });
          if (error) {
            // Only the checkerboard program ("floor ... 2 mod", a real to mod) fails.
            EXPECT_TRUE(error->IsRuntime(kMalformed)) << "object " << number;
            ++evaluation_errors;
            break;
          }
          for (size_t k = 0; k < function->Range().size(); ++k) {
            EXPECT_GE(out[k], function->Range()[k].min) << "object " << number;
            EXPECT_LE(out[k], function->Range()[k].max) << "object " << number;
          }
        }
      }
    });
  }
  EXPECT_GE(by_type[2], 1);
  EXPECT_GE(by_type[3], 1);
  EXPECT_GE(by_type[0], 40);
  EXPECT_GE(by_type[4], 15);
  EXPECT_EQ(evaluation_errors, 1);
  for (const auto& [type, count] : by_type) std::printf("FunctionType %d: %d parsed\n", type, count);
}

}  // namespace
}  // namespace scryva
