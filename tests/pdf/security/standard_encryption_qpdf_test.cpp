// Key derivation checked against qpdf, run as a black box: it encrypts a small file written
// here, prints the Encrypt dictionary and the trailer, and reports the file key it derives from
// a password. Skipped when qpdf is not installed.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/security/crypt_key.h"
#include "pdf/security/rc4.h"
#include "pdf/security/standard_encryption.h"
#include "tests/pdf/security/encrypt_values_text.h"
#include "tests/pdf/security/pdf_text_reader.h"
#include "tests/pdf/security/test_bytes.h"
#include "tests/support/test_engine.h"

extern char** environ;

namespace scryva {
namespace {

using testing::AsBytes;
using testing::PdfTextReader;
using testing::TextValue;
using testing::ToHex;

constexpr char kContent[] = "BT /F1 12 Tf 20 100 Td (Hello) Tj ET";
constexpr char kTitle[] = "Secret title";
// Enough objects that object numbers need more than one byte in the object keys.
constexpr int kFillers = 300;

// Runs a program with `args`, standard output into `out`, standard error discarded; answers
// its exit status (-1 when it could not be run).
int RunProgram(const std::vector<std::string>& args, std::string* out = nullptr) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<size_t>(got));
  }
  close(pipe_ends[0]);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  if (out) *out = std::move(output);
  return WEXITSTATUS(status);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A one-page file: the page's content stream, an Info dictionary with a title and filler
// dictionaries that each hold a string naming themselves.
std::string MakePlainPdf() {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /Fillers [",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(sizeof kContent - 1) + " >>\nstream\n" + kContent +
          "\nendstream",
      std::string("<< /Title (") + kTitle + ") >>",
  };
  for (int n = 0; n < kFillers; ++n) {
    objects[0] += " " + std::to_string(objects.size() + 1) + " 0 R";
    objects.push_back("<< /S (filler " + std::to_string(n) + ") >>");
  }
  objects[0] += " ] >>";
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t n = 0; n < objects.size(); ++n) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

class QpdfEncryptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunProgram({"qpdf", "--version"}) != 0) GTEST_SKIP() << "qpdf is not installed";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("scryva-" + std::to_string(getpid()) + "-" + info->name());
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "plain.pdf", std::ios::binary) << MakePlainPdf();
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Encrypts the plain file with qpdf's --encrypt arguments; answers the encrypted file's path.
  std::filesystem::path Encrypt(const std::string& user, const std::string& owner,
                                const std::vector<std::string>& options) {
    std::vector<std::string> args = {
        "qpdf", "--allow-weak-crypto", "--compress-streams=n", "--encrypt", user, owner};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("--");
    args.push_back((dir_ / "plain.pdf").string());
    const std::filesystem::path out = dir_ / "encrypted.pdf";
    args.push_back(out.string());
    EXPECT_EQ(RunProgram(args), 0) << "qpdf could not encrypt";
    return out;
  }

  std::filesystem::path dir_;
};

// qpdf's printing of one object, parsed.
TextValue ShowObject(const std::filesystem::path& file, const std::string& which,
                     const std::string& password) {
  std::string out;
  EXPECT_EQ(
      RunProgram({"qpdf", "--show-object=" + which, "--password=" + password, file.string()}, &out),
      0);
  std::optional<TextValue> value = PdfTextReader(out).Read();
  EXPECT_TRUE(value.has_value()) << out;
  return value.value_or(TextValue{});
}

// The value after "name = " in qpdf's encryption report.
std::string ReportLine(const std::string& report, const std::string& name) {
  const std::string prefix = name + " = ";
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  }
  return "";
}

struct QpdfCase {
  const char* name;
  int32_t revision;
  std::string user;
  std::string owner;
  std::vector<std::string> options;  // key length and what follows it
};

const QpdfCase kCases[] = {
    {"40-bit", 2, "usr", "own", {"40"}},
    {"40-bit, empty user password, restricted", 2, "", "own", {"40", "--print=n", "--modify=n"}},
    {"128-bit", 3, "user pass", "owner pass", {"128", "--use-aes=n"}},
    {"128-bit, empty user password, restricted", 3, "", "own",
     {"128", "--use-aes=n", "--print=none", "--extract=n", "--modify=none"}},
    {"128-bit, 32-byte user password", 3, "0123456789abcdef0123456789abcdef", "own",
     {"128", "--use-aes=n"}},
    {"128-bit, user and owner passwords alike", 3, "same", "same", {"128", "--use-aes=n"}},
    {"crypt filters", 4, "usr", "own", {"128", "--use-aes=n", "--force-V4"}},
    {"crypt filters, metadata in clear", 4, "usr", "own",
     {"128", "--use-aes=n", "--force-V4", "--cleartext-metadata", "--print=low"}},
};

