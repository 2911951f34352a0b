// The password algorithms over the Encrypt dictionaries of real files. Keys are those that qpdf
// reports for the same passwords.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "pdf/security/standard_encryption.h"
#include "scryva_build_paths.h"
#include "tests/pdf/security/encrypt_values_text.h"
#include "tests/pdf/security/pdf_text_reader.h"
#include "tests/pdf/security/test_bytes.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::AsBytes;
using testing::TextValue;
using testing::ToHex;

// The Encrypt dictionary of a raw file, direct or indirect, and the trailer (or cross-reference
// stream) that holds it, which also holds the ID.
struct EncryptionText {
  TextValue trailer;
  TextValue encrypt;
};

std::optional<EncryptionText> ReadEncryption(const std::string& file) {
  std::vector<TextValue> trailers;
  for (size_t at = file.find("trailer"); at != std::string::npos;
       at = file.find("trailer", at + 1)) {
    if (auto dict = testing::PdfTextReader(file, at + 7).Read()) trailers.push_back(*dict);
  }
  const std::vector<testing::RawObject> objects = testing::ReadRawObjects(file);
  for (const testing::RawObject& object : objects) trailers.push_back(object.dict);
  for (const TextValue& trailer : trailers) {
    const TextValue* ref = trailer.Find("Encrypt");
    if (ref && ref->kind == TextValue::Kind::kDict) return EncryptionText{trailer, *ref};
    if (!ref || ref->kind != TextValue::Kind::kReference) continue;
    std::optional<TextValue> encrypt;
    for (const testing::RawObject& object : objects) {
      if (object.number == ref->integer) encrypt = object.dict;
    }
    if (encrypt) return EncryptionText{trailer, *encrypt};
  }
  return std::nullopt;
}

struct CorpusCase {
  const char* file;
  const char* password;
  int32_t revision;
  size_t key_size;  // 0: the revision is refused
  const char* key;  // as qpdf reports it; empty where qpdf cannot open the file
};

constexpr CorpusCase kCases[] = {
    // 48-bit keys with crypt filters and metadata in the clear. qpdf refuses the empty
    // password here; "U" matches it in 16 bytes, which no wrong key does by chance.
    {"issue19484_2.pdf", "", 4, 6, ""},
    // AES crypt filters derive their keys the same way as RC4 ones.
    {"bug1782186.pdf", "Hello", 4, 16, "45b90efe719b22e11be145ecc5bf4039"},
    {"issue3371.pdf", "ELXRTQWS", 4, 16, "e5be78afae97dcf29289514559d9be8e"},
    {"auth-event-ef-open.pdf", "", 6, 0, ""},
    {"encrypted-attachment.pdf", "", 6, 0, ""},
    {"issue6010_1.pdf", "abc", 6, 0, ""},
    {"print_protection.pdf", "", 6, 0, ""},
};

TEST(StandardEncryptionCorpusTest, RealFiles) {
  if (std::string(SCRYVA_CORPUS_DIR).empty()) GTEST_SKIP() << "no corpus";
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  for (const CorpusCase& c : kCases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(std::string(SCRYVA_CORPUS_DIR) + "/pdfjs/" + c.file, std::ios::binary);
    ASSERT_TRUE(in.good());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::optional<EncryptionText> found = ReadEncryption(bytes.str());
    ASSERT_TRUE(found.has_value());
    const testing::EncryptValuesText text(found->encrypt, found->trailer.Find("ID"));
    ASSERT_EQ(text.values.revision, c.revision);
    if (c.key_size == 0) {
      EXPECT_RUNTIME_ERROR(ctx, StandardEncryption(ctx, text.values), kUnsupported);
      continue;
    }
    EXPECT_NO_ENGINE_ERROR(ctx, {
      StandardEncryption encryption(ctx, text.values);
      const auto match = encryption.Authenticate(ctx, AsBytes(c.password));
      ASSERT_TRUE(match.has_value());
      EXPECT_EQ(match->file_key.Size(), c.key_size);
      if (*c.key) {
        EXPECT_EQ(ToHex(match->file_key.Bytes()), c.key);
      }
      const std::string wrong = std::string(c.password) + "x";
      EXPECT_FALSE(encryption.Authenticate(ctx, AsBytes(wrong)).has_value());
    });
  }
}

}  // namespace
}  // namespace scryva
