#include "tools/data/icc_writer.h"

#include <cmath>

namespace scryva::icc {
namespace {

void Put8(Bytes& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
void Put16(Bytes& out, uint32_t v) {
  Put8(out, v >> 8);
  Put8(out, v);
}
void Put32(Bytes& out, uint32_t v) {
  Put16(out, v >> 16);
  Put16(out, v);
}
void PutS15(Bytes& out, double v) { Put32(out, static_cast<uint32_t>(ToS15(v))); }
void Pad4(Bytes& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}
void Set32(Bytes& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
Bytes Header(const char (&type)[5]) {
  Bytes out;
  Put32(out, Sig(type));
  Put32(out, 0);
  return out;
}
void PutTable(Bytes& out, const std::vector<uint16_t>& values, bool eight_bit) {
  for (uint16_t v : values) {
    if (eight_bit) {
      Put8(out, v >> 8);
    } else {
      Put16(out, v);
    }
  }
}
std::vector<uint16_t> Ramp(int entries) {
  std::vector<uint16_t> ramp(static_cast<size_t>(entries));
  for (int i = 0; i < entries; ++i) {
    ramp[static_cast<size_t>(i)] = static_cast<uint16_t>(std::lround(i * 65535.0 / (entries - 1)));
  }
  return ramp;
}
double OwnCoordinate(const double* in, int output) { return in[output]; }

}  // namespace

uint32_t Sig(const char (&code)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

int32_t ToS15(double value) { return static_cast<int32_t>(std::lround(value * 65536.0)); }

Bytes XyzElement(double x, double y, double z) {
  return XyzElementRaw(ToS15(x), ToS15(y), ToS15(z));
}

Bytes XyzElementRaw(int32_t x, int32_t y, int32_t z) {
  Bytes out = Header("XYZ ");
  for (int32_t v : {x, y, z}) Put32(out, static_cast<uint32_t>(v));
  return out;
}

Bytes CurvElement(const std::vector<uint16_t>& entries) {
  Bytes out = Header("curv");
  Put32(out, static_cast<uint32_t>(entries.size()));
  for (uint16_t v : entries) Put16(out, v);
  return out;
}

Bytes GammaCurve(double gamma) {
  return CurvElement({static_cast<uint16_t>(std::lround(gamma * 256.0))});
}

Bytes ParaElement(uint16_t type, const std::vector<double>& parameters) {
  Bytes out = Header("para");
  Put16(out, type);
  Put16(out, 0);
  for (double p : parameters) PutS15(out, p);
  return out;
}

std::vector<uint16_t> GridSamples(int inputs, int outputs, const std::vector<int>& grid,
                                  double (*f)(const double* in, int output)) {
  size_t points = 1;
  for (int j = 0; j < inputs; ++j) points *= static_cast<size_t>(grid[static_cast<size_t>(j)]);
  std::vector<uint16_t> samples;
  samples.reserve(points * static_cast<size_t>(outputs));
  for (size_t index = 0; index < points; ++index) {
    // The first input varies slowest.
    double in[8] = {};
    size_t rest = index;
    for (int j = inputs - 1; j >= 0; --j) {
      const size_t g = static_cast<size_t>(grid[static_cast<size_t>(j)]);
      in[j] = static_cast<double>(rest % g) / static_cast<double>(g - 1);
      rest /= g;
    }
    for (int o = 0; o < outputs; ++o) {
      const double v = std::fmin(std::fmax(f(in, o), 0.0), 1.0);
      samples.push_back(static_cast<uint16_t>(std::lround(v * 65535.0)));
    }
  }
  return samples;
}

Bytes LegacyLutElement(const LegacyLut& lut, bool eight_bit) {
  Bytes out = Header(eight_bit ? "mft1" : "mft2");
  Put8(out, static_cast<uint32_t>(lut.inputs));
  Put8(out, static_cast<uint32_t>(lut.outputs));
  Put8(out, static_cast<uint32_t>(lut.grid));
  Put8(out, 0);
  for (double m : lut.matrix) PutS15(out, m);
  const int in_entries = eight_bit ? 256 : lut.input_entries;
  const int out_entries = eight_bit ? 256 : lut.output_entries;
  if (!eight_bit) {
    Put16(out, static_cast<uint32_t>(in_entries));
    Put16(out, static_cast<uint32_t>(out_entries));
  }
  for (int i = 0; i < lut.inputs; ++i) {
    PutTable(out, i < static_cast<int>(lut.input_tables.size()) ? lut.input_tables[static_cast<size_t>(i)]
                                                                : Ramp(in_entries),
             eight_bit);
  }
  if (lut.clut.empty() && lut.outputs <= lut.inputs) {
    PutTable(out, GridSamples(lut.inputs, lut.outputs, std::vector<int>(static_cast<size_t>(lut.inputs), lut.grid),
                              OwnCoordinate),
             eight_bit);
  } else {
    PutTable(out, lut.clut, eight_bit);
  }
  for (int o = 0; o < lut.outputs; ++o) {
    PutTable(out, o < static_cast<int>(lut.output_tables.size()) ? lut.output_tables[static_cast<size_t>(o)]
                                                                 : Ramp(out_entries),
             eight_bit);
  }
  return out;
}

Bytes AbLutElement(const AbLut& lut) {
  Bytes out = Header(lut.a_to_b ? "mAB " : "mBA ");
  Put8(out, static_cast<uint32_t>(lut.inputs));
  Put8(out, static_cast<uint32_t>(lut.outputs));
  Put16(out, 0);
  const size_t offsets_at = out.size();
  for (int i = 0; i < 5; ++i) Put32(out, 0);
  auto curves = [&](const std::vector<Bytes>& set, int slot) {
    if (set.empty()) return;
    Pad4(out);
    Set32(out, offsets_at + 4 * static_cast<size_t>(slot), static_cast<uint32_t>(out.size()));
    for (const Bytes& curve : set) out.insert(out.end(), curve.begin(), curve.end());
  };
  curves(lut.b_curves, 0);
  if (lut.matrix) {
    Pad4(out);
    Set32(out, offsets_at + 4, static_cast<uint32_t>(out.size()));
    for (double v : *lut.matrix) PutS15(out, v);
  }
  curves(lut.m_curves, 2);
  if (!lut.grid.empty()) {
    Pad4(out);
    Set32(out, offsets_at + 12, static_cast<uint32_t>(out.size()));
    for (int i = 0; i < 16; ++i) {
      Put8(out, i < static_cast<int>(lut.grid.size()) ? static_cast<uint32_t>(lut.grid[static_cast<size_t>(i)]) : 0);
    }
    Put8(out, static_cast<uint32_t>(lut.precision));
    Put8(out, 0);
    Put16(out, 0);
    PutTable(out, lut.clut, lut.precision == 1);
  }
  curves(lut.a_curves, 4);
  return out;
}

int ProfileWriter::AddTag(uint32_t signature, const Bytes& element) {
  elements_.push_back(element);
  const int index = static_cast<int>(elements_.size()) - 1;
  entries_.push_back({signature, index, std::nullopt});
  return index;
}

void ProfileWriter::AddSharedTag(uint32_t signature, int element) {
  entries_.push_back({signature, element, std::nullopt});
}

void ProfileWriter::AddTagWithSize(uint32_t signature, const Bytes& element, uint32_t declared) {
  elements_.push_back(element);
  entries_.push_back({signature, static_cast<int>(elements_.size()) - 1, declared});
}

Bytes ProfileWriter::Build() const {
  Bytes out(128, 0);
  Set32(out, 8, version);
  Set32(out, 12, device_class);
  Set32(out, 16, color_space);
  Set32(out, 20, pcs);
  Set32(out, 36, magic);
  for (int i = 0; i < 3; ++i) Set32(out, 68 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(illuminant[i]));
  Put32(out, declared_tag_count.value_or(static_cast<uint32_t>(entries_.size())));
  const size_t table_at = out.size();
  out.resize(table_at + 12 * entries_.size());
  std::vector<uint32_t> offsets;
  for (const Bytes& element : elements_) {
    Pad4(out);
    offsets.push_back(static_cast<uint32_t>(out.size()));
    out.insert(out.end(), element.begin(), element.end());
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    const size_t at = table_at + 12 * i;
    Set32(out, at, entry.signature);
    Set32(out, at + 4, offsets[static_cast<size_t>(entry.element)]);
    Set32(out, at + 8, entry.declared.value_or(static_cast<uint32_t>(elements_[static_cast<size_t>(entry.element)].size())));
  }
  Pad4(out);
  Set32(out, 0, declared_size.value_or(static_cast<uint32_t>(out.size())));
  return out;
}

ProfileWriter MatrixTrcProfile(const double colorants[3][3], const Bytes& curve) {
  ProfileWriter writer;
  writer.AddTag(Sig("wtpt"), XyzElement(0.9642, 1.0, 0.8249));
  const uint32_t xyz_tags[3] = {Sig("rXYZ"), Sig("gXYZ"), Sig("bXYZ")};
  const uint32_t trc_tags[3] = {Sig("rTRC"), Sig("gTRC"), Sig("bTRC")};
  for (int c = 0; c < 3; ++c) {
    writer.AddTag(xyz_tags[c], XyzElement(colorants[c][0], colorants[c][1], colorants[c][2]));
  }
  for (uint32_t trc : trc_tags) writer.AddTag(trc, curve);
  return writer;
}

}  // namespace scryva::icc
