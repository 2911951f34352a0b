// The per-object decryptor: which key strings, stream data and named crypt filters take under
// the rules of each revision, and the RC4 stage it puts over stream data.

#include "pdf/security/crypt_filter_set.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pdf/objects/pdf_object.h"
#include "pdf/objects/pdf_value.h"
#include "pdf/security/rc4_decrypt_filter.h"
#include "pdf/security/standard_security_handler.h"
#include "tests/pdf/objects/document_test_support.h"
#include "tests/pdf/objects/parse_text.h"
#include "tests/support/engine_scope.h"
#include "tests/support/memory_provider.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

const std::vector<uint8_t> kKeyBytes = {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a};

std::vector<uint8_t> PlainText(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + i / 251);
  return bytes;
}

std::vector<uint8_t> Encrypt(std::vector<uint8_t> bytes, const CryptKey& key) {
  Rc4 cipher(key.Bytes());
  cipher.Crypt(bytes);
  return bytes;
}

PdfObject Parse(EngineContext& ctx, const std::string& text) {
  return PdfObject::FromLoaded(ctx, testing::ParseText(ctx, text), nullptr);
}

class CryptFilterSetTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine_.Context(); }
  testing::TestEngine engine_;
  const CryptKey key_{kKeyBytes};
};

// Decrypted in blocks of every size, across the upstream's block boundaries; a rewind starts
// the keystream again.
TEST_F(CryptFilterSetTest, Rc4StageDecryptsAcrossBlocksAndRewinds) {
  const std::vector<uint8_t> plain = PlainText(10000);
  for (const std::vector<size_t>& sizes :
       {std::vector<size_t>{4096}, {1, 7, 4095, 3000}, {10000}, {1}}) {
    testing::RunInEngine(ctx(), [&] {
      ProviderHandle provider = MakeCounted<testing::MemoryProvider>(ctx(), ctx(), Encrypt(plain, key_), sizes);
      WrapDecryptFilter(ctx(), provider, key_);
      EXPECT_EQ(testing::ReadAllBlocks(*provider), plain);
      testing::ExpectExactRewind(*provider, plain);
    });
  }
  testing::RunInEngine(ctx(), [&] {
    // Empty data ends at once.
    ProviderHandle empty = MakeCounted<testing::MemoryProvider>(ctx(), ctx(), std::vector<uint8_t>{});
    WrapDecryptFilter(ctx(), empty, key_);
    EXPECT_TRUE(testing::ReadAllBlocks(*empty).empty());
    // Without a key the provider is left as it is.
    ProviderHandle raw = MakeCounted<testing::MemoryProvider>(ctx(), ctx(), plain);
    BlockProvider* before = raw.Get();
    WrapDecryptFilter(ctx(), raw, std::nullopt);
    EXPECT_EQ(raw.Get(), before);
  });
}

struct RulesCase {
  const char* name;
  const char* encrypt;  // revision 4's Encrypt dictionary; empty: revisions 2 and 3
  const char* strings;  // "key", "none" or "error N"
  const char* streams;
};

void PrintTo(const RulesCase& c, std::ostream* out) { *out << c.name; }

class CryptFilterRulesTest : public CryptFilterSetTest,
                             public ::testing::WithParamInterface<RulesCase> {};

// The decryptor's answers for strings and stream data agree with its keys: a string cipher or
// an RC4 stage exactly when there is a key, and the deferred error otherwise.
TEST_P(CryptFilterRulesTest, KeysOfStringsAndStreams) {
  const std::vector<uint8_t> plain = PlainText(300);
  auto describe = [&](const std::function<std::string()>& fn) { return testing::Outcome(ctx(), fn); };
  testing::RunInEngine(ctx(), [&] {
    CountedHandle<CryptFilterRules> rules =
        *GetParam().encrypt == '\0'
            ? MakeCounted<CryptFilterRules>(ctx())
            : MakeCounted<CryptFilterRules>(ctx(), Parse(ctx(), GetParam().encrypt));
    const CryptFilterSet set(ctx(), key_, rules);
    EXPECT_EQ(set.MemorySize(), kKeyBytes.size());
    EXPECT_EQ(describe([&] {
                std::optional<Rc4> cipher = set.MakeStringCipher();
                if (!cipher) return std::string("none");
                std::vector<uint8_t> bytes = Encrypt(plain, key_);
                cipher->Crypt(bytes);
                return std::string(bytes == plain ? "key" : "wrong key");
              }),
              GetParam().strings);
    EXPECT_EQ(describe([&] {
                ProviderHandle provider = MakeCounted<testing::MemoryProvider>(ctx(), ctx(), Encrypt(plain, key_));
                BlockProvider* raw = provider.Get();
                set.WrapStream(ctx(), provider);
                if (provider.Get() == raw) return std::string("none");
                return std::string(testing::ReadAllBlocks(*provider) == plain ? "key" : "wrong key");
              }),
              GetParam().streams);
  });
}

#define V2_FILTER "/CF << /StdCF << /AuthEvent /DocOpen /CFM /V2 /Length 16 >> >> "

