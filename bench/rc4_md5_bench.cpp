// Throughput of MD5 and RC4, and the cost of one password test of the standard security
// handler. MD5 is set beside md5sum over the same bytes in a file (page-cached, so the figure
// is mostly its hashing); a ratio above 1 means ours is faster.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "pdf/security/md5.h"
#include "pdf/security/rc4.h"
#include "pdf/security/standard_encryption.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"

namespace {

constexpr size_t kMegabyte = 1 << 20;
constexpr size_t kBytes = 128 * kMegabyte;
constexpr int kRepeats = 5;

void PrintThroughput(const char* what, double seconds) {
  std::printf("%-44s %14.1f MB/s\n", what, static_cast<double>(kBytes) / kMegabyte / seconds);
}

std::string Hex(const scryva::Md5Digest& digest) {
  std::string hex;
  char digits[3];
  for (uint8_t b : digest) {
    std::snprintf(digits, sizeof digits, "%02x", b);
    hex += digits;
  }
  return hex;
}

}  // namespace

int main() {
  using namespace scryva;
  std::vector<uint8_t> data(kBytes);
  uint32_t seed = 12345;
  for (uint8_t& b : data) {
    seed = seed * 1664525 + 1013904223;
    b = static_cast<uint8_t>(seed >> 24);
  }
  std::printf("%zu MiB of pseudo-random bytes, best of %d\n", kBytes / kMegabyte, kRepeats);

  Md5Digest digest{};
  const double md5_seconds = bench::BestSeconds(kRepeats, [&] { digest = Md5::Compute(data); });
  PrintThroughput("MD5", md5_seconds);

  const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::vector<uint8_t> out(kBytes);
  const double rc4_seconds = bench::BestSeconds(kRepeats, [&] {
    Rc4 cipher(key);
    // In 4,096-byte blocks, as a stream is decrypted block by block.
    for (size_t at = 0; at < kBytes; at += 4096) {
      cipher.Crypt(std::span(data).subspan(at, 4096), out.data() + at);
    }
    bench::KeepAlive(out[kBytes - 1]);
  });
  PrintThroughput("RC4 (4,096-byte blocks)", rc4_seconds);

  // md5sum over the same bytes.
  const std::string path = "/tmp/scryva-md5-bench-" + std::to_string(getpid());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(kBytes));
  const std::string command = "md5sum " + path + " > " + path + ".sum";
  int status = 0;
  const double md5sum_seconds =
      bench::BestSeconds(kRepeats, [&] { status = std::system(command.c_str()); });
  std::string reference;
  std::ifstream(path + ".sum") >> reference;
  std::remove(path.c_str());
  std::remove((path + ".sum").c_str());
  if (status == 0) {
    PrintThroughput("md5sum (whole process, page-cached file)", md5sum_seconds);
    bench::PrintRatio("MD5 speed ratio ours / md5sum", md5sum_seconds, md5_seconds);
    std::printf("%-44s %14s\n", "digest equal to md5sum's",
                reference == Hex(digest) ? "yes" : "NO");
  } else {
    std::printf("md5sum not available\n");
  }

  // One password test of a 128-bit revision 3 document: the owner route, then the user route.
  platform::SystemServices services;
  auto ctx = EngineContext::Create(nullptr, services.Get());
  std::vector<uint8_t> owner(32, 0x5a), user(32, 0xa5), id(16, 0x33);
  StandardEncryptionValues values;
  values.revision = 3;
  values.length_bits = 128;
  values.owner = owner;
  values.user = user;
  values.permissions = -4;
  values.first_id = id;
  constexpr int kTests = 2000;
  double test_seconds = 0;
  TryRun(*ctx, [&] {
    const StandardEncryption encryption(*ctx, values);
    const uint8_t password[] = {'w', 'r', 'o', 'n', 'g'};
    test_seconds = bench::BestSeconds(kRepeats, [&] {
      for (int n = 0; n < kTests; ++n) bench::KeepAlive(encryption.Authenticate(*ctx, password));
    });
  });
  bench::PrintRate("password tests, revision 3, 128-bit", kTests, test_seconds);
  return 0;
}
