#include "pdf/security/standard_encryption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/security/md5.h"
#include "pdf/security/rc4.h"
#include "tests/pdf/security/test_bytes.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::AsBytes;
using testing::FromHex;
using testing::ToHex;

// Files encrypted by the reference tool, which also reported their file keys. Object 2 holds
// the encrypted string "Secret title".
struct EncryptedFile {
  const char* name;
  int32_t revision;
  int32_t length_bits;
  const char* owner;
  const char* user;
  int32_t permissions;
  const char* id;
  bool encrypt_metadata;
  const char* user_password;
  const char* owner_password;
  const char* file_key;
  const char* title;  // encrypted, object 2 generation 0
};

const EncryptedFile kFiles[] = {
    {"r2", 2, 40, "0462807dd3b6d6aecc90f2491a9e85be7bf3674fe091ab1a0e8d8cbfdfd61704",
     "d747633b0b1e421b428799ea141cd6af1dd89a249bddc948f80f59771ed6ac9c", -4,
     "af3b38eb62571746effdc1f86f42dab5", true, "usr", "own", "67d85cf79b",
     "d1cbf9aea704a7646e4c8897"},
    {"r3", 3, 128, "3837d2c19f7d45b8cdc1a4d746a59970cd40314831b28750d53a11e31ce9300a",
     "da7fa71a0950807e1a847a2b037d49ef0122456a91bae5134273a6db134c87c4", -4,
     "8e71412c1c5b721c660f762a9fcb4870", true, "usr", "own", "6e5b727364d7b739482d37d1d7f6f5bb",
     "055f60be4a0108b73c730541"},
    {"r4", 4, 128, "3837d2c19f7d45b8cdc1a4d746a59970cd40314831b28750d53a11e31ce9300a",
     "88ed8ebf10c1b1c8c16ec43fa75ef29c0122456a91bae5134273a6db134c87c4", -4,
     "44362e74132bb315a42a51af06c8280d", true, "usr", "own", "956733edd7ab8da09a7a0240b30d33a5",
     "bce1aaf9d2124bc977c586e5"},
    {"r4 metadata in clear, empty user password", 4, 128,
     "65fbeeb76e4691b7dc4babe5b911ce87196f39d0cfda0f00920838327413a714",
     "969aa78ce83384903f7bd87580ef00690122456a91bae5134273a6db134c87c4", -3376,
     "abe4d3d7a80693b84613e6fcd9875794", false, "", "own", "f250330c2aa9fb2ec9d06979add26e68",
     "0701a5112128227bd32f4c4b"},
};

// Owns the bytes that a StandardEncryptionValues views.
struct ValueBytes {
  std::vector<uint8_t> owner, user, id;
  StandardEncryptionValues values;

  explicit ValueBytes(const EncryptedFile& file)
      : owner(FromHex(file.owner)), user(FromHex(file.user)), id(FromHex(file.id)) {
    values.revision = file.revision;
    values.length_bits = file.length_bits;
    values.permissions = file.permissions;
    values.encrypt_metadata = file.encrypt_metadata;
    Bind();
  }
  void Bind() {
    values.owner = owner;
    values.user = user;
    values.first_id = id;
  }
};

std::string Decrypt(const CryptKey& key, std::vector<uint8_t> bytes) {
  Rc4(key.Bytes()).Crypt(bytes);
  return std::string(bytes.begin(), bytes.end());
}

TEST(StandardEncryptionTest, PadPassword) {
  EXPECT_EQ(PadPassword({}), kStandardPasswordPadding);
  const PaddedPassword abc = PadPassword(AsBytes("abc"));
  EXPECT_EQ(ToHex(abc), "616263" + ToHex(std::span(kStandardPasswordPadding).first(29)));
  const std::string long_password(40, 'x');
  PaddedPassword cut;
  cut.fill('x');
  EXPECT_EQ(PadPassword(AsBytes(long_password)), cut);
}

