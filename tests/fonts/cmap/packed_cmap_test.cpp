#include "fonts/cmap/packed_cmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/cmap/cmap.h"
#include "fonts/cmap/cmap_cache.h"
#include "tests/fonts/cmap/cmap_test_support.h"
#include "tests/support/engine_scope.h"
#include "tests/support/bit_writer.h"

namespace scryva::testing {
namespace {

constexpr char kPopplerCMaps[] = "/usr/share/poppler/cMap";

std::string Expand(EngineContext& ctx, const std::vector<uint8_t>& packed) {
  PackedCMapProvider provider(ctx, packed.data(), packed.size());
  std::string text;
  for (;;) {
    BlockHandle block = provider.NextBlock();
    if (block->IsEmpty()) break;
    text.append(reinterpret_cast<const char*>(block->Data()), block->Length());
  }
  EXPECT_TRUE(provider.IsAtEnd());
  return text;
}

TEST(PackedCMapTest, ExpanderCases) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    {
      // A literal run of 0 bytes, a keyword, then a block of three decimal lines: K = 1 and
      // a code delta width of 2, code deltas 1, 0, 2 and destination deltas +5, -1, 0.
      BitWriter w;
      w.Put(1, 2), w.Put(0, 8);
      w.Put(2, 2), w.Put(1, 6);  // begincidchar
      w.Put(3, 2), w.Put(0, 1), w.Put(0, 1), w.Put(3, 8);
      w.Put(1, 1), w.Put(1, 2), w.Put(1, 3), w.Put(0, 2);  // K = 1
      w.Put(1, 2), w.Put(4, 3);                            // Wc += 2
      w.Put(2, 2), w.Put(5, 3);                            // Wd += 4
      w.Put(0, 2);
      w.Put(1, 2), w.Put(5, 4), w.Put(0, 1);
      w.Put(0, 1), w.Put(0, 2), w.Put(1, 4), w.Put(1, 1);
      w.Put(0, 1), w.Put(2, 2), w.Put(0, 4), w.Put(0, 1);
      w.Put(0, 2);
      EXPECT_EQ(Expand(ctx, w.Bytes()), " begincidchar\n<01> 5\n<02> 4\n<05> 4\n");
    }
    {
      // K = 2 prints four digits; a range with hexadecimal destinations of two bytes.
      BitWriter w;
      w.Put(3, 2), w.Put(1, 1), w.Put(1, 1), w.Put(1, 8);
      w.Put(1, 1), w.Put(1, 2), w.Put(1, 3), w.Put(1, 2);  // K = 2
      w.Put(2, 2), w.Put(1, 3), w.Put(1, 2);               // L = 2
      w.Put(1, 2), w.Put(7, 3);                            // Wc += 16
      w.Put(2, 2), w.Put(7, 3);                            // Wd += 16
      w.Put(3, 2), w.Put(6, 3);                            // Wr += 8
      w.Put(0, 2);
      w.Put(0x8140, 16), w.Put(0x3000, 16), w.Put(0, 1), w.Put(3, 8);
      w.Put(0, 2);
      EXPECT_EQ(Expand(ctx, w.Bytes()), "<8140><8143><3000>\n");
    }
  });
}

TEST(PackedCMapTest, ExpanderErrors) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  BitWriter truncated;
  truncated.Put(1, 2), truncated.Put(200, 8), truncated.Put('x', 8);
  const std::vector<uint8_t> bytes = truncated.Bytes();
  EXPECT_RUNTIME_ERROR(ctx, Expand(ctx, bytes), kMalformed);
  RunInEngine(ctx, [&] {
    PackedCMapProvider provider(ctx, bytes.data(), bytes.size());
    EXPECT_RUNTIME_ERROR(ctx, provider.Rewind(), kUnsupported);
  });
}