INSTANTIATE_TEST_SUITE_P(
    Cases, CryptFilterRulesTest,
    ::testing::Values(
        RulesCase{"Revisions2And3", "", "key", "key"},
        RulesCase{"BothV2", "<< /StmF /StdCF /StrF /StdCF " V2_FILTER ">>", "key", "key"},
        RulesCase{"IdentityStreams", "<< /StmF /Identity /StrF /StdCF " V2_FILTER ">>", "key",
                  "none"},
        RulesCase{"IdentityStrings", "<< /StmF /StdCF /StrF /Identity " V2_FILTER ">>", "none",
                  "key"},
        RulesCase{"Absent", "<< " V2_FILTER ">>", "none", "none"},
        RulesCase{"MethodNone", "<< /StmF /StdCF /StrF /StdCF /CF << /StdCF << /CFM /None >> >> >>",
                  "error 5", "error 5"},
        RulesCase{"MethodAbsent", "<< /StmF /StdCF /CF << /StdCF << /Length 16 >> >> >>", "none",
                  "error 5"},
        RulesCase{"MethodAes", "<< /StrF /StdCF /CF << /StdCF << /CFM /AESV2 >> >> >>", "error 5",
                  "none"},
        RulesCase{"FilterNotInCF", "<< /StmF /Other " V2_FILTER ">>", "none", "error 2"},
        RulesCase{"FilterNotADictionary", "<< /StrF /StdCF /CF << /StdCF /V2 >> >>", "error 2",
                  "none"},
        RulesCase{"CFNotADictionary", "<< /StmF /StdCF /CF [1] >>", "none", "error 2"},
        RulesCase{"DefaultNotAName", "<< /StmF (StdCF) " V2_FILTER ">>", "none", "error 2"}));

// A stream's own Crypt filter names its crypt filter through DecodeParms; revisions 2 and 3
// have none to name.
TEST_F(CryptFilterSetTest, NamedCryptFilters) {
  const std::vector<uint8_t> plain = PlainText(100);
  struct Case {
    const char* parms;
    const char* outcome;
  };
  const Case cases[] = {
      {"<< /Type /CryptFilterDecodeParms /Name /StdCF >>", "key"},
      {"<< /Name /Identity >>", "none"},
      {"null", "none"},
      {"<< >>", "none"},
      {"<< /Name /Missing >>", "error 2"},
      {"<< /Name /Aes >>", "error 5"},
      {"<< /Name (StdCF) >>", "error 2"},
      {"[/StdCF]", "error 2"},
  };
  testing::RunInEngine(ctx(), [&] {
    const CryptFilterSet set(
        ctx(), key_,
        MakeCounted<CryptFilterRules>(
            ctx(), Parse(ctx(), "<< /CF << /StdCF << /CFM /V2 >> /Aes << /CFM /AESV2 >> >> >>")));
    for (const Case& c : cases) {
      const std::string outcome = testing::Outcome(ctx(), [&] {
        ProviderHandle provider = MakeCounted<testing::MemoryProvider>(ctx(), ctx(), Encrypt(plain, key_));
        BlockProvider* raw = provider.Get();
        set.WrapNamedFilter(ctx(), provider, Parse(ctx(), c.parms));
        if (provider.Get() == raw) return std::string("none");
        return std::string(testing::ReadAllBlocks(*provider) == plain ? "key" : "wrong key");
      });
      EXPECT_EQ(outcome, c.outcome) << c.parms;
    }
    const CryptFilterSet old(ctx(), key_, MakeCounted<CryptFilterRules>(ctx()));
    ProviderHandle provider = MakeCounted<testing::MemoryProvider>(ctx(), ctx(), plain);
    EXPECT_RUNTIME_ERROR(ctx(), old.WrapNamedFilter(ctx(), provider, Parse(ctx(), "<< /Name /StdCF >>")),
                         kOutOfRange);
  });
}

// Integers beyond 32 bits keep their value to 64 bits beside the saturated one; "P" is taken
// modulo 2^32 from it.
TEST_F(CryptFilterSetTest, PermissionWordModulo2To32) {
  struct Case {
    const char* p;
    const char* outcome;
  };
  const Case cases[] = {
      {"-4", "-4"},
      {"4294967292", "-4"},
      {"4294963392", "-3904"},
      {"+4294967295", "-1"},
      {"2147483648", "-2147483648"},
      {"-2147483649", "2147483647"},
      {"-4294967300", "-4"},
      {"00000000004294967292", "-4"},
      {"-3904.0", "error 2"},
      {"/All", "error 2"},
  };
  for (const Case& c : cases) {
    const std::string outcome = testing::Outcome(ctx(), [&] {
      return std::to_string(ReadPermissionWord(Parse(ctx(), std::string("<< /P ") + c.p + " >>")));
    });
    EXPECT_EQ(outcome, c.outcome) << c.p;
  }
  testing::RunInEngine(ctx(), [&] {
    EXPECT_RUNTIME_ERROR(ctx(), ReadPermissionWord(Parse(ctx(), "<< >>")), kMalformed);
    const PdfObject huge = Parse(ctx(), "[99999999999999999999999 -99999999999999999999999]");
    EXPECT_EQ(OverflowExactValue(huge.At(0).Value()), INT64_MAX);
    EXPECT_EQ(OverflowExactValue(huge.At(1).Value()), -INT64_MAX);
    EXPECT_EQ(*huge.At(0).Value().payload.overflow, INT32_MAX);
  });
}

}  // namespace
}  // namespace scryva
