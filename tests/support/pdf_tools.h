#pragma once
// Access to PDF files through black-box tools (qpdf, pdfimages), for tests that compare the
// engine's decoders with them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/tiff_fixture.h"

namespace scryva::testing {

// One JBIG2Decode or CCITTFaxDecode image stream of a file (tools/list_bilevel_images.py).
struct BilevelStream {
  int object = 0;
  std::string filter;  // "JBIG2Decode" or "CCITTFaxDecode"
  int globals_object = 0;
  int width = 0;
  int height = 0;
  // CCITT DecodeParms with their defaults.
  int k = 0, columns = 1728, rows = 0;
  bool end_of_line = false, encoded_byte_align = false, end_of_block = true, black_is_1 = false;
  int damaged_rows_before_error = 0;
};

// `source_dir` is the project root (for the listing script in tools/).
std::vector<BilevelStream> ListBilevelStreams(const std::string& source_dir,
                                              const std::string& pdf);

// The stream's bytes as stored (`raw`) or with the filters qpdf can undo applied.
std::optional<std::vector<uint8_t>> StreamData(const std::string& pdf, int object, bool raw);

// The images pdfimages extracts, keyed by object number: 1 = black, rows packed. Only the
// first image made from each object is kept.
struct ExtractedImage {
  int object = 0;
  // A stencil mask is written with its samples as they are; an image is written as what it
  // shows, so a 1 sample (white) becomes a 0 (white) in the PBM.
  bool stencil = false;
  BilevelImage image;
};
struct ExtractedImages {
  std::vector<ExtractedImage> images;
  const ExtractedImage* Find(int object) const;
};
ExtractedImages ExtractImagesWithPdfimages(const std::string& pdf);

// The page jbig2dec decodes from an embedded stream (and its globals): 1 = black.
std::optional<BilevelImage> DecodeWithJbig2dec(const std::vector<uint8_t>& page,
                                               const std::vector<uint8_t>& globals);

// Reads a binary PBM (P4).
std::optional<BilevelImage> ReadPbm(const std::string& bytes);

}  // namespace scryva::testing
