// Authenticating whole documents: files that qpdf encrypts (RC4 at every revision, AES refused),
// hand-written Encrypt dictionaries that are damaged or name what the engine cannot read, and
// the document's caches across authentications.

#include "pdf/security/authenticate_document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/stream_data.h"
#include "pdf/security/security_handler.h"
#include "pdf/security/standard_security_handler.h"
#include "tests/support/engine_scope.h"
#include "tests/support/external_tools.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva {
namespace {

using testing::RunCommand;
using testing::ShellQuote;

constexpr char kContent[] = "BT /F1 12 Tf 20 100 Td (Hello, hidden world) Tj ET";
constexpr char kTitle[] = "Secret title";
constexpr char kMetadata[] = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><title>Shown</title></x:xmpmeta>";

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A one-page document whose content stream and Info title are what encryption hides, with
// a metadata stream that a writer may leave readable.
std::string PlainDocument() {
  testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
  writer.AddStream(4, "<< >>", kContent, /*flate=*/true);
  writer.AddObject(5, std::string("<< /Title (") + kTitle + ") /Keywords [(one) <00ff10>] >>");
  writer.AddStream(6, "<< /Type /Metadata /Subtype /XML >>", kMetadata, /*flate=*/false);
  writer.SetTrailer("/Root 1 0 R /Info 5 0 R");
  return writer.Finish();
}

// A document in memory; it keeps its bytes alive for the data source.
class OpenedDocument {
 public:
  OpenedDocument(EngineContext& ctx, std::string bytes) : bytes_(std::move(bytes)) {
    document_ = MakeAccounted<PdfDocument>(
        ctx, ctx,
        MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(bytes_.data()),
                                      bytes_.size()));
  }
  PdfDocument& operator*() { return *document_; }
  PdfDocument* operator->() { return document_.get(); }

 private:
  std::string bytes_;
  AccountedPtr<PdfDocument> document_;
};

std::string PageContent(PdfDocument& document) {
  const PdfObject page = document.GetCatalog().GetDictionary("Pages").GetArray("Kids").At(0);
  ProviderHandle provider = OpenStreamData(page.GetRequired("Contents"));
  const std::vector<uint8_t> bytes = testing::ReadAllBlocks(*provider);
  return std::string(bytes.begin(), bytes.end());
}

std::string Title(PdfDocument& document) {
  return std::string(document.GetTrailer().GetDictionary("Info").GetString("Title").StringBytes());
}

std::string EncryptEntry(PdfDocument& document, const char* key) {
  return std::string(document.GetTrailer().GetDictionary("Encrypt").GetString(key).StringBytes());
}

class AuthenticateDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ToolAvailable("qpdf")) GTEST_SKIP() << "qpdf is not installed";
    plain_ = scratch_.File("plain.pdf");
    const std::string bytes = PlainDocument();
    FILE* file = std::fopen(plain_.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }

  // The plain document rewritten by qpdf with `options` (which name the encryption).
  std::string Encrypted(const std::string& options) {
    const std::string out = scratch_.File("encrypted.pdf");
    const auto run = RunCommand("qpdf --allow-weak-crypto " + options + " " + ShellQuote(plain_) +
                                " " + ShellQuote(out) + "; echo $?");
    EXPECT_EQ(run.output, "0\n") << options;
    return testing::ReadFileBytes(out);
  }

  EngineContext& ctx() { return engine_.Context(); }

  testing::TestEngine engine_;
  testing::ScratchDirectory scratch_;
  std::string plain_;
};

struct Rc4Case {
  const char* options;
  int32_t revision;
  size_t key_length;
};

void PrintTo(const Rc4Case& c, std::ostream* out) { *out << c.options; }

class Rc4DocumentTest : public AuthenticateDocumentTest,
                        public ::testing::WithParamInterface<Rc4Case> {};