TEST(PackedCMapTest, FindByCollection) {
  EXPECT_NE(FindPackedCMap(kJapan1Collection, "H").data, nullptr);
  EXPECT_EQ(FindPackedCMap(kGb1Collection, "H").data, nullptr);
  EXPECT_NE(FindPackedCMap(kAnyCollection, "UniCNS-UCS2-H").data, nullptr);
  EXPECT_NE(FindPackedCMap(kAnyCollection, "Adobe-Korea1-UCS2").data, nullptr);
  EXPECT_NE(FindPackedCMap(kKorea1Collection, "KSCms-UHC-H").data, nullptr);
  EXPECT_NE(FindPackedCMap(kAnyCollection, "UniKS-UTF16-V").data, nullptr);
  EXPECT_EQ(FindPackedCMap(5, "H").data, nullptr);
  EXPECT_EQ(FindPackedCMap(-1, "H").data, nullptr);
  EXPECT_EQ(FindUcsPackedCMap(kKorea1Collection).name, "Adobe-Korea1-UCS2");
  EXPECT_EQ(FindUcsPackedCMap(kGb1Collection).name, "Adobe-GB1-UCS2");
  EXPECT_EQ(FindUcsPackedCMap(kAnyCollection).data, nullptr);
  EXPECT_EQ(AllPackedCMaps().size(), 77u);
}

TEST(PackedCMapTest, HiraganaA) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    CMapHandle uni = LookupCachedCMap(ctx, FindPackedCMap(1, "UniJIS-UCS2-H"), kCidUnitWidth);
    EXPECT_EQ(DescribeLookup(*uni, {0x30, 0x42}), "34B/2");
    CMapHandle ucs = LookupCachedCMap(ctx, FindUcsPackedCMap(1), kUnicodeUnitWidth);
    EXPECT_EQ(DescribeLookup(*ucs, {0x03, 0x4B}), "3042/2");
    // A second request is the cached map.
    EXPECT_EQ(LookupCachedCMap(ctx, FindUcsPackedCMap(1), kUnicodeUnitWidth).Get(), ucs.Get());
    CMapHandle korean = LookupCachedCMap(ctx, FindUcsPackedCMap(4), kUnicodeUnitWidth);
    EXPECT_EQ(DescribeLookup(*korean, {0x04, 0x3E}), "AC00/2");
    EXPECT_EQ(DescribeLookup(*korean, {0x23, 0x91}), "[AC00 20DD]/2");
  });
}

// An independent reading of poppler-data's CMap text: every mapping of its blocks (and of
// the CMaps it uses), later ones winning, and its codespace ranges.
struct ReferenceCMap {
  std::map<std::pair<int, uint32_t>, std::string> values;  // {bytes, code} -> value text
  std::vector<std::pair<std::string, std::string>> codespaces;
};

std::string Folder(const std::string& name) {
  for (const char* folder : {"Adobe-Japan1", "Adobe-GB1", "Adobe-CNS1", "Adobe-Korea1"}) {
    const std::string path = std::string(kPopplerCMaps) + "/" + folder + "/" + name;
    if (std::ifstream(path).good()) return path;
  }
  return "";
}

