// Flate decoding through the filter chain beside a plain zlib uncompress of the same data.
//
// The chain reads its input in 4,096-byte blocks (the size of the file's pages) and hands
// out 4,096-byte blocks; the reference inflates the whole stream into one buffer at once.
// The ratio shows what the chain costs on top of zlib.

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "pdf/filters/flate_filter.h"
#include "pdf/io/view_provider.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

// Page content (operators and text) and image-like rows, as in typical documents.
std::vector<uint8_t> SampleData(size_t size) {
  std::vector<uint8_t> data;
  uint32_t noise = 1;
  while (data.size() < size) {
    for (int i = 0; i < 400; ++i) {
      const std::string line = "BT /F" + std::to_string(i % 7) + " 9.5 Tf " +
                               std::to_string(40 + i % 300) + " " + std::to_string(800 - i) +
                               " Td [(Some text on line )" + std::to_string(i) + "(.)] TJ ET\n";
      data.insert(data.end(), line.begin(), line.end());
    }
    // A smooth picture: the value drifts slowly, with some noise in the low bits.
    int value = 128;
    for (int i = 0; i < 60000; ++i) {
      noise = noise * 1103515245 + 12345;
      if (i % 16 == 0) value = (value + static_cast<int>(noise >> 29) - 4) & 255;
      data.push_back(static_cast<uint8_t>(value ^ (noise >> 30)));
    }
  }
  data.resize(size);
  return data;
}

// Up-predicted rows of `columns` bytes with their PNG tags.
std::vector<uint8_t> PngUpRows(const std::vector<uint8_t>& data, size_t columns) {
  std::vector<uint8_t> out;
  for (size_t row = 0; row + columns <= data.size(); row += columns) {
    out.push_back(2);
    for (size_t i = 0; i < columns; ++i)
      out.push_back(static_cast<uint8_t>(data[row + i] - (row >= columns ? data[row + i - columns] : 0)));
  }
  return out;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data) {
  uLongf size = compressBound(data.size());
  std::vector<uint8_t> out(size);
  compress2(out.data(), &size, data.data(), data.size(), 6);
  out.resize(size);
  return out;
}

// Drains a chain built by `build` over `compressed`; returns the decoded byte count.
template <class Build>
size_t DrainChain(EngineContext& ctx, const std::vector<uint8_t>& compressed, Build&& build) {
  size_t total = 0;
  TryRun(ctx, [&] {
    ProviderHandle provider(ctx, NewAccounted<ViewProvider>(ctx, ctx, compressed.data(), compressed.size()));
    build(provider);
    for (;;) {
      BlockHandle block = provider->NextBlock();
      if (block->IsEmpty()) break;
      bench::KeepAlive(block->Data()[block->Length() - 1]);
      total += block->Length();
    }
  });
  return total;
}

void PrintThroughput(const char* what, size_t bytes, double seconds) {
  std::printf("%-44s %10.1f MB/s\n", what, static_cast<double>(bytes) / seconds / 1e6);
}

}  // namespace

int main() {
  platform::SystemServices services;
  auto ctx = EngineContext::Create(nullptr, services.Get());
  constexpr int kRepeats = 15;
  const std::vector<uint8_t> data = SampleData(16u << 20);
  const std::vector<uint8_t> compressed = Compress(data);
  std::printf("%zu bytes compressed to %zu (zlib level 6), best of %d\n", data.size(),
              compressed.size(), kRepeats);

  std::vector<uint8_t> out(data.size());
  const double zlib_seconds = bench::BestSeconds(kRepeats, [&] {
    uLongf size = out.size();
    uncompress(out.data(), &size, compressed.data(), compressed.size());
    bench::KeepAlive(out[size - 1]);
  });
  // zlib alone fed and drained in the chain's block sizes: what the small blocks cost by
  // themselves, apart from the chain's own work.
  const double pieces_seconds = bench::BestSeconds(kRepeats, [&] {
    z_stream stream{};
    inflateInit(&stream);
    uint8_t piece[4096];
    size_t at = 0;
    int result = Z_OK;
    while (result == Z_OK) {
      if (stream.avail_in == 0) {
        stream.next_in = const_cast<Bytef*>(compressed.data() + at);
        stream.avail_in = static_cast<uInt>(std::min<size_t>(4096, compressed.size() - at));
        at += stream.avail_in;
      }
      stream.next_out = piece;
      stream.avail_out = sizeof(piece);
      result = inflate(&stream, Z_SYNC_FLUSH);
      bench::KeepAlive(piece[0]);
    }
    inflateEnd(&stream);
  });
  size_t decoded = 0;
  const double chain_seconds = bench::BestSeconds(kRepeats, [&] {
    decoded = DrainChain(*ctx, compressed, [&](ProviderHandle& p) { CreateFlateFilter(*ctx, p); });
  });
  if (decoded != data.size()) std::printf("chain decoded %zu bytes, expected %zu\n", decoded, data.size());
  PrintThroughput("zlib uncompress (one buffer)", data.size(), zlib_seconds);
  PrintThroughput("zlib inflate (4,096-byte pieces)", data.size(), pieces_seconds);
  PrintThroughput("FlateFilter chain (4,096-byte blocks)", data.size(), chain_seconds);
  bench::PrintRatio("throughput ratio chain / zlib uncompress", zlib_seconds, chain_seconds);
  bench::PrintRatio("throughput ratio chain / zlib in pieces", pieces_seconds, chain_seconds);

  // With a PNG predictor (image rows of 3,000 bytes).
  const std::vector<uint8_t> rows = PngUpRows(data, 3000);
  const std::vector<uint8_t> rows_compressed = Compress(rows);
  const double predictor_seconds = bench::BestSeconds(kRepeats, [&] {
    decoded = DrainChain(*ctx, rows_compressed, [&](ProviderHandle& p) {
      CreateFlateFilter(*ctx, p, {12, 3000, 8, 1});
    });
  });
  PrintThroughput("FlateFilter + PNG predictor chain", decoded, predictor_seconds);
  return 0;
}
