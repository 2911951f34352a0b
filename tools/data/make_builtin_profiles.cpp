// Writes the two built-in profiles of the colour module: the sRGB output profile and the
// CMYK profile of the device CMYK space. Deterministic: the same bytes on every run.
//
//   make_builtin_profiles OUTPUT_DIRECTORY   writes srgb.icc and cmyk.icc there
//
// sRGB: the header values, white, colorants and tone curve of the published sRGB definition
// (IEC 61966-2-1), the curve sampled at 1,024 points from its formula.
// CMYK: a small printer model. The device-to-Lab table is given by 16 corners and four ink
// curves; the Lab-to-device table inverts that table as the engine reads it, following a
// black-generation rule (below), and is fitted so that the engine's interpolation between
// its nodes inverts well inside the gamut and carries on smoothly beyond it.
//
//   SCRYVA_PROFILE_DEBUG=1 make_builtin_profiles DIR   also reports the Lab round trip

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/data/icc_writer.h"

namespace {

using scryva::icc::Bytes;
using scryva::icc::Sig;

void Put32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Set32(Bytes& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// textDescriptionType: the ASCII form only.
Bytes DescElement(const std::string& text) {
  Bytes out;
  Put32(out, Sig("desc"));
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(text.size() + 1));
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  Put32(out, 0);  // Unicode language
  Put32(out, 0);  // Unicode count
  out.push_back(0);
  out.push_back(0);  // ScriptCode code
  out.push_back(0);  // ScriptCode count
  out.resize(out.size() + 67, 0);
  return out;
}

Bytes TextElement(const std::string& text) {
  Bytes out;
  Put32(out, Sig("text"));
  Put32(out, 0);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  return out;
}

// Marks the profile as written by this program (CMM, manufacturer and creator fields).
void SignHeader(Bytes& profile) {
  Set32(profile, 4, Sig("Scry"));
  Set32(profile, 48, Sig("Scry"));
  Set32(profile, 80, Sig("Scry"));
}

double SrgbToLinear(double v) {
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

Bytes MakeSrgb() {
  scryva::icc::ProfileWriter writer;
  writer.version = 0x02100000;
  writer.device_class = Sig("mntr");
  writer.color_space = Sig("RGB ");
  writer.pcs = Sig("XYZ ");
  writer.AddTag(Sig("desc"), DescElement("sRGB IEC61966-2.1"));
  writer.AddTag(Sig("cprt"), TextElement("No copyright, use freely"));
  writer.AddTag(Sig("wtpt"), scryva::icc::XyzElement(0.9505, 1.0, 1.0891));
  writer.AddTag(Sig("rXYZ"), scryva::icc::XyzElementRaw(28578, 14581, 912));
  writer.AddTag(Sig("gXYZ"), scryva::icc::XyzElementRaw(25241, 46981, 6362));
  writer.AddTag(Sig("bXYZ"), scryva::icc::XyzElementRaw(9376, 3972, 46799));
  std::vector<uint16_t> curve(1024);
  for (size_t i = 0; i < curve.size(); ++i) {
    curve[i] = static_cast<uint16_t>(std::lround(SrgbToLinear(static_cast<double>(i) / 1023.0) * 65535.0));
  }
  const int trc = writer.AddTag(Sig("rTRC"), scryva::icc::CurvElement(curve));
  writer.AddSharedTag(Sig("gTRC"), trc);
  writer.AddSharedTag(Sig("bTRC"), trc);
  Bytes bytes = writer.Build();
  SignHeader(bytes);
  return bytes;
}

// ---- The CMYK model -------------------------------------------------------------------

// Curve values at the entries 0, 16, ..., 240 and 255.
using CurvePoints = std::array<int, 17>;

constexpr CurvePoints kCyanIn = {0, 22, 40, 58, 76, 93, 110, 126, 142, 157, 172, 187, 202, 216, 230, 244, 255};
constexpr CurvePoints kMagentaIn = {0, 19, 35, 50, 66, 82, 99, 114, 130, 145, 159, 175, 191, 207, 224, 240, 255};
constexpr CurvePoints kYellowIn = {0, 19, 35, 50, 65, 81, 97, 113, 129, 144, 160, 176, 194, 212, 229, 244, 255};
constexpr CurvePoints kBlackIn = {0, 18, 33, 47, 62, 78, 93, 107, 122, 136, 151, 165, 181, 198, 216, 235, 255};
constexpr CurvePoints kChromaIn = {0, 9, 18, 28, 38, 51, 68, 92, 129, 165, 188, 205, 217, 228, 238, 247, 255};
constexpr CurvePoints kInkOut = {0, 1, 22, 42, 62, 83, 103, 124, 144, 164, 185, 205, 226, 246, 255, 255, 255};

// (L, a, b) bytes of the 16 corners, index ((c 2 + m) 2 + y) 2 + k.
constexpr int kCorners[16][3] = {
    {255, 128, 128}, {31, 130, 128}, {242, 122, 224}, {22, 123, 143},
    {133, 209, 121}, {0, 138, 128},  {132, 202, 182}, {0, 139, 128},
    {159, 84, 78},   {1, 125, 107},  {146, 54, 158},  {2, 125, 129},
    {65, 153, 73},   {0, 128, 128},  {58, 129, 126},  {0, 128, 128}};

// 256 byte entries through the given points, linear between them (monotonic when the
// points are).
std::vector<int> FillCurve(const CurvePoints& points) {
  std::vector<int> entries(256);
  for (int i = 0; i < 256; ++i) {
    const int segment = std::min(i / 16, 15);
    const int x0 = segment * 16;
    const int x1 = segment == 15 ? 255 : x0 + 16;
    const double t = static_cast<double>(i - x0) / (x1 - x0);
    entries[static_cast<size_t>(i)] =
        static_cast<int>(std::lround(points[static_cast<size_t>(segment)] +
                                     t * (points[static_cast<size_t>(segment + 1)] - points[static_cast<size_t>(segment)])));
  }
  return entries;
}

std::vector<int> IdentityCurve() {
  std::vector<int> entries(256);
  for (int i = 0; i < 256; ++i) entries[static_cast<size_t>(i)] = i;
  return entries;
}

// A table of 256 bytes read as the engine reads it: linear interpolation between entries.
double ReadCurve(const std::vector<int>& entries, double x) {
  x = std::clamp(x, 0.0, 1.0) * 255.0;
  const int i = std::min(static_cast<int>(x), 254);
  const double t = x - i;
  return (entries[static_cast<size_t>(i)] * (1 - t) + entries[static_cast<size_t>(i + 1)] * t) / 255.0;
}

// The smallest x whose curve value reaches y (curves here rise or stay flat).
double InvertCurve(const std::vector<int>& entries, double y) {
  double lo = 0.0;
  double hi = 1.0;
  for (int step = 0; step < 40; ++step) {
    const double mid = (lo + hi) / 2;
    if (ReadCurve(entries, mid) < y) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return hi;
}

struct Model {
  std::vector<int> in[4];
  std::vector<int> chroma;
  std::vector<int> ink_out;

  // CMYK in [0, 1] to encoded Lab, as the engine runs the device-to-Lab table.
  void ToLab(const double cmyk[4], double lab[3]) const {
    double x[4];
    for (int j = 0; j < 4; ++j) x[j] = ReadCurve(in[j], cmyk[j]);
    for (int o = 0; o < 3; ++o) {
      double sum = 0;
      for (int corner = 0; corner < 16; ++corner) {
        double w = 1;
        for (int j = 0; j < 4; ++j) {
          const bool high = (corner >> (3 - j)) & 1;
          w *= high ? x[j] : 1 - x[j];
        }
        sum += w * kCorners[corner][o] / 255.0;
      }
      lab[o] = sum;
    }
  }
};

double DeltaE(const double a[3], const double b[3]) {
  const double dl = (a[0] - b[0]) * 100;
  const double da = (a[1] - b[1]) * 255;
  const double db = (a[2] - b[2]) * 255;
  return std::sqrt(dl * dl + da * da + db * db);
}

// Black generation: black starts once the smallest of cyan, magenta and yellow passes 0.5
// and reaches full black with it.
double BlackFor(const double cmy[3]) {
  const double least = std::min({cmy[0], cmy[1], cmy[2]});
  return std::clamp((least - 0.5) / 0.5, 0.0, 1.0);
}

// ---- The Lab-to-device table ----------------------------------------------------------
//
// Nodes are fitted, by least squares, to the device values of colours the model reaches
// (the black-generation rule's colours, and a coarser grid of every black amount), under the
// interpolation the engine applies between nodes (four corners of a tetrahedron per cell),
// with a smoothness term that carries the fit on beyond the gamut, so that colours outside
// it land on reachable ones near their nearest. Fitting
// node by node (each node the nearest reachable colour to its own Lab) interpolates badly
// near the gamut's edge, where most cells have corners outside it.

constexpr int kGrid = 7;
constexpr int kNodes = kGrid * kGrid * kGrid;

int NodeIndex(int l, int a, int b) { return (l * kGrid + a) * kGrid + b; }

// The four corners and weights the engine interpolates a grid position (0 .. 6 per axis)
// with.
void TetrahedronWeights(const double position[3], int corners[4], double weights[4]) {
  int base[3];
  double f[3];
  for (int j = 0; j < 3; ++j) {
    base[j] = std::min(static_cast<int>(position[j]), kGrid - 2);
    f[j] = position[j] - base[j];
  }
  int order[3] = {0, 1, 2};
  std::sort(order, order + 3, [&](int x, int y) { return f[x] > f[y] || (f[x] == f[y] && x < y); });
  int at[3] = {base[0], base[1], base[2]};
  corners[0] = NodeIndex(at[0], at[1], at[2]);
  weights[0] = 1 - f[order[0]];
  for (int step = 0; step < 3; ++step) {
    ++at[order[step]];
    corners[step + 1] = NodeIndex(at[0], at[1], at[2]);
    weights[step + 1] = f[order[step]] - (step < 2 ? f[order[step + 1]] : 0.0);
  }
}

// Solves the dense symmetric system in place (Gaussian elimination with pivoting);
// `rhs` holds `columns` right-hand sides per row.
void Solve(std::vector<double>& matrix, std::vector<double>& rhs, int n, int columns) {
  for (int k = 0; k < n; ++k) {
    int pivot = k;
    for (int r = k + 1; r < n; ++r) {
      if (std::fabs(matrix[static_cast<size_t>(r * n + k)]) > std::fabs(matrix[static_cast<size_t>(pivot * n + k)])) pivot = r;
    }
    if (pivot != k) {
      for (int c = 0; c < n; ++c) std::swap(matrix[static_cast<size_t>(k * n + c)], matrix[static_cast<size_t>(pivot * n + c)]);
      for (int c = 0; c < columns; ++c) std::swap(rhs[static_cast<size_t>(k * columns + c)], rhs[static_cast<size_t>(pivot * columns + c)]);
    }
    const double diagonal = matrix[static_cast<size_t>(k * n + k)];
    for (int r = k + 1; r < n; ++r) {
      const double factor = matrix[static_cast<size_t>(r * n + k)] / diagonal;
      if (factor == 0) continue;
      for (int c = k; c < n; ++c) matrix[static_cast<size_t>(r * n + c)] -= factor * matrix[static_cast<size_t>(k * n + c)];
      for (int c = 0; c < columns; ++c) rhs[static_cast<size_t>(r * columns + c)] -= factor * rhs[static_cast<size_t>(k * columns + c)];
    }
  }
  for (int k = n - 1; k >= 0; --k) {
    for (int c = 0; c < columns; ++c) {
      double sum = rhs[static_cast<size_t>(k * columns + c)];
      for (int j = k + 1; j < n; ++j) sum -= matrix[static_cast<size_t>(k * n + j)] * rhs[static_cast<size_t>(j * columns + c)];
      rhs[static_cast<size_t>(k * columns + c)] = sum / matrix[static_cast<size_t>(k * n + k)];
    }
  }
}

// The grid position of an encoded Lab colour: the table's input curves, scaled to nodes.
void GridPosition(const Model& model, const double lab[3], double position[3]) {
  position[0] = std::clamp(lab[0], 0.0, 1.0) * (kGrid - 1);
  position[1] = ReadCurve(model.chroma, lab[1]) * (kGrid - 1);
  position[2] = ReadCurve(model.chroma, lab[2]) * (kGrid - 1);
}

// Node values in the table's own domain (before its output curves), four per node.
std::vector<double> FitInverseNodes(const Model& model) {
  constexpr int kSamples = 25;
  constexpr double kSmoothness = 1.0;
  constexpr int kExtra = 11;
  std::vector<double> normal(static_cast<size_t>(kNodes * kNodes), 0.0);
  std::vector<double> rhs(static_cast<size_t>(kNodes * 4), 0.0);
  auto add_sample = [&](const double cmyk[4]) {
    double lab[3];
    model.ToLab(cmyk, lab);
    double position[3];
    GridPosition(model, lab, position);
    int corners[4];
    double weights[4];
    TetrahedronWeights(position, corners, weights);
    double target[4];
    for (int k = 0; k < 3; ++k) target[k] = InvertCurve(model.ink_out, cmyk[k]);
    target[3] = cmyk[3];
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) normal[static_cast<size_t>(corners[i] * kNodes + corners[j])] += weights[i] * weights[j];
      for (int k = 0; k < 4; ++k) rhs[static_cast<size_t>(corners[i] * 4 + k)] += weights[i] * target[k];
    }
  };
  for (int c = 0; c < kSamples; ++c) {
    for (int m = 0; m < kSamples; ++m) {
      for (int y = 0; y < kSamples; ++y) {
        const double cmy[3] = {c / (kSamples - 1.0), m / (kSamples - 1.0), y / (kSamples - 1.0)};
        const double cmyk[4] = {cmy[0], cmy[1], cmy[2], BlackFor(cmy)};
        add_sample(cmyk);
      }
    }
  }
  // Colours with more or less black than the rule gives: they reach Lab colours the rule
  // alone does not, dark ones above all.
  for (int c = 0; c < kExtra; ++c) {
    for (int m = 0; m < kExtra; ++m) {
      for (int y = 0; y < kExtra; ++y) {
        for (int k = 0; k < kExtra; ++k) {
          const double cmyk[4] = {c / (kExtra - 1.0), m / (kExtra - 1.0), y / (kExtra - 1.0), k / (kExtra - 1.0)};
          add_sample(cmyk);
        }
      }
    }
  }
  // Second differences along each axis, penalised.
  for (int l = 0; l < kGrid; ++l) {
    for (int a = 0; a < kGrid; ++a) {
      for (int b = 0; b < kGrid; ++b) {
        for (int axis = 0; axis < 3; ++axis) {
          int at[3] = {l, a, b};
          if (at[axis] == 0 || at[axis] == kGrid - 1) continue;
          int nodes[3];
          const double coefficients[3] = {1, -2, 1};
          for (int d = -1; d <= 1; ++d) {
            int moved[3] = {at[0], at[1], at[2]};
            moved[axis] += d;
            nodes[d + 1] = NodeIndex(moved[0], moved[1], moved[2]);
          }
          for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
              normal[static_cast<size_t>(nodes[i] * kNodes + nodes[j])] += kSmoothness * coefficients[i] * coefficients[j];
            }
          }
        }
      }
    }
  }
  Solve(normal, rhs, kNodes, 4);
  for (double& v : rhs) v = std::clamp(v, 0.0, 1.0);
  return rhs;
}

