#include "tests/support/unopenable_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include <gtest/gtest.h>

#include "tests/support/test_pdf_writer.h"

namespace scryva::testing {
namespace {

bool WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// Bytes from a fixed generator, so every run tests the same file: no "%PDF" can occur in
// them, since no byte is below 0x80.
std::string RandomBytes(size_t count) {
  std::string bytes;
  uint32_t state = 0x2545F491u;
  for (size_t i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    bytes.push_back(static_cast<char>(0x80 | (state & 0x7F)));
  }
  return bytes;
}

std::string PlainDocument() {
  TestPdfWriter writer;
  writer.AddSimpleDocument(1);
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

}  // namespace

std::optional<std::string> UnprivilegedPrefix(const std::string& program) {
  if (::geteuid() != 0) return std::string();
  const std::string prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  if (RunCommand(prefix + "test -x " + ShellQuote(program)).exit_code != 0) return std::nullopt;
  return prefix;
}

std::vector<UnopenableFile> MakeUnopenableFiles(const ScratchDirectory& scratch,
                                                const std::optional<std::string>& unprivileged) {
  std::vector<UnopenableFile> files;
  const auto add = [&](const std::string& name, const std::string& path, const std::string& reason,
                       bool made) {
    EXPECT_TRUE(made) << name;
    files.push_back({name, path, "", reason, false});
  };
  add("missing file", scratch.File("missing.pdf"), "not found", true);
  const std::string folder = scratch.File("folder.pdf");
  add("folder", folder, "not a PDF", ::mkdir(folder.c_str(), 0755) == 0);
  const std::string pipe = scratch.File("pipe.pdf");
  add("named pipe", pipe, "not a PDF", ::mkfifo(pipe.c_str(), 0644) == 0);
  const std::string empty = scratch.File("empty.pdf");
  add("empty file", empty, "not a PDF", WriteBytes(empty, ""));
  const std::string text = scratch.File("text.pdf");
  add("text file", text, "not a PDF", WriteBytes(text, "This is a letter, not a document.\n"));
  const std::string random = scratch.File("random.pdf");
  add("random bytes", random, "not a PDF", WriteBytes(random, RandomBytes(4096)));
  // The last cross-reference offset points past the end of the file.
  std::string broken = PlainDocument();
  const size_t startxref = broken.rfind("startxref");
  broken = broken.substr(0, startxref) + "startxref\n999999\n%%EOF\n";
  const std::string damaged = scratch.File("broken-xref.pdf");
  add("broken cross-reference", damaged, "damaged", WriteBytes(damaged, broken));

  if (ToolAvailable("qpdf")) {
    const std::string plain = scratch.File("plain.pdf");
    const std::string locked = scratch.File("rc4.pdf");
    const bool made =
        WriteBytes(plain, PlainDocument()) &&
        RunCommand("qpdf --allow-weak-crypto --encrypt secret owner 128 --use-aes=n -- " +
                   ShellQuote(plain) + " " + ShellQuote(locked)).exit_code == 0;
    add("RC4 without a password", locked, "needs a password", made);
    files.push_back({"RC4 with a wrong password", locked, "wrong", "wrong password", false});
  }
  if (unprivileged) {
    const std::string refused = scratch.File("unreadable.pdf");
    const bool made = WriteBytes(refused, PlainDocument()) && ::chmod(refused.c_str(), 0) == 0 &&
                      ::chmod(scratch.Path().c_str(), 0755) == 0;
    add("unreadable file", refused, "permission denied", made);
    files.back().unprivileged = true;
  }
  return files;
}

std::string ToolReason(const UnopenableFile& file) {
  return file.reason == "needs a password" ? file.reason + " (give it with --password)"
                                            : file.reason;
}

}  // namespace scryva::testing
