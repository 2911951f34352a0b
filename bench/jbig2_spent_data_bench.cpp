// Decode time of the seven JBIG2 streams of tests/data/jbig2/slow-N.pdf (regions declared far
// larger than their page and their data), beside jbig2dec decoding the same raw stream in the
// same run. The engine decodes no row below the page and lets regions decode past the end of
// their data only within an allowance of twice the page's area per stream, so its time follows
// the bytes of the stream and the page, not the sizes its regions declare.
//
// Usage: jbig2_spent_data_bench        (needs jbig2dec on the PATH for the reference column)
//        jbig2_spent_data_bench N      decodes slow-N once and prints its outcome only, for
//                                      measuring one stream's time and peak memory alone

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"
#include "scryva_build_paths.h"
#include "tests/pdf/filters/jbig2_slow_files.h"

namespace {

using scryva::EngineContext;

// jbig2dec's best time on the stream over `repeats` runs (negative when it cannot be run), and
// its exit status.
double Jbig2decSeconds(const std::vector<uint8_t>& data, int repeats, int* status) {
  char pattern[] = "/tmp/scryva-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string input = dir + "/page.jb2";
  if (FILE* file = std::fopen(input.c_str(), "wb")) {
    std::fwrite(data.data(), 1, data.size(), file);
    std::fclose(file);
  }
  const std::string command =
      "jbig2dec -q -e -t pbm -o " + dir + "/out.pbm " + input + " >/dev/null 2>&1";
  *status = 0;
  const double seconds = scryva::bench::BestSeconds(repeats, [&] {
    *status = std::system(command.c_str());
  });
  std::system(("rm -rf " + dir).c_str());
  return seconds;
}

std::string Outcome(bool refused, int32_t failed_status) {
  if (refused) return "refused (code 1)";
  if (failed_status != 0) {
    return "page kept part-way (status " + std::to_string(failed_status) + ")";
  }
  return "decoded";
}

// Decodes slow-`n` once, as the filter does, and prints what came of it.
int DecodeOne(EngineContext& ctx, int n) {
  const std::vector<uint8_t> data = scryva::testing::SlowFileStream(
      scryva::testing::SlowFilePath(SCRYVA_SOURCE_DIR, n));
  if (data.empty()) return 1;
  scryva::Jbig2Decoder decoder(ctx, {}, data);
  const bool refused = scryva::TryRun(ctx, [&] { decoder.DecodePage(); }).has_value();
  std::printf("slow-%d: %s, %zu bytes read past the data\n", n,
              Outcome(refused, decoder.FailedStatus()).c_str(),
              decoder.Counters().most_bytes_past_end);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  scryva::platform::SystemServices services;
  auto ctx = EngineContext::Create(nullptr, services.Get());
  if (argc > 1) return DecodeOne(*ctx, std::atoi(argv[1]));
  const bool have_jbig2dec = std::system("command -v jbig2dec >/dev/null 2>&1") == 0;
  std::printf("%-8s %6s %11s %10s %12s %9s  %s\n", "stream", "bytes", "engine ms", "past data",
              "jbig2dec ms", "ratio", "engine outcome");
  for (int n = 1; n <= scryva::testing::kSlowFileCount; ++n) {
    const std::vector<uint8_t> data = scryva::testing::SlowFileStream(
        scryva::testing::SlowFilePath(SCRYVA_SOURCE_DIR, n));
    if (data.empty()) {
      std::printf("slow-%d   missing\n", n);
      continue;
    }
    bool refused = false;
    int32_t failed_status = 0;
    size_t past_end = 0;
    const double ours = scryva::bench::BestSeconds(5, [&] {
      scryva::Jbig2Decoder decoder(*ctx, {}, data);
      refused = scryva::TryRun(*ctx, [&] { decoder.DecodePage(); }).has_value();
      failed_status = decoder.FailedStatus();
      past_end = decoder.Counters().most_bytes_past_end;
    });
    // jbig2dec takes seconds on two of the streams: those are timed once.
    int status = -1;
    const double reference = have_jbig2dec ? Jbig2decSeconds(data, n == 1 || n == 7 ? 1 : 5,
                                                             &status)
                                           : -1;
    const std::string outcome = Outcome(refused, failed_status);
    if (reference > 0) {
      std::printf("slow-%d %8zu %11.2f %10zu %12.2f %9.3f  %s; jbig2dec %s\n", n, data.size(),
                  ours * 1e3, past_end, reference * 1e3, ours / reference, outcome.c_str(),
                  status == 0 ? "decoded" : "failed");
    } else {
      std::printf("slow-%d %8zu %11.2f %10zu %12s %9s  %s\n", n, data.size(), ours * 1e3,
                  past_end, "-", "-", outcome.c_str());
    }
  }
  std::printf("ratio = engine decode time / jbig2dec time on the same raw stream (jbig2dec also\n"
              "starts a process and writes the page); past data = the most bytes a region's\n"
              "decoder read past the end of its data\n");
  return 0;
}
