// Decode time of symbol-coded and halftone JBIG2 pages, beside jbig2dec decoding the same
// embedded stream. The shared corpus has only small pages of these kinds, so the pages are
// made here, shaped like a scanned page at 300 dpi (2480 x 3508): a dictionary of glyphs and
// 60 lines of 80 instances, coded with arithmetic and with Huffman coding, and a halftoned
// picture over the whole page.
//
// Usage: jbig2_symbol_bench   (needs jbig2dec on the PATH for the reference column)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "pdf/filters/jbig2/jbig2_integer_decoder.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"
// The writers of the decoder's own tests make the coded data.
#include "tests/pdf/filters/jbig2_test_coders.h"

namespace {

using scryva::EngineContext;
namespace t = scryva::testing;

constexpr uint32_t kPageWidth = 2480, kPageHeight = 3508;
constexpr int kGlyphs = 90, kLines = 60, kPerLine = 80;

// Glyph-like blobs of 12 to 23 by 18 to 29 pixels, sorted by height for the height classes.
std::vector<t::Picture> MakeGlyphs(std::mt19937& random) {
  std::vector<t::Picture> glyphs;
  for (int i = 0; i < kGlyphs; ++i) {
    const int w = 12 + static_cast<int>(random() % 12);
    const int h = 18 + static_cast<int>(random() % 12);
    t::Picture glyph(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    // Strokes: a few bars, so that rows repeat as in real type.
    for (int s = 0; s < 3; ++s) {
      const int x0 = static_cast<int>(random() % static_cast<uint32_t>(w - 3));
      const int y0 = static_cast<int>(random() % static_cast<uint32_t>(h - 3));
      const bool vertical = random() % 2 == 0;
      for (int k = 0; k < (vertical ? h - y0 : w - x0); ++k) {
        for (int d = 0; d < 3; ++d) {
          const int x = vertical ? x0 + d : x0 + k;
          const int y = vertical ? y0 + k : y0 + d;
          if (x < w && y < h) glyph[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
        }
      }
    }
    glyphs.push_back(glyph);
  }
  std::stable_sort(glyphs.begin(), glyphs.end(),
                   [](const t::Picture& a, const t::Picture& b) { return a.size() < b.size(); });
  return glyphs;
}

std::vector<uint8_t> Dictionary(const std::vector<t::Picture>& glyphs) {
  t::HuffmanDictionaryWriter d;
  size_t i = 0;
  int64_t height = 0;
  while (i < glyphs.size()) {
    std::vector<t::Picture> height_class;
    const size_t h = glyphs[i].size();
    while (i < glyphs.size() && glyphs[i].size() == h) height_class.push_back(glyphs[i++]);
    d.HeightClass(static_cast<int64_t>(h) - height, height_class);
    height = static_cast<int64_t>(h);
  }
  d.ExportRuns({0, kGlyphs});
  return d.Data(kGlyphs, kGlyphs);
}

struct Instance {
  uint32_t id;
  int64_t gap;
};

std::vector<std::vector<Instance>> MakeLines(std::mt19937& random) {
  std::vector<std::vector<Instance>> lines(kLines);
  for (auto& line : lines) {
    for (int i = 0; i < kPerLine; ++i) {
      line.push_back(
          {static_cast<uint32_t>(random() % kGlyphs), 1 + static_cast<int64_t>(random() % 4)});
    }
  }
  return lines;
}

std::vector<uint8_t> TextPage(const std::vector<t::Picture>& glyphs,
                              const std::vector<std::vector<Instance>>& lines, bool huffman) {
  t::TextFlags flags;
  flags.huffman = huffman;
  flags.ref_corner = 0;  // bottom-left: T is the baseline
  std::vector<uint8_t> text =
      t::TextRegionHeader(kPageWidth, kPageHeight, 0, 0, flags, kLines * kPerLine);
  const int64_t line_step = 56;
  if (huffman) {
    t::BitWriter bits;
    const auto codes = t::PutSymbolIdTable(bits, std::vector<int>(kGlyphs, 7));
    t::HuffmanWriter dt = t::HuffmanWriter::Standard(11), fs = t::HuffmanWriter::Standard(6),
                     ds = t::HuffmanWriter::Standard(8);
    dt.Put(bits, 1);
    int64_t first_s = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
      dt.Put(bits, l == 0 ? 1 + 40 : line_step);
      fs.Put(bits, 60 - first_s);
      first_s = 60;
      for (size_t i = 0; i < lines[l].size(); ++i) {
        if (i > 0) ds.Put(bits, lines[l][i].gap);
        bits.Put(codes[lines[l][i].id].code, codes[lines[l][i].id].length);
      }
      ds.PutOob(bits);
    }
    const std::vector<uint8_t> coded = bits.Bytes();
    text.insert(text.end(), coded.begin(), coded.end());
  } else {
    t::ArithTextWriter w(scryva::Jbig2SymbolCodeLength(kGlyphs));
    w.Dt(0);
    int64_t first_s = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
      w.Dt(l == 0 ? 40 : line_step);
      w.Fs(60 - first_s);
      first_s = 60;
      for (size_t i = 0; i < lines[l].size(); ++i) {
        if (i > 0) w.Ds(lines[l][i].gap);
        w.Id(lines[l][i].id);
      }
      w.EndStrip();
    }
    const std::vector<uint8_t> coded = w.Finish();
    text.insert(text.end(), coded.begin(), coded.end());
  }
  (void)glyphs;
  return t::Stream({{0, 48, {}, 1, t::PageInfo(kPageWidth, kPageHeight)},
                    {1, 0, {}, 1, Dictionary(glyphs)},
                    {2, 6, {1}, 1, text}});
}

// A picture halftoned with 16 patterns of 4 x 4 (ordered-dither levels), its gray values
// MMR-coded as four Gray-coded planes.
std::vector<uint8_t> HalftonePage() {
  const uint32_t cells_x = kPageWidth / 4, cells_y = kPageHeight / 4;
  static const int kOrder[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  t::Picture collective(4);
  for (int level = 0; level < 16; ++level) {
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        collective[static_cast<size_t>(y)] += kOrder[y][x] < level ? '#' : '.';
      }
    }
  }
  std::vector<uint8_t> patterns = {0x01, 4, 4};
  t::PutU32(patterns, 15);
  std::vector<std::vector<int>> rows;
  for (const std::string& line : collective) {
    rows.emplace_back();
    for (char c : line) rows.back().push_back(c == '#' ? 1 : 0);
  }
  const std::vector<uint8_t> coded_patterns = t::MmrEncode(rows, false);
  patterns.insert(patterns.end(), coded_patterns.begin(), coded_patterns.end());

