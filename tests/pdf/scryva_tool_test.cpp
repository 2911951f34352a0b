// scryva-tool's document commands, as benchmarks and checks run them: exact output formats,
// exit codes, and one error line for every failure.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/pdf/objects/raw_pdf.h"
#include "scryva_build_paths.h"
#include "tests/support/external_tools.h"
#include "tests/support/test_pdf_writer.h"

#ifndef SCRYVA_TOOL_PATH
#define SCRYVA_TOOL_PATH ""
#endif

namespace scryva {
namespace {

using testing::RunCommand;
using testing::ShellQuote;

struct ToolRun {
  int exit_code;
  std::string out;
  std::string err;
};

class ScryvaToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_TOOL_PATH).empty()) GTEST_SKIP() << "no scryva-tool";
    testing::TestPdfWriter writer;
    writer.AddSimpleDocument(3);
    writer.AddObject(20, "<< /A [0.5 -1 (a\\)b) <ff00> /N#20x] /B 21 0 R /C true /D null >>");
    writer.AddStream(21, "<< /Kind /Data >>", "some bytes", /*flate=*/true);
    writer.AddObject(22, "(g2)", /*generation=*/2);
    // Reals come back as the shortest text that reads as the same value.
    writer.AddObject(23, "[0.1 -0.33333 12.50 -0.00002 32767.99998 40000.5 -99999.0 -0.0 1]");
    document_ = scratch_.File("doc.pdf");
    writer.WriteTo(document_);
  }

  ToolRun Run(const std::string& arguments) {
    const std::string err = scratch_.File("stderr");
    const auto result = RunCommand(ShellQuote(SCRYVA_TOOL_PATH) + " " + arguments + " 2>" +
                                   ShellQuote(err));
    return {result.exit_code, result.output, testing::ReadFileBytes(err)};
  }

  // A failure: exit 1, nothing or a summary on standard output, one "error: " line.
  static bool IsOneErrorLine(const ToolRun& run) {
    return run.exit_code == 1 && run.err.rfind("error: ", 0) == 0 &&
           run.err.find('\n') == run.err.size() - 1;
  }

  testing::ScratchDirectory scratch_;
  std::string document_;
};

TEST_F(ScryvaToolTest, Info) {
  const ToolRun run = Run("info " + ShellQuote(document_));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "pages: 3\nversion: 1.7\nencrypted: no\n");
  EXPECT_EQ(run.err, "");
  // The password is accepted (and not needed).
  EXPECT_EQ(Run("info " + ShellQuote(document_) + " --password secret").out, run.out);
  EXPECT_EQ(Run("info --password=secret " + ShellQuote(document_)).out, run.out);
}

TEST_F(ScryvaToolTest, ObjectInPdfSyntax) {
  struct Case {
    std::string arguments;
    std::string expected;
  } cases[] = {
      {"1", "<< /Type /Catalog /Pages 2 0 R >>\n"},
      {"20", "<< /A [0.5 -1 (a\\)b) <ff00> /N#20x] /B 21 0 R /C true /D null >>\n"},
      {"21", "<< /Kind /Data /Length 18 /Filter /FlateDecode >>\n"},
      {"22", "(g2)\n"},       // whatever its generation
      {"22 2", "(g2)\n"},
      {"22 0", "null\n"},     // a generation that differs
      {"99", "null\n"},       // not in the file
      // 16.16 keeps about 4.8 digits: 0.33333 and 0.33332 are the same value, and the
      // shortest text of it is printed.
      {"23", "[0.1 -0.33332 12.5 -0.00002 32767.99995 32768.0 -32768.0 0 1]\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Run("object " + ShellQuote(document_) + " " + c.arguments);
    EXPECT_EQ(run.exit_code, 0) << c.arguments;
    EXPECT_EQ(run.out, c.expected) << c.arguments;
  }
}

TEST_F(ScryvaToolTest, CheckCountsObjectsAndStreams) {
  // Catalog, pages, 3 pages with their content streams, 20, 21 (a stream), 22 and 23.
  const ToolRun run = Run("check " + ShellQuote(document_));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "objects: 12 streams: 4 failed: 0\n");
}