TEST(StandardEncryptionTest, UserAndOwnerPasswordsGiveTheReferenceKey) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  for (const EncryptedFile& file : kFiles) {
    SCOPED_TRACE(file.name);
    ValueBytes bytes(file);
    EXPECT_NO_ENGINE_ERROR(ctx, {
      StandardEncryption encryption(ctx, bytes.values);

      const auto user = encryption.Authenticate(ctx, AsBytes(file.user_password));
      ASSERT_TRUE(user.has_value());
      EXPECT_EQ(ToHex(user->file_key.Bytes()), file.file_key);
      EXPECT_FALSE(user->is_owner);
      EXPECT_EQ(user->permissions, encryption.UserPermissions());

      const auto owner = encryption.Authenticate(ctx, AsBytes(file.owner_password));
      ASSERT_TRUE(owner.has_value());
      EXPECT_EQ(ToHex(owner->file_key.Bytes()), file.file_key);
      EXPECT_TRUE(owner->is_owner);
      EXPECT_EQ(owner->permissions, -4);

      EXPECT_FALSE(encryption.Authenticate(ctx, AsBytes("usr ")).has_value());
      EXPECT_FALSE(encryption.Authenticate(ctx, AsBytes("ow")).has_value());

      const CryptKey object_key = ComputeObjectKey(user->file_key, 2, 0);
      EXPECT_EQ(Decrypt(object_key, FromHex(file.title)), "Secret title");
    });
  }
}

TEST(StandardEncryptionTest, EmptyPasswordIsRefusedWhenTheUserPasswordIsSet) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ValueBytes bytes(kFiles[1]);
  EXPECT_NO_ENGINE_ERROR(ctx, {
    EXPECT_FALSE(StandardEncryption(ctx, bytes.values).Authenticate(ctx, {}).has_value());
  });
}

TEST(StandardEncryptionTest, UnsupportedRevisionsAndKeyLengths) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ValueBytes bytes(kFiles[1]);
  struct Case {
    int32_t revision;
    int32_t length_bits;
  };
  for (Case c : {Case{0, 40}, Case{1, 40}, Case{5, 256}, Case{6, 256}, Case{-2, 40}, Case{3, 44},
                 Case{3, 32}, Case{3, 0}, Case{3, 136}, Case{3, 256}, Case{4, -40}, Case{4, 127}}) {
    SCOPED_TRACE("R " + std::to_string(c.revision) + " Length " + std::to_string(c.length_bits));
    bytes.values.revision = c.revision;
    bytes.values.length_bits = c.length_bits;
    EXPECT_RUNTIME_ERROR(ctx, StandardEncryption(ctx, bytes.values), kUnsupported);
  }
}

TEST(StandardEncryptionTest, KeyLengthFollowsLengthFromRevision3) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ValueBytes bytes(kFiles[1]);
  EXPECT_NO_ENGINE_ERROR(ctx, {
    for (int32_t bits = 40; bits <= 128; bits += 8) {
      bytes.values.length_bits = bits;
      EXPECT_EQ(StandardEncryption(ctx, bytes.values).KeyLength(), static_cast<size_t>(bits / 8));
    }
    // Revision 2 keys are 40 bits whatever "Length" says.
    bytes.values.revision = 2;
    bytes.values.length_bits = 44;
    EXPECT_EQ(StandardEncryption(ctx, bytes.values).KeyLength(), 5u);
    bytes.values.length_bits = 128;
    EXPECT_EQ(StandardEncryption(ctx, bytes.values).KeyLength(), 5u);
    // Without "Length" the handler passes the default, 40 bits.
    bytes.values.revision = 3;
    bytes.values.length_bits = StandardEncryptionValues{}.length_bits;
    EXPECT_EQ(StandardEncryption(ctx, bytes.values).KeyLength(), 5u);
  });
}

TEST(StandardEncryptionTest, PermissionWord) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ValueBytes bytes(kFiles[0]);
  struct Case {
    int32_t revision;
    int32_t p;
    int32_t word;
  };
  // Bits 0 and 1 are cleared, bits 6, 7 and 12 to 31 set; revision 2 also sets bits 8 to 11,
  // which it does not define.
  for (Case c : {Case{2, -4, -4}, Case{2, 0, -64}, Case{2, -64, -64}, Case{2, 0x7fffffff, -4},
                 Case{3, -4, -4}, Case{3, 0, -3904}, Case{3, 3, -3904}, Case{3, -3376, -3376},
                 Case{4, 0xf3c, -4}, Case{4, INT32_MIN, -3904}}) {
    bytes.values.revision = c.revision;
    bytes.values.permissions = c.p;
    EXPECT_NO_ENGINE_ERROR(ctx, {
      EXPECT_EQ(StandardEncryption(ctx, bytes.values).UserPermissions(), c.word)
          << "R " << c.revision << " P " << c.p;
    });
  }
}

