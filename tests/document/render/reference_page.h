#pragma once
// What the reference render tests share: one-page documents written in memory, written out as
// files, and the check that the render fuzz target's seeds are those documents.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "scryva_build_paths.h"
#include "tests/support/external_tools.h"
#include "tests/support/render_score.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva::testing {

// A one-page document: the page's MediaBox, resources and content; further objects from 5.
inline std::string OnePage(TestPdfWriter& writer, const std::string& media_box,
                           const std::string& resources, const std::string& content) {
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox " + media_box + " /Resources " +
                          resources + " /Contents 4 0 R >>");
  writer.AddStream(4, "<< >>", content);
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// `bytes` drawn by the tool at `dpi` scores at least `min_score` (0.99 unless the fixture's
// fonts are substitutes of other designs than the reference's) against `mutool draw`; what
// the tool printed goes to `output` when given.
inline void ExpectDrawnAsMutoolDraws(ScratchDirectory& scratch, const std::string& name,
                                     const std::string& bytes, int dpi,
                                     std::string* output = nullptr, double min_score = 0.99) {
  const std::string pdf = scratch.File(name + ".pdf");
  ASSERT_TRUE(WriteFile(pdf, bytes));
  std::string printed;
  const std::optional<RgbImage> ours =
      RenderWithTool(SCRYVA_TOOL_PATH, pdf, scratch.File("ours.png"), dpi, &printed);
  const std::optional<RgbImage> reference =
      RenderWithMutool(pdf, scratch.File("mutool.png"), dpi);
  if (output != nullptr) *output = printed;
  ASSERT_TRUE(ours) << printed;
  ASSERT_TRUE(reference);
  EXPECT_GE(RenderScore(*ours, *reference), min_score) << printed;
}

// The colour at user point (x, y) of a page `height` points tall, in its picture drawn at
// `dpi` (rows run down from the top of the page).
inline std::vector<int> ColourAtPoint(const RgbImage& image, double x, double y, double height,
                                      int dpi) {
  const double scale = dpi / 72.0;
  const auto column = static_cast<size_t>(x * scale);
  const auto row = static_cast<size_t>((height - y) * scale);
  const uint8_t* p = &image.pixels[(row * static_cast<size_t>(image.width) + column) * 3];
  return {p[0], p[1], p[2]};
}

// The render fuzz target's seed `name` (tests/data/fuzz/render/NAME.pdf) must be `bytes`, the
// fixture as written now; SCRYVA_WRITE_RENDER_SEEDS rewrites it first.
inline void ExpectSeedIsFixture(const std::string& name, const std::string& bytes) {
  const std::string path = std::string(SCRYVA_SOURCE_DIR) + "/tests/data/fuzz/render/" + name + ".pdf";
  if (std::getenv("SCRYVA_WRITE_RENDER_SEEDS") != nullptr) {
    ASSERT_TRUE(WriteFile(path, bytes));
  }
  EXPECT_EQ(ReadFileBytes(path), bytes)
      << "the seed differs from its fixture: run with SCRYVA_WRITE_RENDER_SEEDS=1";
}

}  // namespace scryva::testing
