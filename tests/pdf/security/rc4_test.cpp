#include "pdf/security/rc4.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/pdf/security/test_bytes.h"

namespace scryva {
namespace {

using testing::FromHex;
using testing::ToHex;

// Keys and keystream bytes of the published RC4 test vectors: keystream = RC4 over zeros.
constexpr char kKey40[] = "0102030405";
constexpr char kKey56[] = "01020304050607";
constexpr char kKey64[] = "0102030405060708";
constexpr char kKey80[] = "0102030405060708090a";
constexpr char kKey128[] = "0102030405060708090a0b0c0d0e0f10";
constexpr char kKey192[] = "0102030405060708090a0b0c0d0e0f101112131415161718";
constexpr char kKey256[] = "0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20";
constexpr char kOtherKey40[] = "833222772a";
constexpr char kOtherKey128[] = "ebb46227c6cc8b37641910833222772a";
constexpr char kOtherKey256[] = "1ada31d5cf688221c109163908ebe51debb46227c6cc8b37641910833222772a";

struct KeystreamCase {
  const char* key;
  size_t offset;
  const char* keystream;  // 16 bytes at `offset`
};

constexpr KeystreamCase kVectors[] = {
    {kKey40, 0, "b2396305f03dc027ccc3524a0a1118a8"},
    {kKey40, 16, "6982944f18fc82d589c403a47a0d0919"},
    {kKey40, 240, "28cb1132c96ce286421dcaadb8b69eae"},
    {kKey40, 1520, "3294f744d8f9790507e70f62e5bbceea"},
    {kKey40, 4080, "068326a2118416d21f9d04b2cd1ca050"},
    {kKey56, 0, "293f02d47f37c9b633f2af5285feb46b"},
    {kKey56, 16, "e620f1390d19bd84e2e0fd752031afc1"},
    {kKey56, 240, "914f02531c9218810df60f67e338154c"},
    {kKey56, 1520, "d2aa902bd42d0d7cfd340cd45810529f"},
    {kKey56, 4080, "f3172ceffc3b3d997c85ccd5af1a950c"},
    {kKey64, 0, "97ab8a1bf0afb96132f2f67258da15a8"},
    {kKey64, 16, "8263efdb45c4a18684ef87e6b19e5b09"},
    {kKey64, 240, "9636ebc9841926f4f7d1f362bddf6e18"},
    {kKey64, 1520, "1fe8986713f07c3d9ae1c163ff8cf9d3"},
    {kKey64, 4080, "d5fa5a3469d29aaaf83d23589db8c85b"},
    {kKey80, 0, "ede3b04643e586cc907dc21851709902"},
    {kKey80, 16, "03516ba78f413beb223aa5d4d2df6711"},
    {kKey80, 240, "3cfd6cb58ee0fdde640176ad0000044d"},
    {kKey80, 1520, "bdae85924b3cb1d0a2e33a30c6d79599"},
    {kKey80, 4080, "1f135ed14ce60a91369d2322bef25e3c"},
    {kKey128, 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
    {kKey128, 16, "5248c4959014126a6e8a84f11d1a9e1c"},
    {kKey128, 240, "065902e4b620f6cc36c8589f66432f2b"},
    {kKey128, 1520, "b40110c4190b5622a96116b0017ed297"},
    {kKey128, 4080, "ff38265c1642c1abe8d3c2fe5e572bf8"},
    {kKey192, 0, "0595e57fe5f0bb3c706edac8a4b2db11"},
    {kKey192, 16, "dfde31344a1af769c74f070aee9e2326"},
    {kKey192, 240, "b06b9b1e195d13d8f4a7995c4553ac05"},
    {kKey192, 1520, "96c248610aadedfeaf8978c03de8205a"},
    {kKey192, 4080, "29a0b8aed54a132324c62e423f54b4c8"},
    {kKey256, 0, "eaa6bd25880bf93d3f5d1e4ca2611d91"},
    {kKey256, 16, "cfa45c9f7e714b54bdfa80027cb14380"},
    {kKey256, 240, "114ae344ded71b35f2e60febad727fd8"},
    {kKey256, 1520, "40f250b26d1f096a4afd4c340a588815"},
    {kKey256, 4080, "a13a7c79c7e119b5ab0296ab28c300b9"},
    {kOtherKey40, 0, "80ad97bdc973df8a2e879e92a497efda"},
    {kOtherKey40, 3056, "afecc037fdb7b0838eb3d70bcd268382"},
    {kOtherKey40, 4096, "bf42c3018c2f7c66bfde524975768115"},
    {kOtherKey128, 0, "720c94b63edf44e131d950ca211a5a30"},
    {kOtherKey128, 3056, "34b21ad2ad44e999db2d7f0863f0d9b6"},
    {kOtherKey128, 4096, "5bbeb4787d59e5373fdbea6c6f75c29b"},
    {kOtherKey256, 0, "dd5bcb0018e922d494759d7c395d02d3"},
    {kOtherKey256, 3056, "f08f2e66d28ed143f3a237cf9de73559"},
    {kOtherKey256, 4096, "370b1c1fe655916d97fd0d47ca1d72b8"},
};

std::vector<uint8_t> Keystream(const char* key_hex, size_t size) {
  std::vector<uint8_t> bytes(size, 0);
  Rc4(FromHex(key_hex)).Crypt(bytes);
  return bytes;
}

TEST(Rc4Test, PublishedKeystreams) {
  for (const KeystreamCase& c : kVectors) {
    const std::vector<uint8_t> stream = Keystream(c.key, c.offset + 16);
    EXPECT_EQ(ToHex(std::span(stream).subspan(c.offset)), c.keystream)
        << "key " << c.key << " offset " << c.offset;
  }
}

// A stream decrypted block by block, in blocks of any size, reads as if decrypted at once.
TEST(Rc4Test, SuccessiveCallsContinueTheKeystream) {
  const std::vector<uint8_t> whole = Keystream(kKey128, 4112);
  for (size_t block : {1u, 3u, 16u, 255u, 256u, 1000u, 4096u}) {
    Rc4 cipher(FromHex(kKey128));
    std::vector<uint8_t> pieces(whole.size(), 0);
    for (size_t at = 0; at < pieces.size(); at += block) {
      cipher.Crypt(std::span(pieces).subspan(at, std::min(block, pieces.size() - at)));
    }
    EXPECT_EQ(pieces, whole) << "blocks of " << block;
  }
}

TEST(Rc4Test, CopyingTransformMatchesInPlaceAndLeavesInputAlone) {
  std::vector<uint8_t> plain(300);
  std::iota(plain.begin(), plain.end(), uint8_t{0});
  const std::vector<uint8_t> original = plain;
  std::vector<uint8_t> copied(plain.size());
  Rc4 copying(FromHex(kKey40));
  copying.Crypt(std::span<const uint8_t>(plain).first(100), copied.data());
  copying.Crypt(std::span<const uint8_t>(plain).subspan(100), copied.data() + 100);
  EXPECT_EQ(plain, original);

  Rc4(FromHex(kKey40)).Crypt(plain);
  EXPECT_EQ(copied, plain);
  Rc4(FromHex(kKey40)).Crypt(plain);
  EXPECT_EQ(plain, original);
}

TEST(Rc4Test, InitStartsTheKeystreamAgain) {
  Rc4 cipher(FromHex(kKey56));
  std::vector<uint8_t> first(40, 0);
  cipher.Crypt(first);
  cipher.Init(FromHex(kKey56));
  std::vector<uint8_t> again(40, 0);
  cipher.Crypt(again);
  EXPECT_EQ(again, first);
}

}  // namespace
}  // namespace scryva