  std::vector<uint8_t> halftone = t::RegionInfo(kPageWidth, kPageHeight, 0, 0);
  halftone.push_back(0x01);
  for (uint32_t v : {cells_x, cells_y, 0u, 0u}) t::PutU32(halftone, v);
  for (uint8_t b : {0x04, 0x00, 0x00, 0x00}) halftone.push_back(b);
  // A smooth picture: two crossing gradients.
  auto gray = [&](uint32_t x, uint32_t y) {
    return static_cast<int>((x * 16 / cells_x + y * 16 / cells_y) / 2) & 15;
  };
  for (int bit = 3; bit >= 0; --bit) {
    std::vector<std::vector<int>> plane(cells_y, std::vector<int>(cells_x));
    for (uint32_t y = 0; y < cells_y; ++y) {
      for (uint32_t x = 0; x < cells_x; ++x) {
        const int g = gray(x, y);
        const int coded = (g ^ (g >> 1)) >> bit;  // the Gray code's bit
        plane[y][x] = coded & 1;
      }
    }
    const std::vector<uint8_t> mmr = t::MmrEncode(plane, true);
    halftone.insert(halftone.end(), mmr.begin(), mmr.end());
  }
  return t::Stream({{0, 48, {}, 1, t::PageInfo(kPageWidth, kPageHeight)},
                    {1, 16, {}, 1, patterns},
                    {2, 22, {1}, 1, halftone}});
}