// Both passwords open the document with the same file key; strings and stream data read as
// they were written; the user's permission word keeps the printing restriction, the owner's
// grants everything.
TEST_P(Rc4DocumentTest, UserAndOwnerPasswordsReadThePlainText) {
  const std::string bytes = Encrypted(GetParam().options);
  CryptKey keys[2];
  int index = 0;
  for (const char* password : {"user", "owner"}) {
    SCOPED_TRACE(password);
    OpenedDocument document(ctx(), bytes);
    testing::RunInEngine(ctx(), [&] {
      EXPECT_TRUE(document->IsEncrypted());
      ASSERT_TRUE(AuthenticateDocument(*document, kStandardHandlerName, Bytes(password)));
      EXPECT_TRUE(document->PasswordUsable());
      EXPECT_TRUE(document->CanDecryptStreams());
      EXPECT_EQ(document->SecurityFilter()->NameText(), "Standard");
      const auto* handler = dynamic_cast<const StandardSecurityHandler*>(document->Handler());
      ASSERT_NE(handler, nullptr);
      EXPECT_EQ(handler->Revision(), GetParam().revision);
      EXPECT_EQ(handler->KeyLength(), GetParam().key_length);
      keys[index++] = handler->FileKey();
      if (std::string(password) == "owner") {
        EXPECT_EQ(handler->Permissions(), -4);
      } else {
        EXPECT_EQ(handler->Permissions() & 4, 0) << "printing was denied";
      }
      EXPECT_EQ(PageContent(*document), kContent);
      EXPECT_EQ(Title(*document), kTitle);
      const PdfObject keywords = document->GetTrailer().GetDictionary("Info").GetArray("Keywords");
      EXPECT_EQ(keywords.At(0).StringBytes(), "one");
      EXPECT_EQ(keywords.At(1).StringBytes(), std::string("\x00\xff\x10", 3));
      // A second call answers at once, whatever it is given.
      EXPECT_TRUE(AuthenticateDocument(*document, kStandardHandlerName, Bytes("wrong")));
    });
  }
  EXPECT_EQ(keys[0], keys[1]);
  EXPECT_FALSE(keys[0].IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Revisions, Rc4DocumentTest,
    ::testing::Values(Rc4Case{"--encrypt user owner 40 --print=n --", 2, 5},
                      Rc4Case{"--encrypt user owner 128 --use-aes=n --print=none --", 3, 16},
                      Rc4Case{"--encrypt user owner 128 --use-aes=n --force-V4 --print=none --",
                              4, 16},
                      // Object streams and a cross-reference stream, linearized.
                      Rc4Case{"--object-streams=generate --linearize --encrypt user owner 128 "
                              "--use-aes=n --print=none --",
                              3, 16}));

TEST_F(AuthenticateDocumentTest, WrongPasswordDecryptsNothingUntilTheRightOneComes) {
  OpenedDocument document(ctx(), Encrypted("--encrypt user owner 128 --use-aes=n --"));
  testing::RunInEngine(ctx(), [&] {
    const std::string stored_owner = EncryptEntry(*document, "O");
    for (const char* wrong : {"", "User", "user ", "owner\n"}) {
      EXPECT_FALSE(AuthenticateDocument(*document, kStandardHandlerName, Bytes(wrong))) << wrong;
      EXPECT_TRUE(document->PasswordUsable());
      EXPECT_FALSE(document->Handler()->IsAuthenticated());
      EXPECT_FALSE(document->CanDecryptStreams());
      // Strings stay as stored, stream data is refused: nothing passes for plain text.
      EXPECT_NE(Title(*document), kTitle);
      EXPECT_RUNTIME_ERROR(ctx(), PageContent(*document), kUnsupported);
      EXPECT_EQ(EncryptEntry(*document, "O"), stored_owner);
    }
    ASSERT_TRUE(AuthenticateDocument(*document, kStandardHandlerName, Bytes("owner")));
    EXPECT_EQ(Title(*document), kTitle);
    EXPECT_EQ(PageContent(*document), kContent);
    EXPECT_EQ(EncryptEntry(*document, "O"), stored_owner);
  });
}

TEST_F(AuthenticateDocumentTest, EmptyUserPasswordOpensWithoutAPassword) {
  for (const char* options : {"--encrypt '' owner 40 --", "--encrypt '' owner 128 --use-aes=n --",
                              "--encrypt '' owner 128 --use-aes=n --force-V4 --"}) {
    SCOPED_TRACE(options);
    OpenedDocument document(ctx(), Encrypted(options));
    testing::RunInEngine(ctx(), [&] {
      ASSERT_TRUE(AuthenticateDocument(*document, kStandardHandlerName, Bytes("")));
      EXPECT_EQ(document->Handler()->Permissions(), -4);  // qpdf restricts nothing here
      EXPECT_EQ(PageContent(*document), kContent);
      EXPECT_EQ(Title(*document), kTitle);
    });
  }
}

std::string Metadata(PdfDocument& document) {
  ProviderHandle provider = OpenStreamData(document.GetCatalog().GetRequired("Metadata"));
  const std::vector<uint8_t> bytes = testing::ReadAllBlocks(*provider);
  return std::string(bytes.begin(), bytes.end());
}

// With EncryptMetadata false the metadata stream is stored as it is and must not be run
// through the stream cipher; with the default it is encrypted like any stream.
TEST_F(AuthenticateDocumentTest, MetadataReadsTheSameWhetherLeftInClearOrEncrypted) {
  for (const bool clear : {true, false}) {
    SCOPED_TRACE(clear ? "cleartext metadata" : "encrypted metadata");
    const std::string bytes =
        Encrypted(std::string("--encrypt user owner 128 --use-aes=n --force-V4 ") +
                  (clear ? "--cleartext-metadata " : "") + "--");
    EXPECT_EQ(bytes.find(kMetadata) != std::string::npos, clear);
    OpenedDocument document(ctx(), bytes);
    testing::RunInEngine(ctx(), [&] {
      ASSERT_TRUE(AuthenticateDocument(*document, kStandardHandlerName, Bytes("user")));
      EXPECT_EQ(Metadata(*document), kMetadata);
      EXPECT_EQ(PageContent(*document), kContent);
    });
  }
}

// Keys live in each object's decryptor: objects that a purge lets go are read again with the
// handler's keys, the Encrypt dictionary always as stored, so that a later authentication
// (after a wrong password) still finds the password checks intact.
TEST_F(AuthenticateDocumentTest, PurgedObjectsReadAgainWithTheCurrentKeys) {
  OpenedDocument document(ctx(), Encrypted("--object-streams=generate --encrypt user owner 128 "
                                           "--use-aes=n --"));
  testing::RunInEngine(ctx(), [&] {
    const std::string stored_user = EncryptEntry(*document, "U");
    EXPECT_FALSE(AuthenticateDocument(*document, kStandardHandlerName, Bytes("nobody")));
    // The title lies in an object stream, whose data cannot be read yet.
    EXPECT_RUNTIME_ERROR(ctx(), Title(*document), kUnsupported);
    ctx().Caches().PurgeCaches(0, true);
    EXPECT_EQ(EncryptEntry(*document, "U"), stored_user);
    ctx().Caches().PurgeCaches(0, true);
    ASSERT_TRUE(AuthenticateDocument(*document, kStandardHandlerName, Bytes("user")));
    EXPECT_EQ(Title(*document), kTitle);
    for (int round = 0; round < 2; ++round) {
      ctx().Caches().PurgeCaches(0, true);
      EXPECT_EQ(document->CachedObjectStreamCount(), 0u);
      EXPECT_EQ(EncryptEntry(*document, "U"), stored_user);
      EXPECT_EQ(PageContent(*document), kContent);
      EXPECT_EQ(Title(*document), kTitle);
    }
  });
}

// Objects read before authentication (as stored) are not kept: the new handler reads them
// again.
TEST_F(AuthenticateDocumentTest, ObjectsReadBeforeAuthenticationAreReadAgain) {
  OpenedDocument document(ctx(), Encrypted("--encrypt user owner 40 --"));
  testing::RunInEngine(ctx(), [&] {
    EXPECT_NE(Title(*document), kTitle);
    ASSERT_TRUE(AuthenticateDocument(*document, kStandardHandlerName, Bytes("user")));
    EXPECT_EQ(Title(*document), kTitle);
  });
}

TEST_F(AuthenticateDocumentTest, AesIsUnsupported) {
  {
    // AESV2 crypt filters acting at open: the unsupported handler, which no password opens.
    OpenedDocument document(ctx(), Encrypted("--encrypt user owner 128 --use-aes=y --"));
    testing::RunInEngine(ctx(), [&] {
      for (const char* password : {"", "user", "owner"}) {
        EXPECT_FALSE(AuthenticateDocument(*document, kStandardHandlerName, Bytes(password)));
        EXPECT_FALSE(document->PasswordUsable());
        EXPECT_EQ(document->SecurityFilter()->NameText(), "Standard");
        EXPECT_EQ(document->Handler()->Permissions(), 0);
        EXPECT_RUNTIME_ERROR(ctx(), PageContent(*document), kUnsupported);
      }
    });
  }
  // Revision 6: refused when the handler is built.
  OpenedDocument document(ctx(), Encrypted("--encrypt user owner 256 --"));
  testing::RunInEngine(ctx(), [&] {
    EXPECT_RUNTIME_ERROR(ctx(), AuthenticateDocument(*document, kStandardHandlerName, Bytes("user")),
                         kUnsupported);
    EXPECT_EQ(document->Handler(), nullptr);
  });
}

// Some writers store "P" as the unsigned reading of the word: 4294967292 is -4. The file key
// depends on the word, so a misread one fails the password.
TEST_F(AuthenticateDocumentTest, UnsignedPermissionWordIsTakenModulo2To32) {
  std::string bytes = Encrypted("--encrypt user owner 128 --use-aes=n --print=none --");
  size_t at = bytes.find("/P -");
  ASSERT_NE(at, std::string::npos);
  size_t end = at + 4;
  while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
  const int64_t magnitude = std::stoll(bytes.substr(at + 4, end - at - 4));
  const std::string unsigned_entry = "/P " + std::to_string((int64_t{1} << 32) - magnitude);
  int64_t growth = static_cast<int64_t>(unsigned_entry.size()) - static_cast<int64_t>(end - at);
  bytes.replace(at, end - at, unsigned_entry);
  // Offsets must stay: white space before the dictionary's other keys makes room.
  const size_t object_start = bytes.rfind(" obj", at);
  for (size_t i = object_start; growth > 0 && i + 1 < bytes.size(); ++i) {
    if (bytes[i] == ' ' && bytes[i + 1] == '/' && i != at - 1) {
      bytes.erase(i, 1);
      --growth;
      if (i < at) --at;
    }
  }
  ASSERT_EQ(growth, 0);
  OpenedDocument document(ctx(), bytes);
  testing::RunInEngine(ctx(), [&] {
    ASSERT_TRUE(AuthenticateDocument(*document, kStandardHandlerName, Bytes("user")));
    EXPECT_EQ(PageContent(*document), kContent);
  });
}

// --- Encrypt dictionaries written by hand

struct EncryptCase {
  const char* name;
  const char* encrypt;  // the Encrypt dictionary, object 9
  const char* outcome;  // "refused", "opened", "unsupported" or "error N"
  const char* handler = "Standard";
};

void PrintTo(const EncryptCase& c, std::ostream* out) { *out << c.name; }

#define HEX32 "<00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff>"
#define HEX31 "<00112233445566778899aabbccddeeff00112233445566778899aabbccddee>"
#define STD "/Filter /Standard "
#define R3 STD "/R 3 /O " HEX32 " /U " HEX32 " /P -4 "
#define V4 STD "/V 4 /R 4 /O " HEX32 " /U " HEX32 " /P -4 "

class EncryptDictionaryTest : public ::testing::TestWithParam<EncryptCase> {
 protected:
  EngineContext& ctx() { return engine_.Context(); }
  testing::TestEngine engine_;
};

TEST_P(EncryptDictionaryTest, Outcome) {
  testing::TestPdfWriter writer;
  writer.AddSimpleDocument(1);
  writer.AddObject(9, GetParam().encrypt);
  writer.SetTrailer("/Root 1 0 R /Encrypt 9 0 R /ID [<0102030405060708090a0b0c0d0e0f10> <00>]");
  OpenedDocument document(ctx(), writer.Finish());
  std::string outcome;
  const auto error = testing::CaptureError(ctx(), [&] {
    const bool opened = AuthenticateDocument(*document, GetParam().handler, Bytes(""));
    outcome = opened ? "opened" : document->PasswordUsable() ? "refused" : "unsupported";
  });
  if (error) outcome = "error " + std::to_string(error->code);
  EXPECT_EQ(outcome, GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncryptDictionaryTest,
    ::testing::Values(
        EncryptCase{"WellFormed", "<< " R3 ">>", "refused"},
        EncryptCase{"LengthAbsentIs40Bits", "<< " R3 "/V 1 >>", "refused"},
        EncryptCase{"ShortUserValue", "<< " STD "/R 3 /O " HEX32 " /U <0011> /P -4 >>", "refused"},
        EncryptCase{"NotADictionary", "42", "error 2"},
        EncryptCase{"FilterMissing", "<< /R 3 /O " HEX32 " /U " HEX32 " /P -4 >>", "error 2"},
        EncryptCase{"FilterNotAName", "<< /Filter (Standard) /R 3 /O " HEX32 " /U " HEX32
                                      " /P -4 >>",
                    "error 2"},
        EncryptCase{"OwnerMissing", "<< " STD "/R 3 /U " HEX32 " /P -4 >>", "error 2"},
        EncryptCase{"OwnerNotAString", "<< " STD "/R 3 /O 5 /U " HEX32 " /P -4 >>", "error 2"},
        EncryptCase{"Owner31Bytes", "<< " STD "/R 3 /O " HEX31 " /U " HEX32 " /P -4 >>",
                    "error 2"},
        EncryptCase{"UserMissing", "<< " STD "/R 3 /O " HEX32 " /P -4 >>", "error 2"},
        EncryptCase{"UserNotAString", "<< " STD "/R 3 /O " HEX32 " /U /X /P -4 >>", "error 2"},
        EncryptCase{"PermissionsMissing", "<< " STD "/R 3 /O " HEX32 " /U " HEX32 " >>",
                    "error 2"},
        EncryptCase{"PermissionsNotAnInteger", "<< " STD "/R 3 /O " HEX32 " /U " HEX32
                                               " /P -4.0 >>",
                    "error 2"},
        EncryptCase{"RevisionMissing", "<< " STD "/O " HEX32 " /U " HEX32 " /P -4 >>", "error 2"},
        EncryptCase{"RevisionNotAnInteger", "<< " STD "/R /3 /O " HEX32 " /U " HEX32 " /P -4 >>",
                    "error 2"},
        EncryptCase{"VersionNotAnInteger", "<< " R3 "/V (4) >>", "error 2"},
        EncryptCase{"LengthNotAnInteger", "<< " R3 "/Length /128 >>", "error 2"},
        EncryptCase{"Revision1", "<< " STD "/R 1 /O " HEX32 " /U " HEX32 " /P -4 >>", "error 5"},
        EncryptCase{"Revision5", "<< " STD "/V 5 /R 5 /O " HEX32 " /U " HEX32 " /P -4 >>",
                    "error 5"},
        EncryptCase{"Revision6", "<< " STD "/V 5 /R 6 /O " HEX32 " /U " HEX32 " /P -4 >>",
                    "error 5"},
        EncryptCase{"Length44", "<< " R3 "/Length 44 >>", "error 5"},
        EncryptCase{"Length256", "<< " R3 "/Length 256 >>", "error 5"},
        EncryptCase{"OtherFilter", "<< /Filter /Adobe.PubSec /R 3 >>", "unsupported"},
        EncryptCase{"OtherHandlerAskedFor", "<< " R3 ">>", "unsupported", "Private"},
        EncryptCase{"AesAtOpen", "<< " V4 "/CF << /StdCF << /CFM /AESV2 >> >> >>", "unsupported"},
        EncryptCase{"Aes256AtOpen",
                    "<< " V4 "/CF << /A << /CFM /V2 >> /B << /AuthEvent /DocOpen /CFM /AESV3 >> "
                    ">> >>",
                    "unsupported"},
        EncryptCase{"AesForAttachmentsOnly",
                    "<< " V4 "/CF << /StdCF << /AuthEvent /EFOpen /CFM /AESV2 >> >> >>", "opened"},
        EncryptCase{"NoneAtOpen", "<< " V4 "/CF << /StdCF << /CFM /None >> >> /StmF /StdCF >>",
                    "refused"},
        // Nothing read at open needs a key: any password opens the document.
        EncryptCase{"IdentityEverywhere",
                    "<< " V4 "/StmF /Identity /StrF /Identity "
                    "/CF << /StdCF << /AuthEvent /EFOpen /CFM /V2 >> >> >>",
                    "opened"}));

TEST(AuthenticateDocumentPlainTest, DocumentWithoutEncryptionIsAlwaysOpen) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::TestPdfWriter writer;
  writer.AddSimpleDocument(1);
  writer.SetTrailer("/Root 1 0 R");
  OpenedDocument document(ctx, writer.Finish());
  testing::RunInEngine(ctx, [&] {
    EXPECT_EQ(document->Handler(), nullptr);
    ASSERT_TRUE(AuthenticateDocument(*document, kStandardHandlerName, Bytes("anything")));
    EXPECT_TRUE(document->PasswordUsable());
    EXPECT_EQ(document->Handler()->Permissions(), -4);
    EXPECT_TRUE(document->SecurityFilter().IsEmpty());
    EXPECT_EQ(document->GetCatalog().GetDictionary("Pages").GetInt("Count"), 1);
  });
}

}  // namespace
}  // namespace scryva
