// Built-in CMaps: builds every one from its packed data and, in the same run, from
// poppler-data's text with the same parser (the ratio is the expander's cost: packed / text,
// above 1 means the packed form is slower to build), then looks up ten million two-byte codes
// of UniJIS-UCS2-H through the trie and through an std::unordered_map holding the same
// mapping (trie / unordered_map: above 1 means the trie is faster).
// Usage: cmap_bench [POPPLER_CMAP_DIR] (default /usr/share/poppler/cMap).

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_timer.h"
#include "fonts/cmap/cmap.h"
#include "fonts/cmap/cmap_cache.h"
#include "fonts/cmap/packed_cmap.h"
#include "pdf/io/memory_block.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr int kRepeats = 3;
constexpr uint64_t kLookups = 10'000'000;

class TextProvider final : public BlockProvider {
 public:
  TextProvider(EngineContext& ctx, const std::string& text) : ctx_(ctx), text_(text) {}
  BlockHandle NextBlock() override {
    if (at_ >= text_.size()) return MakeEmptyBlock(ctx_);
    const size_t length = std::min<size_t>(4096, text_.size() - at_);
    BlockHandle block =
        MakeMemoryBlockCopy(ctx_, reinterpret_cast<const uint8_t*>(text_.data()) + at_, length);
    at_ += length;
    return block;
  }
  void Rewind() override { at_ = 0; }
  bool IsAtEnd() const override { return at_ >= text_.size(); }
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  EngineContext& ctx_;
  const std::string& text_;
  size_t at_ = 0;
};

std::string ReadText(const std::string& dir, std::string_view name) {
  for (const char* folder : {"Adobe-Japan1", "Adobe-GB1", "Adobe-CNS1", "Adobe-Korea1"}) {
    std::ifstream file(dir + "/" + folder + "/" + std::string(name), std::ios::binary);
    if (!file) continue;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  return "";
}

uint32_t WidthFor(std::string_view name) {
  return name.rfind("Adobe-", 0) == 0 ? kUnicodeUnitWidth : kCidUnitWidth;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "/usr/share/poppler/cMap";
  platform::SystemServices services;
  auto ctx_owner = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_owner;
  std::vector<std::string> texts;
  for (const PackedCMap& packed : AllPackedCMaps()) texts.push_back(ReadText(dir, packed.name));
  if (texts.empty() || texts[0].empty()) {
    std::printf("poppler-data's CMaps are not in %s\n", dir.c_str());
    return 1;
  }
  const auto error = TryRun(ctx, [&] {
    const double packed_seconds = bench::BestSeconds(kRepeats, [&] {
      for (const PackedCMap& packed : AllPackedCMaps()) {
        bench::KeepAlive(CMapFromPackedData(ctx, packed, WidthFor(packed.name))->NodeCount());
      }
    });
    const double text_seconds = bench::BestSeconds(kRepeats, [&] {
      size_t i = 0;
      for (const PackedCMap& packed : AllPackedCMaps()) {
        CMapHandle cmap = MakeCounted<CMap>(ctx, ctx, MakeCounted<TextProvider>(ctx, ctx, texts[i++]),
                                            WidthFor(packed.name));
        bench::KeepAlive(cmap->NodeCount());
      }
    });
    const double count = static_cast<double>(AllPackedCMaps().size());
    bench::PrintRate("CMaps built from packed data", count, packed_seconds);
    bench::PrintRate("CMaps built from poppler-data text", count, text_seconds);
    bench::PrintRatio("build time ratio (packed / text)", packed_seconds, text_seconds);

    CMapHandle cmap = CMapFromPackedData(ctx, FindPackedCMap(1, "UniJIS-UCS2-H"), kCidUnitWidth);
    std::unordered_map<uint32_t, uint32_t> table;
    for (uint32_t code = 0; code < 0x10000; ++code) {
      const uint8_t bytes[2] = {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
      const uint8_t* cursor = bytes;
      const uint32_t value = cmap->Lookup(cursor, bytes + 2, nullptr).value;
      if (value != 0) table.emplace(code, value);
    }
    // The same pseudo-random stream of codes for both.
    std::vector<uint8_t> codes(2 * 65536);
    uint32_t state = 12345;
    for (uint8_t& byte : codes) {
      state = state * 1103515245u + 12345u;
      byte = static_cast<uint8_t>(state >> 16);
    }
    const double trie_seconds = bench::BestSeconds(kRepeats, [&] {
      uint64_t sum = 0;
      for (uint64_t i = 0; i < kLookups; ++i) {
        const uint8_t* cursor = codes.data() + 2 * (i & 0xFFFF);
        sum += cmap->Lookup(cursor, cursor + 2, nullptr).value;
      }
      bench::KeepAlive(sum);
    });
    const double map_seconds = bench::BestSeconds(kRepeats, [&] {
      uint64_t sum = 0;
      for (uint64_t i = 0; i < kLookups; ++i) {
        const uint8_t* p = codes.data() + 2 * (i & 0xFFFF);
        const auto it = table.find((uint32_t{p[0]} << 8) | p[1]);
        sum += it != table.end() ? it->second : 0;
      }
      bench::KeepAlive(sum);
    });
    bench::PrintRate("trie lookups", static_cast<double>(kLookups), trie_seconds);
    bench::PrintRate("unordered_map lookups", static_cast<double>(kLookups), map_seconds);
    bench::PrintRatio("lookup speed ratio (trie / unordered_map)", map_seconds, trie_seconds);
  });
  if (error) {
    std::printf("error %s %d\n", error->domain, error->code);
    return 1;
  }
  return 0;
}
