// The program's memory budget as the user meets it: a handheld platform runs with the
// handheld's budget, and a page whose objects lie in an object stream that decodes to 12 MB
// opens and draws on the Pocket PC under a budget of ten megabytes.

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

namespace scryva::program_budget {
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

class ProgramMemoryBudgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_PROGRAM_PATH).empty()) GTEST_SKIP() << "no orvex-scryva";
  }

  struct Run {
    int exit_code = -1;
    std::string errors;
    std::optional<testing::RgbImage> screen;
  };

  // A headless run with the file and `options`.
  Run Show(const std::string& file, const std::string& options, const std::string& name) {
    const std::string shot = scratch_.File(name + ".png");
    const std::string errors = scratch_.File(name + ".stderr");
    Run run;
    run.exit_code = testing::RunCommand(
        "HOME=" + ShellQuote(scratch_.Path()) + " " + ShellQuote(SCRYVA_PROGRAM_PATH) +
        " --headless " + options + " --shot " + ShellQuote(shot) + " " + ShellQuote(file) +
        " </dev/null 2>" + ShellQuote(errors)).exit_code;
    run.errors = testing::OwnErrorLines(testing::ReadFileBytes(errors));
    run.screen = testing::ReadRgbPng(shot);
    return run;
  }

  testing::ScratchDirectory scratch_;
};

// A page whose dictionary alone needs about 24 MB (an array of 1.5 million numbers): more
// than the handheld's budget, far less than the desktop's.
std::string LargePageDictionaryFile() {
  std::string numbers;
  for (int i = 0; i < 1'500'000; ++i) numbers += "0 ";
  const std::string content = "0 0 1 rg 20 200 100 100 re f";
  return bench::AssemblePdfObjects({
      "",
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 240 320] /Contents 4 0 R "
      "/PieceInfo << /Data [" + numbers + "] >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  });
}

bool HasBluePixel(const testing::RgbImage& image) {
  for (size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
    if (image.pixels[i] < 40 && image.pixels[i + 1] < 40 && image.pixels[i + 2] > 200) return true;
  }
  return false;
}

TEST_F(ProgramMemoryBudgetTest, APageInAHugeObjectStreamDrawsUnderTheHandheldBudget) {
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
    const Run small = Show(file, "--platform pocketpc --budget 10485760", std::string(c.name) + "-small");
    const Run large = Show(file, "--platform pocketpc --budget 1073741824", std::string(c.name) + "-large");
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

// Without --budget, the Pocket PC and the Smartphone run with the handheld's budget (10 MB
// and three 240 x 320 screens): the file does not open there, as with that budget given,
// while the desktop's budget opens it, and --budget still overrides the handheld's.
TEST_F(ProgramMemoryBudgetTest, HandheldPlatformsTakeTheHandheldBudget) {
  const std::string file = scratch_.File("large_page.pdf");
  std::ofstream(file, std::ios::binary) << LargePageDictionaryFile();
  const struct {
    const char* options;
    bool opens;
  } cases[] = {
      {"--platform pocketpc", false},
      {"--platform smartphone", false},
      {"--platform pocketpc --budget 11407360", false},
      {"--platform smartphone --screen 240x320 --budget 11407360", false},
      {"", true},
      {"--platform pocketpc --budget 1073741824", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const Run run = Show(file, c.options, "large_page");
    if (c.opens) {
      EXPECT_EQ(run.exit_code, 0) << run.errors;
      EXPECT_EQ(run.errors, "");
      ASSERT_TRUE(run.screen.has_value());
      EXPECT_TRUE(HasBluePixel(*run.screen)) << "the page is not shown";
    } else {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_NE(run.errors.find("out of memory"), std::string::npos) << run.errors;
    }
  }
}

}  // namespace
}  // namespace scryva::program_budget