TEST_F(ScryvaToolTest, CheckReportsFailedObjectsWithOneErrorLine) {
  std::string bytes = testing::ReadFileBytes(document_);
  bytes.replace(bytes.find("20 0 obj"), 8, "19 0 obj");
  const std::string damaged = scratch_.File("damaged.pdf");
  FILE* file = std::fopen(damaged.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  const ToolRun run = Run("check " + ShellQuote(damaged));
  EXPECT_EQ(run.out, "objects: 12 streams: 4 failed: 1\n");
  EXPECT_TRUE(IsOneErrorLine(run)) << run.err;
  EXPECT_EQ(run.err.rfind("error: 1 failed in " + damaged + ", the first: ", 0), 0u) << run.err;
  EXPECT_TRUE(run.err.ends_with(": malformed data (velantria_runtime 2)\n")) << run.err;
}

// A cross-reference stream may claim millions of entries in a few bytes of data: the entries
// past its data fail, block by block, without decoding it again for each; more numbers
// than any real file has are refused at once.
TEST_F(ScryvaToolTest, CheckOfEntriesPastTheDataEnds) {
  auto write = [&](const std::string& count) {
    testing::RawPdf pdf;
    const uint64_t catalog = pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    const uint64_t pages = pdf.Object(2, "<< /Type /Pages /Count 0 /Kids [] >>");
    std::vector<testing::StreamEntry> entries = {{0, 0, 0}, {1, catalog, 0}, {1, pages, 0}};
    for (int i = 0; i < 2000; ++i) entries.push_back({0, 0, 0});
    const uint64_t at = pdf.Stream(3, "/Type /XRef /W [1 4 1] /Index [0 " + count + "] /Root 1 0 R",
                                   testing::XRefStreamData({1, 4, 1}, entries));
    pdf.StartXRef(at);
    const std::string path = scratch_.File("claims" + count + ".pdf");
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return path;
    std::fwrite(pdf.Bytes().data(), 1, pdf.Bytes().size(), file);
    std::fclose(file);
    return path;
  };
  const std::string claims = write("7000000");
  const ToolRun run = Run("check " + ShellQuote(claims));
  // Every block of 128 entries from the one where the data ends (1920..2047) fails once.
  EXPECT_EQ(run.out, "objects: 2 streams: 0 failed: 54673\n");
  EXPECT_TRUE(IsOneErrorLine(run)) << run.err;
  EXPECT_EQ(Run("info " + ShellQuote(claims)).out, "pages: 0\nversion: 1.7\nencrypted: no\n");

  const ToolRun too_many = Run("check " + ShellQuote(write("9000000")));
  EXPECT_EQ(too_many.out, "");
  EXPECT_TRUE(IsOneErrorLine(too_many)) << too_many.err;
  EXPECT_NE(too_many.err.find("more than 8388608 objects"), std::string::npos) << too_many.err;
}

TEST_F(ScryvaToolTest, FailuresAreOneErrorLine) {
  const std::string missing = scratch_.File("missing.pdf");
  const std::string not_pdf = scratch_.File("not.pdf");
  FILE* file = std::fopen(not_pdf.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("hello\n", file);
  std::fclose(file);
  for (const std::string command : {"info", "check"}) {
    const ToolRun absent = Run(command + " " + ShellQuote(missing));
    EXPECT_TRUE(IsOneErrorLine(absent)) << absent.err;
    EXPECT_EQ(absent.err, "error: cannot open " + missing + ": not found\n");
    const ToolRun garbage = Run(command + " " + ShellQuote(not_pdf));
    EXPECT_TRUE(IsOneErrorLine(garbage)) << garbage.err;
    EXPECT_EQ(garbage.err, "error: cannot open " + not_pdf + ": not a PDF\n");
  }
  EXPECT_TRUE(IsOneErrorLine(Run("object " + ShellQuote(not_pdf) + " 1")));
}

// A page number past the document's last page is the caller's mistake, said as such by every
// command that takes one, not as damage of the file; nothing is written for it.
TEST_F(ScryvaToolTest, APagePastTheLastIsOutOfRange) {
  const std::string out = scratch_.File("page.png");
  const std::string file = ShellQuote(document_);
  const struct {
    std::string arguments;
    std::string page;
  } cases[] = {
      {"render " + file + " 4 -o " + ShellQuote(out), "4"},
      {"text " + file + " 4", "4"},
      {"content " + file + " 9", "9"},
      {"reflow " + file + " 4 --blocks", "4"},
      {"reflow " + file + " 4 --width 200 -o " + ShellQuote(out), "4"},
      {"select " + file + " 5 0 0 300 300", "5"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Run(c.arguments);
    EXPECT_TRUE(IsOneErrorLine(run)) << c.arguments << ": " << run.err;
    EXPECT_EQ(run.err, "error: finding page " + c.page + " of " + document_ +
                           ": out of range (velantria_runtime 1)\n")
        << c.arguments;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
  }
  // The last page itself is found.
  EXPECT_EQ(Run("text " + file + " 3").exit_code, 0);
}

TEST_F(ScryvaToolTest, UsageErrorsExitWith2) {
  for (const std::string arguments : {"", "nonsense", "info", "info a b", "object f", "object f x",
                                      "object f 1 2 3", "object f -1", "check --unknown f",
                                      "info f --password"}) {
    EXPECT_EQ(Run(arguments).exit_code, 2) << arguments;
  }
}

// Every document command takes --password; without the password that opens the file, or for
// a method the engine cannot decrypt, it fails with one error line that says why.
TEST_F(ScryvaToolTest, EncryptedFilesOpenWithTheirPassword) {
  if (!testing::ToolAvailable("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  auto encrypt = [&](const std::string& name, const std::string& options) {
    const std::string path = scratch_.File(name);
    const auto made = RunCommand("qpdf --allow-weak-crypto --encrypt " + options + " -- " +
                                 ShellQuote(document_) + " " + ShellQuote(path) + "; echo $?");
    EXPECT_EQ(made.output, "0\n") << options;
    return path;
  };
  const std::string rc4 = encrypt("rc4.pdf", "user owner 128 --use-aes=n");
  const std::string open = encrypt("open.pdf", "'' owner 40");
  const std::string aes = encrypt("aes.pdf", "user owner 128 --use-aes=y");
  const std::string aes256 = encrypt("aes256.pdf", "user owner 256");

  for (const char* command : {"info", "check"}) {
    for (const std::string& arguments :
         {rc4 + " --password user", rc4 + " --password=owner", open, open + " --password owner"}) {
      const ToolRun run = Run(std::string(command) + " " + arguments);
      EXPECT_EQ(run.exit_code, 0) << command << " " << arguments << ": " << run.err;
      EXPECT_EQ(run.err, "");
    }
  }
  EXPECT_EQ(Run("info " + rc4 + " --password user").out, "pages: 3\nversion: 1.7\nencrypted: yes\n");

  const std::string needed = "needs a password (give it with --password)";
  struct Refusal {
    std::string command;
    std::string file;
    std::string options;
    std::string reason;
  };
  const Refusal refusals[] = {
      {"check", rc4, "", needed},
      {"info", rc4, " --password wrong", "wrong password"},
      {"object", rc4, " 1 --password User", "wrong password"},
      {"stream", rc4, " 1 --password ''", needed},
      {"check", open, " --password wrong", "wrong password"},
      {"check", aes, " --password user", "unsupported encryption"},
      {"info", aes, "", "unsupported encryption"},
      {"check", aes256, " --password user", "unsupported encryption"},
      {"stream", aes256, " 1 --password owner", "unsupported encryption"},
  };
  for (const Refusal& refusal : refusals) {
    const std::string arguments = refusal.command + " " + refusal.file + refusal.options;
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exit_code, 1) << arguments;
    EXPECT_EQ(run.err, "error: cannot open " + refusal.file + ": " + refusal.reason + "\n")
        << arguments;
    EXPECT_EQ(run.out, "") << arguments;
  }
}

}  // namespace
}  // namespace scryva