TEST(StandardEncryptionTest, ShortUserValueIsAWrongPassword) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  // Revision 2 compares all 32 bytes of "U", revisions 3 and 4 the first 16: one byte fewer
  // must not be read past, and matches no password.
  for (const EncryptedFile& file : {kFiles[0], kFiles[1]}) {
    const size_t compared = file.revision == 2 ? 32 : 16;
    ValueBytes bytes(file);
    bytes.user.resize(compared - 1);
    bytes.user.shrink_to_fit();
    bytes.Bind();
    EXPECT_NO_ENGINE_ERROR(ctx, {
      StandardEncryption encryption(ctx, bytes.values);
      EXPECT_FALSE(encryption.Authenticate(ctx, AsBytes(file.user_password)).has_value());
      EXPECT_FALSE(encryption.Authenticate(ctx, AsBytes(file.owner_password)).has_value());
    });
    bytes.user = FromHex(file.user);
    bytes.user.resize(compared);
    bytes.Bind();
    EXPECT_NO_ENGINE_ERROR(ctx, {
      StandardEncryption encryption(ctx, bytes.values);
      EXPECT_TRUE(encryption.Authenticate(ctx, AsBytes(file.user_password)).has_value());
    });
    bytes.user.clear();
    bytes.Bind();
    EXPECT_NO_ENGINE_ERROR(ctx, {
      EXPECT_FALSE(StandardEncryption(ctx, bytes.values)
                       .Authenticate(ctx, AsBytes(file.user_password))
                       .has_value());
    });
  }
}

TEST(StandardEncryptionTest, OwnerValueOfOtherThan32BytesIsMalformed) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  for (size_t size : {0u, 31u, 33u, 48u}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    ValueBytes bytes(kFiles[1]);
    bytes.owner.resize(size);
    bytes.Bind();
    EXPECT_RUNTIME_ERROR(
        ctx, StandardEncryption(ctx, bytes.values).Authenticate(ctx, AsBytes("usr")), kMalformed);
  }
}

TEST(StandardEncryptionTest, PasswordOf33BytesIsRefusedUntested) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ValueBytes bytes(kFiles[1]);
  bytes.owner.clear();  // would be malformed, were the password tested
  bytes.Bind();
  EXPECT_NO_ENGINE_ERROR(ctx, {
    const std::string password(33, 'p');
    EXPECT_FALSE(
        StandardEncryption(ctx, bytes.values).Authenticate(ctx, AsBytes(password)).has_value());
  });
}

// What a writer stores, for key lengths the reference tool cannot make: "O" from the owner and
// user passwords, then "U" from the file key that "O" leads to.
std::vector<uint8_t> XorKey(const CryptKey& key, int pass) {
  std::vector<uint8_t> bytes(key.Bytes().begin(), key.Bytes().end());
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(b ^ pass);
  return bytes;
}

void EncryptAsAWriter(EngineContext& ctx, ValueBytes& bytes, std::span<const uint8_t> user_password,
                      std::span<const uint8_t> owner_password) {
  const CryptKey owner_key = StandardEncryption(ctx, bytes.values).ComputeOwnerKey(owner_password);
  PaddedPassword owner_value = PadPassword(user_password);
  for (int pass = 0; pass < 20; ++pass) Rc4(XorKey(owner_key, pass)).Crypt(owner_value);
  bytes.owner.assign(owner_value.begin(), owner_value.end());
  bytes.Bind();

  const CryptKey file_key = StandardEncryption(ctx, bytes.values).ComputeFileKey(user_password);
  Md5 md5;
  md5.Update(kStandardPasswordPadding);
  md5.Update(bytes.id);
  Md5Digest user_value = md5.Final();
  for (int pass = 0; pass < 20; ++pass) Rc4(XorKey(file_key, pass)).Crypt(user_value);
  bytes.user.assign(user_value.begin(), user_value.end());
  bytes.user.resize(32, 0xaa);  // the second half of "U" is arbitrary
  bytes.Bind();
}

