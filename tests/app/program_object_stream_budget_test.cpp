// A page whose objects lie in an object stream that decodes to 12 MB opens and draws on the
// Pocket PC under a budget of ten megabytes, the screen the same as under a large budget,
// whether the page's objects come before the stream's filler or after it.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_pdf_file.h"
#include "scryva_build_paths.h"
#include "tests/support/external_tools.h"
#include "tests/support/png_image.h"

#ifndef SCRYVA_PROGRAM_PATH
#define SCRYVA_PROGRAM_PATH ""
#endif

namespace scryva::object_stream_budget {
namespace {

using testing::ShellQuote;

constexpr size_t kPaddedBytes = size_t{12} << 20;

struct Document {
  std::vector<std::string> objects;
  std::vector<int> page_objects;
  std::vector<int> filler;
};

// A blue square and a line of text on a small page; the catalog, the page tree, the page and
// its font go into the object stream, the content stream stays in the file. Filler
// dictionaries of about 1 KB that nothing refers to make the stream 12 MB long.
Document MakeDocument() {
  Document document;
  const std::string content = "0 0 1 rg 20 200 100 100 re f BT /F1 18 Tf 20 150 Td (Object stream) Tj ET";
  document.objects = {
      "",
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 240 320] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  document.page_objects = {1, 2, 3, 5};
  for (size_t written = 0; written < kPaddedBytes;) {
    const int number = static_cast<int>(document.objects.size());
    std::string body = "<< /Filler " + std::to_string(number) + " /Data [";
    for (int i = 0; i < 120; ++i) body += std::to_string((number * 7 + i * 13) % 100000) + " ";
    body += "] >>";
    written += body.size() + 12;
    document.objects.push_back(body);
    document.filler.push_back(number);
  }
  return document;
}

class ProgramObjectStreamBudgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_PROGRAM_PATH).empty()) GTEST_SKIP() << "no orvex-scryva";
  }

  struct Run {
    int exit_code = -1;
    std::string errors;
    std::optional<testing::RgbImage> screen;
  };

  // The Pocket PC, headless, with the file and the budget given.
  Run Show(const std::string& file, uint64_t budget, const std::string& name) {
    const std::string shot = scratch_.File(name + ".png");
    const std::string errors = scratch_.File(name + ".stderr");
    Run run;
    run.exit_code = testing::RunCommand(
        "HOME=" + ShellQuote(scratch_.Path()) + " " + ShellQuote(SCRYVA_PROGRAM_PATH) +
        " --headless --platform pocketpc --budget " + std::to_string(budget) + " --shot " +
        ShellQuote(shot) + " " + ShellQuote(file) + " </dev/null 2>" + ShellQuote(errors)).exit_code;
    run.errors = testing::OwnErrorLines(testing::ReadFileBytes(errors));
    run.screen = testing::ReadRgbPng(shot);
    return run;
  }

  testing::ScratchDirectory scratch_;
};

bool HasBluePixel(const testing::RgbImage& image) {
  for (size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
    if (image.pixels[i] < 40 && image.pixels[i + 1] < 40 && image.pixels[i + 2] > 200) return true;
  }
  return false;
}

TEST_F(ProgramObjectStreamBudgetTest, APageInAHugeObjectStreamDrawsUnderTheHandheldBudget) {
  const Document document = MakeDocument();
  std::vector<int> first = document.page_objects;
  first.insert(first.end(), document.filler.begin(), document.filler.end());
  std::vector<int> last = document.filler;
  last.insert(last.end(), document.page_objects.begin(), document.page_objects.end());
  const struct {
    const char* name;
    std::vector<int> order;
  } cases[] = {{"first", first}, {"last", last}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = scratch_.File(std::string(c.name) + ".pdf");
    std::ofstream(file, std::ios::binary) << bench::AssembleObjectStreamPdf(document.objects, c.order);
    const Run small = Show(file, 10485760, std::string(c.name) + "-small");
    const Run large = Show(file, uint64_t{1} << 30, std::string(c.name) + "-large");
    EXPECT_EQ(small.exit_code, 0) << small.errors;
    EXPECT_EQ(small.errors, "");
    EXPECT_EQ(large.exit_code, 0) << large.errors;
    ASSERT_TRUE(small.screen.has_value());
    ASSERT_TRUE(large.screen.has_value());
    EXPECT_TRUE(HasBluePixel(*large.screen)) << "the page is not shown";
    EXPECT_EQ(small.screen->width, large.screen->width);
    EXPECT_EQ(small.screen->height, large.screen->height);
    EXPECT_TRUE(small.screen->pixels == large.screen->pixels) << "the screens differ";
  }
}

}  // namespace
}  // namespace scryva::object_stream_budget