// jbig2dec's time on the same stream (negative when it fails), and whether its page has the
// engine's pixels (PBM: 1 = black; the engine's rows: 1 = white).
double Jbig2decSeconds(const std::vector<uint8_t>& data, const scryva::Jbig2Bitmap& ours,
                       int repeats, bool* same) {
  char pattern[] = "/tmp/scryva-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string input = dir + "/page.jb2";
  if (FILE* file = std::fopen(input.c_str(), "wb")) {
    std::fwrite(data.data(), 1, data.size(), file);
    std::fclose(file);
  }
  const std::string command =
      "jbig2dec -q -e -t pbm -o " + dir + "/out.pbm " + input + " >/dev/null 2>&1";
  double seconds = -1;
  *same = false;
  if (std::system(command.c_str()) == 0) {
    seconds = scryva::bench::BestSeconds(repeats, [&] { std::system(command.c_str()); });
    std::string pbm;
    if (FILE* file = std::fopen((dir + "/out.pbm").c_str(), "rb")) {
      char buffer[65536];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) pbm.append(buffer, n);
      std::fclose(file);
    }
    const size_t size = ours.ByteSize();
    if (pbm.size() >= size) {
      const std::string rows = pbm.substr(pbm.size() - size);
      const uint8_t pad = (ours.Width() & 7) == 0
                              ? 0xFF
                              : static_cast<uint8_t>(0xFF << (8 - (ours.Width() & 7)));
      *same = true;
      for (size_t i = 0; i < size; ++i) {
        const bool last = (i + 1) % ours.RowBytes() == 0;
        const uint8_t mask = last ? pad : 0xFF;
        if (((static_cast<uint8_t>(~rows[i]) ^ ours.Data()[i]) & mask) != 0) *same = false;
      }
    }
  }
  std::system(("rm -rf " + dir).c_str());
  return seconds;
}

}  // namespace

int main() {
  scryva::platform::SystemServices services;
  auto ctx = EngineContext::Create(nullptr, services.Get());
  std::mt19937 random(2024);
  const std::vector<t::Picture> glyphs = MakeGlyphs(random);
  const auto lines = MakeLines(random);
  const struct {
    const char* name;
    std::vector<uint8_t> data;
  } pages[] = {{"text, arithmetic", TextPage(glyphs, lines, false)},
               {"text, Huffman", TextPage(glyphs, lines, true)},
               {"halftone, 16 levels, MMR", HalftonePage()}};
  const bool have_jbig2dec = std::system("command -v jbig2dec >/dev/null 2>&1") == 0;
  std::printf("%-26s %9s %12s %13s %7s %6s\n", "page (2480 x 3508)", "coded", "engine ms",
              "jbig2dec ms", "ratio", "same");
  for (const auto& page : pages) {
    bool ok = true;
    const double ours = scryva::bench::BestSeconds(10, [&] {
      scryva::Jbig2Decoder decoder(*ctx, {}, page.data);
      if (scryva::TryRun(*ctx, [&] { decoder.DecodePage(); })) ok = false;
    });
    scryva::Jbig2Decoder decoder(*ctx, {}, page.data);
    if (!ok || scryva::TryRun(*ctx, [&] { decoder.DecodePage(); })) {
      std::printf("%-26s the engine refused the page\n", page.name);
      continue;
    }
    bool same = false;
    const double reference =
        have_jbig2dec ? Jbig2decSeconds(page.data, decoder.Page(), 5, &same) : -1;
    if (reference > 0) {
      std::printf("%-26s %9zu %12.2f %13.2f %7.2f %6s\n", page.name, page.data.size(),
                  ours * 1e3, reference * 1e3, ours / reference, same ? "yes" : "NO");
    } else {
      std::printf("%-26s %9zu %12.2f %13s %7s %6s\n", page.name, page.data.size(), ours * 1e3,
                  "-", "-", "-");
    }
  }
  std::printf("ratio = engine decode time / jbig2dec time on the same embedded stream (jbig2dec\n"
              "also starts a process and writes the page); same = both give the same pixels\n");
  return 0;
}