TEST_F(QpdfEncryptionTest, PasswordsGiveQpdfsKeyAndDecryptStringsAndStreams) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  for (const QpdfCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = Encrypt(c.user, c.owner, c.options);
    const TextValue trailer = ShowObject(file, "trailer", c.owner);
    const TextValue* encrypt_ref = trailer.Find("Encrypt");
    ASSERT_TRUE(encrypt_ref && encrypt_ref->kind == TextValue::Kind::kReference);
    const TextValue encrypt = ShowObject(file, std::to_string(encrypt_ref->integer), c.owner);
    const testing::EncryptValuesText text(encrypt, trailer.Find("ID"));
    ASSERT_EQ(text.values.revision, c.revision);
    std::string report;
    ASSERT_EQ(RunProgram({"qpdf", "--show-encryption", "--show-encryption-key",
                          "--password=" + c.user, file.string()},
                         &report),
              0);
    const std::string qpdf_key = ReportLine(report, "Encryption key");
    ASSERT_FALSE(qpdf_key.empty()) << report;
    ASSERT_EQ(ReportLine(report, "P"), std::to_string(text.values.permissions));

    std::optional<PasswordMatch> user, owner;
    bool wrong_refused = false;
    bool too_long_refused = true;
    int32_t user_permissions = 0;
    EXPECT_NO_ENGINE_ERROR(ctx, {
      StandardEncryption encryption(ctx, text.values);
      user = encryption.Authenticate(ctx, AsBytes(c.user));
      owner = encryption.Authenticate(ctx, AsBytes(c.owner));
      wrong_refused = !encryption.Authenticate(ctx, AsBytes(c.user + "x")).has_value() &&
                      !encryption.Authenticate(ctx, AsBytes("x" + c.owner)).has_value();
      if (c.user.size() == kPaddedPasswordSize) {
        too_long_refused = !encryption.Authenticate(ctx, AsBytes(c.user + "!")).has_value();
      }
      user_permissions = encryption.UserPermissions();
    });
    ASSERT_TRUE(user.has_value());
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(ToHex(user->file_key.Bytes()), qpdf_key);
    EXPECT_EQ(ToHex(owner->file_key.Bytes()), qpdf_key);
    EXPECT_TRUE(owner->is_owner);
    EXPECT_EQ(owner->permissions, StandardEncryption::kAllPermissions);
    // The owner password is tried first: alike passwords open as the owner.
    EXPECT_EQ(user->is_owner, c.user == c.owner);
    EXPECT_EQ(user->permissions, c.user == c.owner ? -4 : user_permissions);
    EXPECT_TRUE(wrong_refused);
    EXPECT_TRUE(too_long_refused);

    // Every string and stream of the file decrypts with its object's key.
    const std::string bytes = ReadFile(file);
    bool content_seen = false;
    bool title_seen = false;
    std::set<std::string> fillers;
    int64_t largest_number = 0;
    for (const testing::RawObject& object : testing::ReadRawObjects(bytes)) {
      if (object.number == encrypt_ref->integer) continue;
      const CryptKey key = ComputeObjectKey(user->file_key, static_cast<uint32_t>(object.number),
                                            static_cast<uint32_t>(object.generation));
      auto decrypt = [&](std::span<const uint8_t> encrypted) {
        std::string plain(encrypted.size(), '\0');
        Rc4(key.Bytes()).Crypt(encrypted, reinterpret_cast<uint8_t*>(plain.data()));
        return plain;
      };
      if (object.stream_start) {
        const TextValue* length = object.dict.Find("Length");
        ASSERT_TRUE(length && length->kind == TextValue::Kind::kInteger);
        EXPECT_EQ(decrypt(AsBytes(bytes).subspan(*object.stream_start,
                                                 static_cast<size_t>(length->integer))),
                  kContent);
        content_seen = true;
      }
      if (const TextValue* title = object.dict.Find("Title")) {
        EXPECT_EQ(decrypt(title->bytes), kTitle);
        title_seen = true;
      }
      if (const TextValue* filler = object.dict.Find("S")) {
        fillers.insert(decrypt(filler->bytes));
        largest_number = std::max(largest_number, object.number);
      }
    }
    EXPECT_TRUE(content_seen);
    EXPECT_TRUE(title_seen);
    EXPECT_EQ(fillers.size(), static_cast<size_t>(kFillers));
    EXPECT_TRUE(fillers.count("filler 0") && fillers.count("filler 299"));
    EXPECT_GT(largest_number, 256);
  }
}

TEST_F(QpdfEncryptionTest, AesIsRefused) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  // 256-bit AES comes with revision 6, refused outright.
  const std::filesystem::path file = Encrypt("usr", "own", {"256"});
  const TextValue trailer = ShowObject(file, "trailer", "own");
  const TextValue* encrypt_ref = trailer.Find("Encrypt");
  ASSERT_TRUE(encrypt_ref && encrypt_ref->kind == TextValue::Kind::kReference);
  const TextValue encrypt = ShowObject(file, std::to_string(encrypt_ref->integer), "own");
  const testing::EncryptValuesText text(encrypt, trailer.Find("ID"));
  EXPECT_EQ(text.values.revision, 6);
  EXPECT_RUNTIME_ERROR(ctx, StandardEncryption(ctx, text.values), kUnsupported);
}

}  // namespace
}  // namespace scryva
