#pragma once
// A small writer of ICC profiles: test fixtures, and the generators of built-in profiles.
// It writes what it is told, including what a reader must refuse (wrong counts, sizes and
// signatures), so that every refusal can be shown on a real byte layout.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scryva::icc {

using Bytes = std::vector<uint8_t>;

// A four-character code as a big-endian word.
uint32_t Sig(const char (&code)[5]);
// Value of a number in s15Fixed16Number form.
int32_t ToS15(double value);

// Element writers: each returns the element's bytes from its type signature on.
Bytes XyzElement(double x, double y, double z);
Bytes XyzElementRaw(int32_t x, int32_t y, int32_t z);
// 'curv' with the given 16-bit entries (none: identity; one: a u8Fixed8 gamma).
Bytes CurvElement(const std::vector<uint16_t>& entries);
Bytes GammaCurve(double gamma);
// 'para' of function type `type` with its parameters (g first).
Bytes ParaElement(uint16_t type, const std::vector<double>& parameters);

struct LegacyLut {
  int inputs = 3;
  int outputs = 3;
  int grid = 2;
  double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Entry counts of the 16-bit form (ignored by the 8-bit one, whose tables have 256).
  int input_entries = 2;
  int output_entries = 2;
  // Samples as 16-bit values; the 8-bit form writes value >> 8. Empty tables are written as
  // identity ramps; an empty grid as the grid's own coordinates of the first outputs.
  std::vector<std::vector<uint16_t>> input_tables;
  std::vector<uint16_t> clut;
  std::vector<std::vector<uint16_t>> output_tables;
};
// 'mft1' (eight_bit) or 'mft2'.
Bytes LegacyLutElement(const LegacyLut& lut, bool eight_bit);
// Fills grid samples with f(inputs) -> outputs over the grid coordinates in [0, 1].
std::vector<uint16_t> GridSamples(int inputs, int outputs, const std::vector<int>& grid,
                                  double (*f)(const double* in, int output));

struct AbLut {
  bool a_to_b = true;
  int inputs = 3;
  int outputs = 3;
  std::vector<Bytes> b_curves;  // elements, written back to back
  std::optional<std::vector<double>> matrix;  // 9 coefficients then 3 offsets
  std::vector<Bytes> m_curves;
  std::vector<int> grid;  // empty: no grid
  int precision = 2;
  std::vector<uint16_t> clut;  // written with `precision` bytes (value >> 8 for 1)
  std::vector<Bytes> a_curves;
};
// 'mAB ' or 'mBA '.
Bytes AbLutElement(const AbLut& lut);

class ProfileWriter {
 public:
  uint32_t version = 0x04300000;
  uint32_t device_class = Sig("mntr");
  uint32_t color_space = Sig("RGB ");
  uint32_t pcs = Sig("XYZ ");
  int32_t illuminant[3] = {63190, 65536, 54061};  // D50
  uint32_t magic = Sig("acsp");
  // When set, written in place of the real size / tag count.
  std::optional<uint32_t> declared_size;
  std::optional<uint32_t> declared_tag_count;

  // Adds a tag over a new element; returns the element's index.
  int AddTag(uint32_t signature, const Bytes& element);
  // Adds a tag entry over an element added before (shared offsets).
  void AddSharedTag(uint32_t signature, int element);
  // Adds a tag entry with an explicit declared size (otherwise the element's own size).
  void AddTagWithSize(uint32_t signature, const Bytes& element, uint32_t declared);

  Bytes Build() const;

 private:
  struct Entry {
    uint32_t signature;
    int element;
    std::optional<uint32_t> declared;
  };
  std::vector<Bytes> elements_;
  std::vector<Entry> entries_;
};

// A matrix/TRC RGB profile: colorants (X, Y, Z of red, green, blue), D50 white, the same
// curve for the three channels.
ProfileWriter MatrixTrcProfile(const double colorants[3][3], const Bytes& curve);

}  // namespace scryva::icc
