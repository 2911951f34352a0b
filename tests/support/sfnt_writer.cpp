#include "tests/support/sfnt_writer.h"

#include <algorithm>

namespace scryva::testing {

void PutU16(SfntBytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void PutU32(SfntBytes& out, uint32_t v) {
  PutU16(out, v >> 16);
  PutU16(out, v & 0xFFFF);
}

namespace {

void PutBox(SfntBytes& out, const std::vector<QuadContour>& contours) {
  int x0 = 32767, y0 = 32767, x1 = -32768, y1 = -32768;
  for (const QuadContour& c : contours) {
    for (const QuadPoint& p : c) {
      x0 = std::min<int>(x0, p.x);
      y0 = std::min<int>(y0, p.y);
      x1 = std::max<int>(x1, p.x);
      y1 = std::max<int>(y1, p.y);
    }
  }
  if (x0 > x1) x0 = y0 = x1 = y1 = 0;
  PutU16(out, static_cast<uint16_t>(contours.size()));
  for (int v : {x0, y0, x1, y1}) PutU16(out, static_cast<uint16_t>(v));
}

std::vector<QuadPoint> AllPoints(const std::vector<QuadContour>& contours, SfntBytes& out,
                                 const SfntBytes& instructions = {}) {
  std::vector<QuadPoint> points;
  for (const QuadContour& c : contours) {
    points.insert(points.end(), c.begin(), c.end());
    PutU16(out, static_cast<uint16_t>(points.size() - 1));
  }
  PutU16(out, static_cast<uint32_t>(instructions.size()));
  out.insert(out.end(), instructions.begin(), instructions.end());
  return points;
}

}  // namespace

SfntBytes SimpleGlyph(const std::vector<QuadContour>& contours, const SfntBytes& instructions) {
  SfntBytes out;
  PutBox(out, contours);
  const std::vector<QuadPoint> points = AllPoints(contours, out, instructions);
  for (const QuadPoint& p : points) out.push_back(p.on ? 1 : 0);
  int previous = 0;
  for (const QuadPoint& p : points) PutU16(out, static_cast<uint16_t>(p.x - previous)), previous = p.x;
  previous = 0;
  for (const QuadPoint& p : points) PutU16(out, static_cast<uint16_t>(p.y - previous)), previous = p.y;
  return out;
}

SfntBytes PackedSimpleGlyph(const std::vector<QuadContour>& contours) {
  SfntBytes out;
  PutBox(out, contours);
  const std::vector<QuadPoint> points = AllPoints(contours, out);
  std::vector<uint8_t> flags;
  SfntBytes xs, ys;
  int px = 0, py = 0;
  for (const QuadPoint& p : points) {
    uint8_t flag = p.on ? 1 : 0;
    const int dx = p.x - px, dy = p.y - py;
    if (dx == 0) {
      flag |= 0x10;
    } else if (dx > -256 && dx < 256) {
      flag |= 0x02 | (dx > 0 ? 0x10 : 0);
      xs.push_back(static_cast<uint8_t>(dx > 0 ? dx : -dx));
    } else {
      PutU16(xs, static_cast<uint16_t>(dx));
    }
    if (dy == 0) {
      flag |= 0x20;
    } else if (dy > -256 && dy < 256) {
      flag |= 0x04 | (dy > 0 ? 0x20 : 0);
      ys.push_back(static_cast<uint8_t>(dy > 0 ? dy : -dy));
    } else {
      PutU16(ys, static_cast<uint16_t>(dy));
    }
    flags.push_back(flag);
    px = p.x;
    py = p.y;
  }
  for (size_t i = 0; i < flags.size();) {
    size_t run = 1;
    while (i + run < flags.size() && flags[i + run] == flags[i] && run < 256) ++run;
    if (run > 1) {
      out.push_back(flags[i] | 0x08);
      out.push_back(static_cast<uint8_t>(run - 1));
    } else {
      out.push_back(flags[i]);
    }
    i += run;
  }
  out.insert(out.end(), xs.begin(), xs.end());
  out.insert(out.end(), ys.begin(), ys.end());
  return out;
}

SfntBytes CompositeGlyph(const std::vector<ComponentRecord>& records, int16_t x_min, int16_t y_min,
                         int16_t x_max, int16_t y_max) {
  SfntBytes out;
  PutU16(out, 0xFFFF);
  for (int16_t v : {x_min, y_min, x_max, y_max}) PutU16(out, static_cast<uint16_t>(v));
  for (size_t i = 0; i < records.size(); ++i) {
    const ComponentRecord& r = records[i];
    uint16_t flags = r.flags & ~0x20 & ~(0x8 | 0x40 | 0x80);
    if (i + 1 < records.size()) flags |= 0x20;
    if (r.transform.size() == 1) flags |= 0x8;
    if (r.transform.size() == 2) flags |= 0x40;
    if (r.transform.size() == 4) flags |= 0x80;
    PutU16(out, flags);
    PutU16(out, r.glyph);
    if ((flags & 0x1) != 0) {
      PutU16(out, static_cast<uint16_t>(r.arg1));
      PutU16(out, static_cast<uint16_t>(r.arg2));
    } else {
      out.push_back(static_cast<uint8_t>(r.arg1));
      out.push_back(static_cast<uint8_t>(r.arg2));
    }
    for (int16_t t : r.transform) PutU16(out, static_cast<uint16_t>(t));
  }
  return out;
}

SfntBytes CmapTable(const std::vector<CmapSubtable>& subtables) {
  SfntBytes out;
  PutU16(out, 0);
  PutU16(out, static_cast<uint32_t>(subtables.size()));
  uint32_t offset = 4 + 8 * static_cast<uint32_t>(subtables.size());
  for (const CmapSubtable& s : subtables) {
    PutU16(out, s.platform);
    PutU16(out, s.encoding);
    PutU32(out, offset);
    offset += static_cast<uint32_t>(s.data.size());
  }
  for (const CmapSubtable& s : subtables) out.insert(out.end(), s.data.begin(), s.data.end());
  return out;
}

SfntBytes CmapFormat0(const std::vector<uint8_t>& glyphs) {
  SfntBytes out;
  PutU16(out, 0);
  PutU16(out, 262);
  PutU16(out, 0);
  for (int i = 0; i < 256; ++i) out.push_back(i < static_cast<int>(glyphs.size()) ? glyphs[i] : 0);
  return out;
}

SfntBytes CmapFormat6(uint16_t first, const std::vector<uint16_t>& glyphs) {
  SfntBytes out;
  PutU16(out, 6);
  PutU16(out, static_cast<uint32_t>(10 + 2 * glyphs.size()));
  PutU16(out, 0);
  PutU16(out, first);
  PutU16(out, static_cast<uint32_t>(glyphs.size()));
  for (uint16_t g : glyphs) PutU16(out, g);
  return out;
}

SfntBytes CmapFormat2(const Format2SubHeader& one_byte,
                      const std::vector<std::pair<uint8_t, Format2SubHeader>>& lead_bytes) {
  std::vector<const Format2SubHeader*> headers{&one_byte};
  std::vector<uint32_t> keys(256, 0);
  for (const auto& [lead, header] : lead_bytes) {
    keys[lead] = static_cast<uint32_t>(headers.size() * 8);
    headers.push_back(&header);
  }
  const uint32_t headers_at = 6 + 512;
  const uint32_t arrays_at = headers_at + static_cast<uint32_t>(headers.size()) * 8;
  uint32_t glyph_count = 0;
  for (const Format2SubHeader* header : headers) glyph_count += static_cast<uint32_t>(header->glyphs.size());
  SfntBytes out;
  PutU16(out, 2);
  PutU16(out, arrays_at + 2 * glyph_count);
  PutU16(out, 0);
  for (uint32_t key : keys) PutU16(out, key);
  uint32_t before = 0;
  for (size_t i = 0; i < headers.size(); ++i) {
    PutU16(out, headers[i]->first);
    PutU16(out, static_cast<uint32_t>(headers[i]->glyphs.size()));
    PutU16(out, static_cast<uint16_t>(headers[i]->delta));
    const uint32_t range_field_at = headers_at + static_cast<uint32_t>(i) * 8 + 6;
    PutU16(out, arrays_at + 2 * before - range_field_at);
    before += static_cast<uint32_t>(headers[i]->glyphs.size());
  }
  for (const Format2SubHeader* header : headers) {
    for (uint16_t g : header->glyphs) PutU16(out, g);
  }
  return out;
}

SfntBytes CmapGroupFormat(uint16_t format, const std::vector<CmapGroup>& groups,
                          int64_t declared_groups) {
  SfntBytes out;
  PutU16(out, format);
  PutU16(out, 0);
  PutU32(out, static_cast<uint32_t>(16 + 12 * groups.size()));
  PutU32(out, 0);
  PutU32(out, static_cast<uint32_t>(declared_groups < 0 ? static_cast<int64_t>(groups.size())
                                                        : declared_groups));
  for (const CmapGroup& g : groups) {
    PutU32(out, g.start);
    PutU32(out, g.end);
    PutU32(out, g.glyph);
  }
  return out;
}

SfntBytes CmapFormat4(const std::vector<Format4Segment>& segments) {
  const uint32_t n = static_cast<uint32_t>(segments.size());
  SfntBytes out;
  PutU16(out, 4);
  PutU16(out, 0);  // length: patched below
  PutU16(out, 0);
  PutU16(out, 2 * n);
  PutU16(out, 0);
  PutU16(out, 0);
  PutU16(out, 0);
  for (const Format4Segment& s : segments) PutU16(out, s.end);
  PutU16(out, 0);
  for (const Format4Segment& s : segments) PutU16(out, s.start);
  for (const Format4Segment& s : segments) PutU16(out, static_cast<uint16_t>(s.delta));
  // Glyph arrays follow the idRangeOffset array, in segment order.
  uint32_t array_at = 2 * n;
  for (uint32_t i = 0; i < n; ++i) {
    if (segments[i].glyphs.empty()) {
      PutU16(out, 0);
    } else {
      PutU16(out, array_at - 2 * i);
      array_at += 2 * static_cast<uint32_t>(segments[i].glyphs.size());
    }
  }
  for (const Format4Segment& s : segments) {
    for (uint16_t g : s.glyphs) PutU16(out, g);
  }
  out[2] = static_cast<uint8_t>(out.size() >> 8);
  out[3] = static_cast<uint8_t>(out.size());
  return out;
}

SfntBytes PostTable1() {
  SfntBytes out;
  PutU32(out, 0x00010000);
  out.resize(32, 0);
  return out;
}

SfntBytes PostTable2(const std::vector<uint16_t>& indices, const std::vector<std::string>& strings) {
  SfntBytes out;
  PutU32(out, 0x00020000);
  out.resize(32, 0);
  PutU16(out, static_cast<uint32_t>(indices.size()));
  for (uint16_t i : indices) PutU16(out, i);
  for (const std::string& s : strings) {
    out.push_back(static_cast<uint8_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  return out;
}

std::map<std::string, SfntBytes> TrueTypeTables(const TrueTypeSpec& spec) {
  std::map<std::string, SfntBytes> tables;
  const uint32_t count = std::max<uint32_t>(spec.num_glyphs, static_cast<uint32_t>(spec.glyphs.size()));

  SfntBytes& head = tables["head"];
  PutU32(head, 0x00010000);
  PutU32(head, 0);
  PutU32(head, 0);
  PutU32(head, spec.head_magic);
  PutU16(head, spec.head_flags);
  PutU16(head, spec.units_per_em);
  head.resize(head.size() + 16, 0);
  for (int16_t v : spec.box) PutU16(head, static_cast<uint16_t>(v));
  head.resize(head.size() + 6, 0);
  PutU16(head, spec.index_to_loc_format);
  PutU16(head, 0);

  SfntBytes& maxp = tables["maxp"];
  PutU32(maxp, 0x00010000);
  PutU16(maxp, count & 0xFFFF);
  for (uint16_t v : spec.maxp) PutU16(maxp, v);

  SfntBytes& hhea = tables["hhea"];
  PutU32(hhea, 0x00010000);
  PutU16(hhea, spec.ascender);
  PutU16(hhea, static_cast<uint16_t>(spec.descender));
  hhea.resize(34, 0);
  // One long metric serves every glyph unless each has its own advance.
  PutU16(hhea, spec.advances.empty() ? 1 : count);

  SfntBytes& hmtx = tables["hmtx"];
  SfntBytes& glyf = tables["glyf"];
  SfntBytes& loca = tables["loca"];
  for (uint32_t g = 0; g < count; ++g) {
    const SfntBytes* glyph = g < spec.glyphs.size() ? &spec.glyphs[g] : nullptr;
    const int16_t lsb = glyph != nullptr && glyph->size() >= 10
                            ? static_cast<int16_t>((*glyph)[2] << 8 | (*glyph)[3])
                            : 0;
    if (!spec.advances.empty()) {
      PutU16(hmtx, g < spec.advances.size() ? spec.advances[g] : spec.advance);
    } else if (g == 0) {
      PutU16(hmtx, spec.advance);
    }
    PutU16(hmtx, static_cast<uint16_t>(lsb));
    if (spec.index_to_loc_format != 0) {
      PutU32(loca, static_cast<uint32_t>(glyf.size()));
    } else {
      PutU16(loca, static_cast<uint32_t>(glyf.size() / 2));
    }
    if (glyph != nullptr) {
      glyf.insert(glyf.end(), glyph->begin(), glyph->end());
      if (glyf.size() % 2 != 0) glyf.push_back(0);
    }
  }
  if (spec.index_to_loc_format != 0) {
    PutU32(loca, static_cast<uint32_t>(glyf.size()));
  } else {
    PutU16(loca, static_cast<uint32_t>(glyf.size() / 2));
  }
  return tables;
}

SfntBytes WriteSfnt(const std::map<std::string, SfntBytes>& tables, uint32_t version) {
  SfntBytes out;
  PutU32(out, version);
  PutU16(out, static_cast<uint32_t>(tables.size()));
  PutU16(out, 0);
  PutU16(out, 0);
  PutU16(out, 0);
  uint32_t offset = 12 + 16 * static_cast<uint32_t>(tables.size());
  for (const auto& [tag, data] : tables) {
    std::string t = tag;
    t.resize(4, ' ');
    for (char ch : t) out.push_back(static_cast<uint8_t>(ch));
    PutU32(out, 0);
    PutU32(out, offset);
    PutU32(out, static_cast<uint32_t>(data.size()));
    offset += (static_cast<uint32_t>(data.size()) + 3) & ~3u;
  }
  for (const auto& [tag, data] : tables) {
    out.insert(out.end(), data.begin(), data.end());
    out.resize((out.size() + 3) & ~size_t{3}, 0);
  }
  return out;
}

SfntBytes SfntCollectionOf(const SfntBytes& font) {
  constexpr uint32_t kHeader = 20;  // tag, version, count, two offsets
  SfntBytes out;
  PutU32(out, 0x74746366);  // "ttcf"
  PutU32(out, 0x00010000);
  PutU32(out, 2);
  PutU32(out, kHeader);
  PutU32(out, 0);
  SfntBytes body = font;
  const uint32_t tables = uint32_t{body[4]} << 8 | body[5];
  for (uint32_t i = 0; i < tables; ++i) {
    uint8_t* field = &body[12 + i * 16 + 8];
    const uint32_t offset = uint32_t{field[0]} << 24 | uint32_t{field[1]} << 16 |
                            uint32_t{field[2]} << 8 | field[3];
    const uint32_t moved = offset + kHeader;
    for (int b = 0; b < 4; ++b) field[b] = static_cast<uint8_t>(moved >> (24 - 8 * b));
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace scryva::testing