// The device colour the engine reads from the fitted table for an encoded Lab colour.
void ReadInverse(const Model& model, const std::vector<double>& nodes, const double lab[3], double cmyk[4]) {
  double position[3];
  GridPosition(model, lab, position);
  int corners[4];
  double weights[4];
  TetrahedronWeights(position, corners, weights);
  for (int k = 0; k < 4; ++k) {
    double v = 0;
    for (int i = 0; i < 4; ++i) v += weights[i] * nodes[static_cast<size_t>(corners[i] * 4 + k)];
    cmyk[k] = k < 3 ? ReadCurve(model.ink_out, v) : v;
  }
}

std::vector<uint16_t> Wide(const std::vector<int>& bytes) {
  std::vector<uint16_t> out;
  for (int b : bytes) out.push_back(static_cast<uint16_t>(b * 257));
  return out;
}

uint16_t WideByte(double v) {
  return static_cast<uint16_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0) * 257);
}

Bytes MakeCmyk() {
  Model model;
  model.in[0] = FillCurve(kCyanIn);
  model.in[1] = FillCurve(kMagentaIn);
  model.in[2] = FillCurve(kYellowIn);
  model.in[3] = FillCurve(kBlackIn);
  model.chroma = FillCurve(kChromaIn);
  model.ink_out = FillCurve(kInkOut);

  scryva::icc::LegacyLut a2b;
  a2b.inputs = 4;
  a2b.outputs = 3;
  a2b.grid = 2;
  for (int j = 0; j < 4; ++j) a2b.input_tables.push_back(Wide(model.in[j]));
  for (const auto& corner : kCorners) {
    for (int o = 0; o < 3; ++o) a2b.clut.push_back(static_cast<uint16_t>(corner[o] * 257));
  }
  for (int o = 0; o < 3; ++o) a2b.output_tables.push_back(Wide(IdentityCurve()));

  scryva::icc::LegacyLut b2a;
  b2a.inputs = 3;
  b2a.outputs = 4;
  b2a.grid = 7;
  b2a.input_tables = {Wide(IdentityCurve()), Wide(model.chroma), Wide(model.chroma)};
  const std::vector<double> nodes = FitInverseNodes(model);
  for (double v : nodes) b2a.clut.push_back(WideByte(v));
  if (std::getenv("SCRYVA_PROFILE_DEBUG") != nullptr) {
    // The round trip over the Lab images of a 9^4 device grid.
    std::vector<double> errors;
    for (int index = 0; index < 9 * 9 * 9 * 9; ++index) {
      double cmyk[4];
      int rest = index;
      for (double& v : cmyk) {
        v = (rest % 9) / 8.0;
        rest /= 9;
      }
      double lab[3], back[4], again[3];
      model.ToLab(cmyk, lab);
      ReadInverse(model, nodes, lab, back);
      model.ToLab(back, again);
      errors.push_back(DeltaE(lab, again));
    }
    std::sort(errors.begin(), errors.end());
    std::fprintf(stderr, "round trip median %.2f p95 %.2f\n", errors[errors.size() / 2], errors[errors.size() * 95 / 100]);
  }
  for (int k = 0; k < 3; ++k) b2a.output_tables.push_back(Wide(model.ink_out));
  b2a.output_tables.push_back(Wide(IdentityCurve()));

  scryva::icc::ProfileWriter writer;
  writer.version = 0x02100000;
  writer.device_class = Sig("prtr");
  writer.color_space = Sig("CMYK");
  writer.pcs = Sig("Lab ");
  writer.AddTag(Sig("desc"), DescElement("Velantria CMYK"));
  writer.AddTag(Sig("cprt"), TextElement("No copyright, use freely"));
  writer.AddTag(Sig("wtpt"), scryva::icc::XyzElement(0.7084, 0.7359, 0.5710));
  const int forward = writer.AddTag(Sig("A2B0"), scryva::icc::LegacyLutElement(a2b, true));
  writer.AddSharedTag(Sig("A2B1"), forward);
  writer.AddSharedTag(Sig("A2B2"), forward);
  const int reverse = writer.AddTag(Sig("B2A0"), scryva::icc::LegacyLutElement(b2a, true));
  writer.AddSharedTag(Sig("B2A1"), reverse);
  writer.AddSharedTag(Sig("B2A2"), reverse);
  Bytes bytes = writer.Build();
  SignHeader(bytes);
  return bytes;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_builtin_profiles OUTPUT_DIRECTORY\n");
    return 2;
  }
  const std::string directory = argv[1];
  if (!WriteFile(directory + "/srgb.icc", MakeSrgb()) || !WriteFile(directory + "/cmyk.icc", MakeCmyk())) {
    std::fprintf(stderr, "make_builtin_profiles: cannot write to %s\n", directory.c_str());
    return 1;
  }
  return 0;
}