TEST(StandardEncryptionTest, OwnerPasswordAtEveryKeyLength) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string user_password = "0123456789abcdef0123456789abcdef";  // exactly 32 bytes
  for (int32_t revision : {3, 4}) {
    for (int32_t bits = 40; bits <= 128; bits += 8) {
      SCOPED_TRACE("R " + std::to_string(revision) + " Length " + std::to_string(bits));
      ValueBytes bytes(kFiles[1]);
      bytes.values.revision = revision;
      bytes.values.length_bits = bits;
      EXPECT_NO_ENGINE_ERROR(ctx, {
        EncryptAsAWriter(ctx, bytes, AsBytes(user_password), AsBytes("owner"));
        StandardEncryption encryption(ctx, bytes.values);

        const auto user = encryption.Authenticate(ctx, AsBytes(user_password));
        ASSERT_TRUE(user.has_value());
        EXPECT_EQ(user->file_key.Size(), static_cast<size_t>(bits / 8));
        EXPECT_FALSE(user->is_owner);
        const auto owner = encryption.Authenticate(ctx, AsBytes("owner"));
        ASSERT_TRUE(owner.has_value());
        EXPECT_TRUE(owner->is_owner);
        EXPECT_EQ(owner->file_key, user->file_key);

        // One byte more is refused even though its first 32 bytes are the password.
        EXPECT_FALSE(encryption.Authenticate(ctx, AsBytes(user_password + "!")).has_value());
        EXPECT_FALSE(encryption.Authenticate(ctx, AsBytes("Owner")).has_value());
      });
    }
  }
}

TEST(StandardEncryptionTest, MetadataInClearChangesTheKeyOfRevision4Only) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  EXPECT_NO_ENGINE_ERROR(ctx, {
    for (int32_t revision : {2, 3, 4}) {
      ValueBytes bytes(kFiles[1]);
      bytes.values.revision = revision;
      const CryptKey encrypted = StandardEncryption(ctx, bytes.values).ComputeFileKey({});
      bytes.values.encrypt_metadata = false;
      const CryptKey in_clear = StandardEncryption(ctx, bytes.values).ComputeFileKey({});
      EXPECT_EQ(encrypted == in_clear, revision != 4) << "R " << revision;
    }
  });
}

TEST(StandardEncryptionTest, Revision4WithNothingEncryptedAtOpenSetsKeyAndPermissions) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const EncryptedFile& file = kFiles[3];
  ValueBytes bytes(file);
  bytes.values.encrypted_at_open = false;
  EXPECT_NO_ENGINE_ERROR(ctx, {
    StandardEncryption encryption(ctx, bytes.values);
    // The right passwords still give the right key and their own permissions.
    const auto user = encryption.Authenticate(ctx, AsBytes(file.user_password));
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(ToHex(user->file_key.Bytes()), file.file_key);
    EXPECT_EQ(user->permissions, file.permissions);
    const auto owner = encryption.Authenticate(ctx, AsBytes(file.owner_password));
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->permissions, -4);
    EXPECT_EQ(ToHex(owner->file_key.Bytes()), file.file_key);
    // Any other password opens the document too, with the key it gives and the user's
    // permissions, never with nothing set.
    const auto other = encryption.Authenticate(ctx, AsBytes("other"));
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->file_key, encryption.ComputeFileKey(AsBytes("other")));
    EXPECT_EQ(other->file_key.Size(), 16u);
    EXPECT_EQ(other->permissions, file.permissions);
    EXPECT_FALSE(other->is_owner);
  });
  // Only revision 4 has crypt filters that can leave everything in the clear.
  bytes.values.revision = 3;
  EXPECT_NO_ENGINE_ERROR(ctx, {
    StandardEncryption encryption(ctx, bytes.values);
    EXPECT_FALSE(encryption.Authenticate(ctx, AsBytes("other")).has_value());
  });
}

TEST(StandardEncryptionTest, ObjectKey) {
  const CryptKey file_key5(FromHex("67d85cf79b"));
  const CryptKey file_key11(FromHex("0102030405060708090a0b"));
  const CryptKey file_key16(FromHex("6e5b727364d7b739482d37d1d7f6f5bb"));
  EXPECT_EQ(ComputeObjectKey(file_key5, 2, 0).Size(), 10u);
  EXPECT_EQ(ComputeObjectKey(file_key11, 2, 0).Size(), 16u);
  EXPECT_EQ(ComputeObjectKey(file_key16, 2, 0).Size(), 16u);
  // Only the three low bytes of the number and the two low bytes of the generation count.
  EXPECT_EQ(ComputeObjectKey(file_key16, 0x01abcdef, 0x10007),
            ComputeObjectKey(file_key16, 0xabcdef, 7));
  EXPECT_NE(ComputeObjectKey(file_key16, 0xabcdef, 7), ComputeObjectKey(file_key16, 0xabcdef, 8));
  EXPECT_NE(ComputeObjectKey(file_key16, 0xabcdef, 7), ComputeObjectKey(file_key16, 0xabcdee, 7));
}

}  // namespace
}  // namespace scryva