std::vector<uint8_t> HexBytes(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

uint32_t Number(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  uint32_t v = 0;
  for (size_t i = 0; i < count; ++i) v = (v << 8) | bytes[from + i];
  return v;
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", v);
  return text;
}

// A string destination of UTF-16 units with `offset` added to the last one.
std::string StringValue(const std::vector<uint8_t>& dest, uint32_t offset, bool unicode) {
  const size_t unit = unicode ? 2 : 1;
  const size_t units = dest.size() / unit;
  if (units == 1) return Hex(Number(dest, 0, dest.size()) + offset);
  std::string out = "[";
  for (size_t i = 0; i < units; ++i) {
    uint32_t v = Number(dest, i * unit, unit);
    if (i + 1 == units) v += offset;
    out += (i ? " " : "") + Hex(v);
  }
  return out + "]";
}

void ReadReference(const std::string& name, bool unicode, ReferenceCMap& ref) {
  std::ifstream file(Folder(name));
  std::stringstream buffer;
  buffer << file.rdbuf();
  const std::string text = buffer.str();
  if (const size_t use = text.find(" usecmap"); use != std::string::npos) {
    const size_t slash = text.rfind('/', use);
    ReadReference(text.substr(slash + 1, use - slash - 1), unicode, ref);
  }
  std::istringstream lines(text);
  std::string line;
  std::string block;
  while (std::getline(lines, line)) {
    line.erase(0, line.find_first_not_of(" \t"));
    const size_t begin = line.find("begin");
    const size_t end = line.find("end");
    if (begin != std::string::npos && line.find("range") != std::string::npos) {
      block = line.substr(begin + 5);
    } else if (begin != std::string::npos && line.find("char") != std::string::npos) {
      block = line.substr(begin + 5);
    } else if (end == 0) {
      block.clear();
    }
    if (block.empty() || line.empty() || line[0] != '<') continue;
    std::vector<std::string> hex;
    for (size_t at = line.find('<'); at != std::string::npos; at = line.find('<', at + 1)) {
      const size_t close = line.find('>', at);
      if (close == std::string::npos) break;
      hex.push_back(line.substr(at + 1, close - at - 1));
      at = close;
    }
    const std::string tail = line.substr(line.rfind('>') + 1);
    if (block.find("codespacerange") == 0) {
      ref.codespaces.emplace_back(hex[0], hex[1]);
      continue;
    }
    const bool ranged = block.find("range") != std::string::npos;
    const std::vector<uint8_t> low = HexBytes(hex[0]);
    const std::vector<uint8_t> high = HexBytes(ranged ? hex[1] : hex[0]);
    const size_t n = low.size();
    const uint32_t lo = Number(low, 0, n);
    const uint32_t hi = Number(high, 0, n);
    uint32_t offset = 0;
    // Boxes: each byte position varies between its own low and high byte.
    std::vector<uint32_t> codes = {0};
    for (size_t i = 0; i < n; ++i) {
      std::vector<uint32_t> next;
      for (uint32_t prefix : codes) {
        for (uint32_t b = low[i]; b <= high[i]; ++b) next.push_back((prefix << 8) | b);
      }
      codes.swap(next);
    }
    (void)lo, (void)hi;
    for (const uint32_t code : codes) {
      std::string value;
      if (block.find("bf") == 0) {
        value = StringValue(HexBytes(hex.back()), offset, unicode);
      } else if (block.find("notdef") == 0) {
        value = Hex(static_cast<uint32_t>(std::stoul(tail)));
      } else {
        value = Hex(static_cast<uint32_t>(std::stoul(tail)) + offset);
      }
      ref.values[{static_cast<int>(n), code}] = value;
      ++offset;
    }
  }
}

// Every built-in CMap built from its packed data maps every code of its codespaces as
// poppler-data's text does. The sanitizer build checks every eighth CMap and a sample of its
// codes.
TEST(PackedCMapTest, EveryBuiltInCMapMatchesPopplerData) {
  if (Folder("H").empty()) GTEST_SKIP() << "poppler-data is not installed";
#if defined(__SANITIZE_ADDRESS__)
  constexpr uint32_t kStride = 61;
  constexpr size_t kCMapStride = 8;
#else
  constexpr uint32_t kStride = 1;
  constexpr size_t kCMapStride = 1;
#endif
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  size_t index = 0;
  for (const PackedCMap& packed : AllPackedCMaps()) {
    if (index++ % kCMapStride != 0) continue;
    const std::string name(packed.name);
    SCOPED_TRACE(name);
    const bool unicode = name.find("-UCS2") != std::string::npos && name.rfind("Adobe-", 0) == 0;
    ReferenceCMap ref;
    ReadReference(name, unicode, ref);
    ASSERT_FALSE(ref.values.empty());
    RunInEngine(ctx, [&] {
      CMapHandle cmap = CMapFromPackedData(ctx, packed, unicode ? kUnicodeUnitWidth : kCidUnitWidth);
      size_t checked = 0;
      size_t mismatches = 0;
      for (const auto& [low_hex, high_hex] : ref.codespaces) {
        const std::vector<uint8_t> low = HexBytes(low_hex);
        const std::vector<uint8_t> high = HexBytes(high_hex);
        const size_t n = low.size();
        std::vector<uint8_t> code(low);
        uint64_t serial = 0;
        for (;;) {
          if (serial++ % kStride == 0) {
            const uint32_t value = Number(code, 0, n);
            const auto it = ref.values.find({static_cast<int>(n), value});
            const std::string expected =
                (it != ref.values.end() ? it->second : "0") + "/" + std::to_string(n) +
                (n == 1 && value == 32 && it != ref.values.end() ? " sp" : "");
            const std::string got = DescribeLookup(*cmap, code);
            if (got != expected && ++mismatches <= 5) {
              ADD_FAILURE() << "code " << Hex(value) << ": " << got << " != " << expected;
            }
            ++checked;
          }
          // Next code of the box, last byte fastest.
          size_t i = n;
          while (i > 0 && code[i - 1] == high[i - 1]) {
            code[i - 1] = low[i - 1];
            --i;
          }
          if (i == 0) break;
          ++code[i - 1];
        }
      }
      EXPECT_GT(checked, 0u);
      EXPECT_EQ(mismatches, 0u);
    });
  }
}

}  // namespace
}  // namespace scryva::testing
